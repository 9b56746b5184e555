#pragma once
// One copy of the program per executable name and user. The first copy holds a lock file and
// listens on a local socket; a later copy hands it a command line and ends ("activate": bring the
// main window to the front). The channel takes one command per line; a copy that asks for an
// answer waits for one answer line on the same connection.
//
// Nobody else may take part: the lock and the socket live in a folder only the user can enter
// (never a shared, world-writable one), and each end checks that the other runs as the same user.

#include "platform/channel_request.h"

#include <QByteArray>
#include <QHash>
#include <QLocalSocket>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>

#include <sys/types.h>

#include <memory>
#include <optional>

class QLocalServer;

// True when `path` is a folder itself (not a symbolic link) owned by `uid` with mode 0700; else
// false with the reason in *problem.
bool IsPrivateFolder(const QString& path, uid_t uid, QString* problem = nullptr);

// The user's folder for private channels: $XDG_RUNTIME_DIR when it is private, else the folder
// "orvanta-channels" in the user's cache folder, made with mode 0700 when missing. Empty, with the
// reason in *problem, when neither is private.
QString PrivateChannelFolder(QString* problem = nullptr);

// True when the other end of the connected local socket `fd` runs as `uid`.
bool PeerRunsAs(int fd, uid_t uid);

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kActivate = "activate";
    // The longest command line taken; a longer one ends its connection.
    static constexpr int kMaxCommand = channel::kMaxLine;

    // name: the executable name; folder: where the lock and the socket live (PrivateChannelFolder()).
    SingleInstance(const QString& name, const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True for the first copy, which then listens for commands. A later copy gets false after it
    // has asked the first to show itself. Without a folder every copy runs on its own.
    bool Claim();
    // A later copy: hands one command line to the first copy; false when no copy of this user
    // listens.
    bool Send(const QByteArray& command) const;
    // A later copy: hands one command line to the first copy and waits up to waitMs for its answer
    // line (without its line end); nullopt when no copy of this user listens, *listening then
    // false, or when no answer came, *listening then true.
    std::optional<QByteArray> Ask(const QByteArray& command, int waitMs, bool* listening) const;
    // The first copy: the answer line to the command `requester` sent; the connection then ends.
    // Nothing happens when that copy has gone.
    void Answer(quint64 requester, const QByteArray& answer);

    static QString ExecutableName();

signals:
    // A later copy of this user sent a command line (without its line end); `requester` names it
    // for Answer. While nothing is connected here, requests are answered as failed at once.
    void commandReceived(const QByteArray& command, quint64 requester);
    // The copy `requester` went away (its connection ended) before it had its answer.
    void requesterGone(quint64 requester);

private:
    void OnConnection();
    void OnReadable(QLocalSocket* peer, quint64 requester);
    // Connected to the first copy of this user, or null.
    std::unique_ptr<QLocalSocket> Reach() const;

    QString folder_;
    QString lockPath_;
    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
    quint64 lastRequester_ = 0;
    QHash<quint64, QPointer<QLocalSocket>> requesters_;
};
