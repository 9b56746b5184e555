#pragma once
// Text copied in any program on the PC goes to the device's clipboard while a connection is up and
// SyncClipTextPC2PPC is on. Only the clipboard proper is watched: the selection buffer that a
// middle click pastes is a different thing and is never sent, and a clipboard that holds no text
// (a picture, a snapshot) sends nothing.

#include <QObject>
#include <QThreadPool>

class QMimeData;

class CClipboardSync : public QObject {
    Q_OBJECT
public:
    explicit CClipboardSync(QObject* parent = nullptr);

    // The text a clipboard holding data sends: its text up to the first zero unit; empty when
    // there is nothing to send.
    static QString TextToSend(const QMimeData* data);

private:
    void OnClipboardChanged();

    // Texts of many megabytes take longer to turn into a request than the UI may stall: a worker
    // builds each request, one after the other, and the UI thread sends it.
    QThreadPool builder_;
};
