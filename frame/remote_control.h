#pragma once
// The running copy's side of the scripted calls: requests from later copies of this user over the
// single-instance channel, carried out on the main window as the user's commands would be, each
// answered once.

#include "platform/channel_request.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <optional>

class CMainFrame;
class SingleInstance;

class RemoteControl : public QObject {
    Q_OBJECT
public:
    RemoteControl(CMainFrame& frame, SingleInstance& channel);

    // The answer to one request's words; a request that waits on the device answers later through
    // `answer` and returns nullopt.
    std::optional<channel::Answer> Run(const QStringList& words, const std::function<void(channel::Answer)>& answer);

private:
    void OnCommand(const QByteArray& command, quint64 requester);
    channel::Answer Status() const;
    std::optional<channel::Answer> Snapshot(const QStringList& words,
                                            const std::function<void(channel::Answer)>& answer);
    std::optional<channel::Answer> Connect(const QStringList& words,
                                           const std::function<void(channel::Answer)>& answer);
    std::optional<channel::Answer> ConnectUsb(const std::function<void(channel::Answer)>& answer);
    // Answers once connected, or as failed when nothing of the attempt has been open for graceMs.
    void AwaitConnection(const std::function<void(channel::Answer)>& answer, int graceMs);
    channel::Answer Tap(const QString& x, const QString& y);
    std::optional<channel::Answer> SendSms(const QString& numbers, const QString& text,
                                           const std::function<void(channel::Answer)>& answer);
    // Pictures (as Send Pictures) or cabinets (installed), each told in the answer.
    std::optional<channel::Answer> Transfer(bool pictures, const QStringList& files,
                                            const std::function<void(channel::Answer)>& answer);
    channel::Answer Record(const QString& path);

    CMainFrame& frame_;
    SingleInstance& channel_;
    QThreadPool snapshotWriter_;  // waited for before the control goes
};
