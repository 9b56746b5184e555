/*
 * Lets only the first copy per user hold a lock file and listen on a local socket in a private
 * folder. A later copy finds the lock taken, sends the activate command and reports the loss. The
 * first copy accepts connections only from peers running as the same user and reads newline-ended
 * commands. It emits each command with a requester number, and Answer writes one line back and
 * closes that connection. Send and Ask let another copy deliver a command, and Ask also waits for
 * the reply line.
 */
#include "platform/single_instance.h"

#include "platform/channel_request.h"
#include "platform/plain_text.h"
#include "platform/system_errors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaMethod>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kConnectWaitMs = 1000;

// Stores the text only when the caller asked for it, and always returns false so callers can
// return its result.
bool Refuse(QString* problem, const QString& text)
{
    if (problem != nullptr) {
        *problem = text;
    }
    return false;
}

}  // namespace

bool IsPrivateFolder(const QString& path, uid_t uid, QString* problem)
{
    if (!QDir::isAbsolutePath(path)) {
        return Refuse(problem, QStringLiteral("%1 is not an absolute path").arg(path));
    }
    // Opened without following a link, then checked through the descriptor: what is checked is
    // the folder itself.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return Refuse(problem,
                      QStringLiteral("%1: %2").arg(path, ErrnoText(errno)));
    }
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!statted) {
        return Refuse(problem, QStringLiteral("%1 cannot be examined").arg(path));
    }
    if (st.st_uid != uid) {
        return Refuse(problem, FillPlaceholders(QStringLiteral("%1 belongs to user %2"),
                                                {path, QString::number(st.st_uid)}));
    }
    // Exactly 0700 is required, with no setuid, setgid or sticky bit. For example, mode 0755 is
    // reported as "has mode 0755, not 0700".
    if ((st.st_mode & 07777) != 0700) {
        return Refuse(problem, FillPlaceholders(
                                   QStringLiteral("%1 has mode %2, not 0700"),
                                   {path, QString::number(st.st_mode & 07777, 8).rightJustified(4, u'0')}));
    }
    return true;
}

QString PrivateChannelFolder(QString* problem)
{
    const uid_t uid = ::geteuid();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The runtime folder is used only when it passes the check. Its problem is not reported, and
    // the cache folder is tried instead.
    if (!runtime.isEmpty() && IsPrivateFolder(runtime, uid)) {
        return QDir::cleanPath(runtime);
    }
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) {
        Refuse(problem, QStringLiteral("no runtime or cache folder"));
        return {};
    }
    const QString folder = QDir::cleanPath(cache + QStringLiteral("/orvanta-channels"));
    // Creates the parent folder, so the 0700 mkdir below makes only the last component.
    QDir().mkpath(cache);
    // An existing folder is taken as it is only when it passes the check below.
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return IsPrivateFolder(folder, uid, problem) ? folder : QString();
}

bool PeerRunsAs(int fd, uid_t uid)
{
    ucred peer{};
    socklen_t size = sizeof(peer);
    // SO_PEERCRED gives the credentials of the process at the other end. A negative descriptor or
    // a failed call counts as a different user.
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof(peer) &&
           peer.uid == uid;
}

SingleInstance::SingleInstance(const QString& name, const QString& folder, QObject* parent)
    : QObject(parent),
      folder_(folder),
      lockPath_(folder + QLatin1Char('/') + name + QStringLiteral(".lock")),
      socketPath_(folder + QLatin1Char('/') + name + QStringLiteral(".sock"))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::ExecutableName()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).completeBaseName();
}

bool SingleInstance::Claim()
{
    if (folder_.isEmpty()) {
        std::fputs("orvanta: no private folder for the single-instance lock; running without it\n", stderr);
        return true;
    }
    // The lock decides atomically which of two copies started together is the first; a lock left
    // by a copy that died is taken over.
    lock_ = std::make_unique<QLockFile>(lockPath_);
    lock_->setStaleLockTime(0);
    // A zero timeout makes tryLock return at once instead of waiting while another copy holds the
    // lock.
    if (!lock_->tryLock(0)) {
        lock_.reset();
        // The send result is ignored, and false tells the caller another copy holds the lock.
        Send(kActivate);
        return false;
    }
    // This copy holds the lock, so no live copy listens on the socket. Removing a socket file left
    // behind lets listen succeed.
    QLocalServer::removeServer(socketPath_);
    server_ = new QLocalServer(this);
    // UserAccessOption limits the socket file's permissions to the user.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
    server_->listen(socketPath_);
    return true;
}

void SingleInstance::OnConnection()
{
    while (QLocalSocket* peer = server_->nextPendingConnection()) {
        // A connection is deleted once the peer hangs up. Rejected peers are deleted at once.
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        if (!PeerRunsAs(static_cast<int>(peer->socketDescriptor()), ::geteuid())) {
            peer->abort();
            peer->deleteLater();
            continue;
        }
        // Numbers start at 1 and are not reused while this object lives.
        const quint64 requester = ++lastRequester_;
        requesters_.insert(requester, peer);
        // requesterGone fires only for a requester still waiting, because Answer takes its entry
        // out before closing.
        connect(peer, &QLocalSocket::disconnected, this, [this, requester] {
            if (requesters_.remove(requester) > 0) {
                emit requesterGone(requester);
            }
        });
        // This removes the entry if the socket is destroyed without a disconnect signal having
        // removed it.
        connect(peer, &QObject::destroyed, this, [this, requester] { requesters_.remove(requester); });
        connect(peer, &QLocalSocket::readyRead, this, [this, peer, requester] { OnReadable(peer, requester); });
        // A command may arrive before readyRead is connected, so data already buffered is read
        // now.
        OnReadable(peer, requester);
    }
}

void SingleInstance::OnReadable(QLocalSocket* peer, quint64 requester)
{
    // Whatever takes a command may end the connection before it returns.
    const QPointer<QLocalSocket> alive(peer);
    while (alive && peer->canReadLine()) {
        // readLine takes at most kMaxCommand + 1 bytes, so a line without its newline is longer
        // than any command.
        QByteArray line = peer->readLine(kMaxCommand + 2);
        if (!line.endsWith('\n')) {
            peer->abort();  // no command is that long
            return;
        }
        line.chop(1);
        if (!isSignalConnected(QMetaMethod::fromSignal(&SingleInstance::commandReceived))) {
            // Nothing takes commands yet (the first copy is still starting, perhaps behind a
            // dialog): a script hears so at once instead of waiting on a window that may never come.
            if (line != kActivate) {
                Answer(requester, channel::EncodeAnswer({false, QStringLiteral("Orvanta is still starting; try again "
                                                                               "once its window is open")}));
            }
            continue;
        }
        emit commandReceived(line, requester);
    }
    // A partial line already longer than kMaxCommand can never become a command.
    if (alive && peer->bytesAvailable() > kMaxCommand) {
        peer->abort();
    }
}

void SingleInstance::Answer(quint64 requester, const QByteArray& answer)
{
    // take() removes the entry, so a second Answer for the same requester does nothing and the
    // disconnect emits no requesterGone.
    const QPointer<QLocalSocket> peer = requesters_.take(requester);
    if (peer.isNull() || peer->state() != QLocalSocket::ConnectedState) {
        return;
    }
    peer->write(answer + '\n');
    peer->disconnectFromServer();  // after the answer has been written
}

std::unique_ptr<QLocalSocket> SingleInstance::Reach() const
{
    if (folder_.isEmpty()) {
        return nullptr;
    }
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(socketPath_);
    // This blocks for at most kConnectWaitMs when nobody listens or the connection is slow.
    if (!socket->waitForConnected(kConnectWaitMs)) {
        return nullptr;
    }
    if (!PeerRunsAs(static_cast<int>(socket->socketDescriptor()), ::geteuid())) {
        // Whoever listens there is not this user's copy: it hears nothing.
        socket->abort();
        std::fputs("orvanta: the single-instance socket belongs to another user; nothing sent\n", stderr);
        return nullptr;
    }
    return socket;
}

bool SingleInstance::Send(const QByteArray& command) const
{
    const std::unique_ptr<QLocalSocket> socket = Reach();
    if (!socket) {
        return false;
    }
    socket->write(command + '\n');
    // Success means the bytes left this socket, not that the other copy read or acted on them.
    const bool sent = socket->waitForBytesWritten(kConnectWaitMs);
    socket->disconnectFromServer();
    return sent;
}

std::optional<QByteArray> SingleInstance::Ask(const QByteArray& command, int waitMs, bool* listening) const
{
    *listening = false;
    const std::unique_ptr<QLocalSocket> socket = Reach();
    if (!socket) {
        return std::nullopt;
    }
    *listening = true;
    socket->write(command + '\n');
    QElapsedTimer waited;
    waited.start();
    while (!socket->canReadLine()) {
        // waitMs bounds the whole exchange, not each read, because the time left shrinks with
        // every pass.
        const qint64 left = waitMs - waited.elapsed();
        // A reply already longer than kMaxCommand without a newline is given up on.
        if (left <= 0 || socket->bytesAvailable() > kMaxCommand) {
            return std::nullopt;
        }
        // False at the end of the wait or of the connection; a line may have come with the end.
        if (!socket->waitForReadyRead(static_cast<int>(left)) && !socket->canReadLine()) {
            return std::nullopt;
        }
    }
    // This uses the same length limit as the server, so an overlong reply line gives nothing.
    QByteArray line = socket->readLine(kMaxCommand + 2);
    if (!line.endsWith('\n')) {
        return std::nullopt;
    }
    line.chop(1);
    return line;
}
