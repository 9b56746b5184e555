#include "frame/clipboard_sync.h"

#include "app/settings.h"
#include "link/requests.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

CClipboardSync::CClipboardSync(QObject* parent) : QObject(parent)
{
    // dataChanged is the clipboard's own signal; the selection and find buffers have theirs.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &CClipboardSync::OnClipboardChanged);
    builder_.setMaxThreadCount(1);
}

QString CClipboardSync::TextToSend(const QMimeData* data)
{
    if (data == nullptr || !data->hasText()) {
        return {};
    }
    QString text = data->text();
    // The device takes the text up to its terminating zero, so a zero inside ends it here too.
    const qsizetype zero = text.indexOf(QChar(u'\0'));
    if (zero >= 0) {
        text.truncate(zero);
    }
    return text;
}

void CClipboardSync::OnClipboardChanged()
{
    if (!AppSettings.SyncClipTextPC2PPC) {
        return;
    }
    QString text = TextToSend(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
    if (text.isEmpty()) {
        return;
    }
    builder_.start([this, text = std::move(text)] {
        QByteArray request = *BuildClipboardText(text);
        // Dropped by the send routine while no connection is up.
        QMetaObject::invokeMethod(
            this, [request = std::move(request)] { SendRequest(request); }, Qt::QueuedConnection);
    });
}
