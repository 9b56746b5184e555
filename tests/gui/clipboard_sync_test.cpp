// Clipboard text reaches the simulated device as SetClipboardText, byte for byte; nothing leaves
// with the setting off, without a connection, for the selection buffer or for a picture.

#include "app/language.h"
#include "app/settings.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/device_link.h"
#include "frame/main_frame.h"
#include "link/device_state.h"
#include "link/wire.h"
#include "support/devsim_process.h"
#include "support/temp_app_folder.h"
#include "view/orvanta_view.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTest>

#include <memory>

namespace {

const QString kPassword = QStringLiteral("Clip");

// The request line the device reports for a text: UTF-16LE units and one zero unit.
QString ClipboardRequest(const QString& text)
{
    QByteArray payload(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    payload.append(2, '\0');
    const QByteArray shown = payload.size() <= 256 * 1024
                                 ? payload.toHex()
                                 : "sha256=" + QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex();
    return QStringLiteral("request %1 %2 %3")
        .arg(wire::request::SetClipboardText)
        .arg(payload.size())
        .arg(QString::fromLatin1(shown));
}

// Soft key 1 pressed: a request that marks "everything before has arrived".
QString MarkRequest()
{
    return QStringLiteral("request %1 8 %2")
        .arg(wire::request::KeyDown)
        .arg(QString::fromLatin1((wire::ToBytes(uint32_t{0x70}) + wire::ToBytes(uint32_t{0})).toHex()));
}

}  // namespace

class ClipboardSyncTest : public QObject {
    Q_OBJECT

    TempAppFolder folder_{true};
    QHostAddress pc_ = TestLoopbackAddress(1);
    QHostAddress device_ = TestLoopbackAddress(2);
    std::unique_ptr<CMainFrame> frame_;

    std::unique_ptr<DevSimProcess> Connect()
    {
        auto device = std::make_unique<DevSimProcess>(
            QStringList{QStringLiteral("--listen"), device_.toString() + QStringLiteral(":1604")}, kPassword);
        if (device->WaitFor(QStringLiteral("listening")).isEmpty() ||
            !frame_->TcpConnect(device_.toString(), kPassword) ||
            !QTest::qWaitFor([this] { return DeviceState.connected.load() && frame_->View()->Connected(); },
                             5000) ||
            device->WaitFor(QStringLiteral("request %1").arg(wire::request::TransSetting)).isEmpty()) {
            return nullptr;
        }
        return device;
    }

    // The next request the device reports after the ones sent so far, ended by a device key.
    QString NextRequest(DevSimProcess& device)
    {
        return device.WaitFor(QStringLiteral("request "), 10000).trimmed();
    }

    void Mark() { frame_->Commands().Execute(cmd::kFirstDeviceKey); }

private slots:
    void initTestCase()
    {
        theLanguage.LoadLanguages();
        CDeviceLink::SetLocalAddress(pc_);
    }

    void init()
    {
        ResetSettings();
        DeviceState.connected = false;
        frame_ = std::make_unique<CMainFrame>();
        frame_->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    }

    void cleanup()
    {
        frame_.reset();
        DeviceState.connected = false;
    }

    void copiedTextReachesTheDevice()
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        // Copied before the connection: not sent when it comes up.
        clipboard->setText(QStringLiteral("before"));
        auto device = Connect();
        QVERIFY(device);
        const QString texts[] = {QStringLiteral("Hello"), QStringLiteral("Grüße, 你好 🙂\r\nline two"),
                                 QString(100000, QChar(u'x'))};
        for (const QString& text : texts) {
            clipboard->setText(text);
            QCOMPARE(NextRequest(*device), ClipboardRequest(text));
        }
        QCOMPARE(ClipboardRequest(texts[2]).section(QLatin1Char(' '), 2, 2), QStringLiteral("200002"));

        // Nothing for: the selection buffer, a picture, an empty text, a setting that is off.
        clipboard->setText(QStringLiteral("selected"), QClipboard::Selection);
        clipboard->setImage(QImage(8, 8, QImage::Format_RGB32));
        clipboard->setText(QString());
        AppSettings.SyncClipTextPC2PPC = false;
        clipboard->setText(QStringLiteral("not sent"));
        Mark();
        QCOMPARE(NextRequest(*device), MarkRequest());
        QVERIFY(NextRequest(*device).startsWith(QStringLiteral("request %1 ").arg(wire::request::KeyUp)));

        // A zero unit ends the text, as on the device.
        AppSettings.SyncClipTextPC2PPC = true;
        clipboard->setText(QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("cd"));
        QCOMPARE(NextRequest(*device), ClipboardRequest(QStringLiteral("ab")));
        QVERIFY(!device->Saw(ClipboardRequest(QStringLiteral("before"))));
    }

    void severalMegabytesGoWhole()
    {
        auto device = Connect();
        QVERIFY(device);
        QString text;
        text.reserve(4 << 20);
        while (text.size() < (4 << 20)) {
            text += QStringLiteral("Orvanta clipboard line %1\n").arg(text.size());
        }
        QGuiApplication::clipboard()->setText(text);
        QCOMPARE(NextRequest(*device), ClipboardRequest(text));
    }
};

QTEST_MAIN(ClipboardSyncTest)
#include "clipboard_sync_test.moc"
