#include "link/sockets.h"

#include "link/wire.h"
#include "platform/socket_errors.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QPointer>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {

constexpr int kPollMs = 100;
// The meet connection gives up on a message after this long without data.
constexpr int kMeetReadTimeoutMs = 10000;
// The data connection is read in slices of at most this much, so that a backlog of frames is
// handed over a few at a time and the view paints between them instead of once per backlog.
constexpr qint64 kDataReadBufferBytes = 64 * 1024;

}  // namespace

// ---------------------------------------------------------------------------------------------

CPpcSocket::CPpcSocket(QTcpSocket* socket, ReceiverClient& client, ScreenSink& screen, QObject* parent)
    : QObject(parent), socket_(socket), client_(client), receiver_(client, screen)
{
    socket_->setParent(this);
    socket_->setReadBufferSize(kDataReadBufferBytes);
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, [this] {
        receiver_.Poll();
        AfterReceive();
    });
    connect(socket_, &QTcpSocket::readyRead, this, &CPpcSocket::ReadAvailable);
    connect(socket_, &QTcpSocket::disconnected, this, &CPpcSocket::OnClose);
}

CPpcSocket::~CPpcSocket() = default;

void CPpcSocket::Write(const QByteArray& bytes)
{
    socket_->write(bytes);
}

void CPpcSocket::ReadAvailable()
{
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = socket_->read(chunk, sizeof(chunk));
        if (n <= 0)
            break;
        receiver_.Feed(chunk, static_cast<std::size_t>(n));
    }
    AfterReceive();
}

void CPpcSocket::AfterReceive()
{
    if (receiver_.Finished() && receiver_.State() == 0) {
        // A connection refused at set-up (or whose DeviceInfo never came) ends here: with no
        // connection up, the disconnect command has nothing to close.
        poll_.stop();
        emit closed();
        return;
    }
    if (receiver_.MessageInProgress())
        poll_.start();
    else
        poll_.stop();
}

void CPpcSocket::OnClose()
{
    poll_.stop();
    receiver_.Closed();
    if (!receiver_.Finished())
        client_.DisconnectWanted();
    emit closed();
}

void CPpcSocket::Close()
{
    poll_.stop();
    disconnect(socket_, nullptr, this, nullptr);
    // The socket outlives this object until its queued bytes are out, but not the listening
    // socket: a peer that stops reading would otherwise keep it for good.
    socket_->setParent(parent());
    QTcpSocket* socket = socket_;
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
    deleteLater();
}

QHostAddress CPpcSocket::PeerAddress() const
{
    return socket_->peerAddress();
}

// ---------------------------------------------------------------------------------------------

CListenSocket::CListenSocket(ReceiverClient& client, ScreenSink& screen, QObject* parent)
    : QObject(parent), client_(client), screen_(screen), server_(new QTcpServer(this))
{
    server_->setListenBacklogSize(5);
    connect(server_, &QTcpServer::newConnection, this, &CListenSocket::OnAccept);
    connect(server_, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        client_.ShowLinkMessage(QStringLiteral("Accept() fail"), false);
    });
}

CListenSocket::~CListenSocket()
{
    for (CPpcSocket* socket : sockets_)
        delete socket;
}

bool CListenSocket::Listen(const QHostAddress& address, quint16 port)
{
    return server_->listen(address, port);
}

bool CListenSocket::IsListening() const
{
    return server_->isListening();
}

QString CListenSocket::ErrorText() const
{
    return server_->errorString();
}

void CListenSocket::ExpectDataConnection(const QHostAddress& device)
{
    expecting_ = true;
    expectedPeer_ = device;
}

void CListenSocket::OnAccept()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        // One data connection per attempt, from the device only.
        const bool wanted = expecting_ && sockets_.empty() && !expectedPeer_.isNull() &&
                            socket->peerAddress().isEqual(expectedPeer_);
        if (!wanted) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* data = new CPpcSocket(socket, client_, screen_, this);
        sockets_.push_back(data);
        connect(data, &CPpcSocket::closed, this, [this, data] { CloseSocket(data); });
        // Bytes that came with the connection are not announced again.
        if (socket->bytesAvailable() > 0)
            data->ReadAvailable();
    }
}

CPpcSocket* CListenSocket::FirstSocket() const
{
    return sockets_.empty() ? nullptr : sockets_.front();
}

void CListenSocket::CloseSocket(CPpcSocket* socket)
{
    const auto it = std::find(sockets_.begin(), sockets_.end(), socket);
    if (it == sockets_.end())
        return;
    sockets_.erase(it);
    socket->Close();
}

void CListenSocket::CloseAllSockets()
{
    expecting_ = false;
    while (!sockets_.empty())
        CloseSocket(sockets_.front());
}

void CListenSocket::RearmRead()
{
    if (CPpcSocket* socket = FirstSocket())
        socket->ReadAvailable();
}

// ---------------------------------------------------------------------------------------------

CMeetSocket::CMeetSocket(QObject* parent) : QObject(parent)
{
    readTimer_.setSingleShot(true);
    readTimer_.setInterval(kMeetReadTimeoutMs);
    connect(&readTimer_, &QTimer::timeout, this, &CMeetSocket::OnReadTimeout);
}

CMeetSocket::~CMeetSocket()
{
    Close();
}

QHostAddress CMeetSocket::RouteAddress(const QHostAddress& device, int* error)
{
    // A datagram socket "connected" to the device learns the source address the routing table
    // picks, without sending anything; without a route the connect fails as a TCP connect would.
    int code = 10047;  // not an IPv4 address
    QHostAddress local;
    bool isIpv4 = false;
    const quint32 ipv4 = device.toIPv4Address(&isIpv4);
    const int probe = isIpv4 ? ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0) : -1;
    if (probe >= 0) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(wire::kMeetPort);
        to.sin_addr.s_addr = htonl(ipv4);
        sockaddr_in from{};
        socklen_t fromSize = sizeof(from);
        if (::connect(probe, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) == 0 &&
            ::getsockname(probe, reinterpret_cast<sockaddr*>(&from), &fromSize) == 0) {
            local.setAddress(ntohl(from.sin_addr.s_addr));
        } else {
            code = WinsockErrorFromErrno(errno);
        }
        ::close(probe);
    } else if (isIpv4) {
        code = WinsockErrorFromErrno(errno);
    }
    if (error != nullptr)
        *error = local.isNull() ? code : 0;
    return local;
}

bool CMeetSocket::Connect(const QHostAddress& device, const QString& password, quint16 port,
                          const QHostAddress& localAddress)
{
    Close();
    lastError_ = 0;
    int routeError = 0;
    const QHostAddress local = localAddress.isNull() ? RouteAddress(device, &routeError) : localAddress;
    socket_ = new QTcpSocket(this);
    password_ = password.left(wire::kPasswordUnits - 1);
    pending_.clear();
    if (routeError != 0) {
        // No way to the device is a failed connect, reported like any other.
        QTimer::singleShot(0, this, [this, socket = QPointer<QTcpSocket>(socket_), routeError] {
            if (socket && socket == socket_)
                OnConnect(routeError);
        });
        return true;
    }
    if (!socket_->bind(local, wire::kMeetPort, QAbstractSocket::ReuseAddressHint)) {
        lastError_ = WinsockErrorFromSocketError(socket_->error());
        Close();
        return false;
    }
    connect(socket_, &QTcpSocket::connected, this, [this] { OnConnect(0); });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (socket_->state() != QAbstractSocket::ConnectedState &&
            e != QAbstractSocket::RemoteHostClosedError)
            OnConnect(WinsockErrorFromSocketError(e));
    });
    connect(socket_, &QTcpSocket::readyRead, this, &CMeetSocket::OnReceive);
    connect(socket_, &QTcpSocket::disconnected, this, [this] { emit closed(); });
    socket_->connectToHost(device, port);
    return true;
}

QHostAddress CMeetSocket::LocalAddress() const
{
    return socket_ ? socket_->localAddress() : QHostAddress();
}

void CMeetSocket::Close()
{
    readTimer_.stop();
    if (!socket_)
        return;
    QTcpSocket* socket = socket_;
    socket_ = nullptr;
    disconnect(socket, nullptr, this, nullptr);
    // Our end is bound to the fixed port 1604, so the next attempt uses the same address pair. An
    // orderly close keeps that pair taken until the device closes its end (and then in TIME_WAIT),
    // and a reconnect meanwhile fails; a reset frees it at once. Nothing is pending on this socket.
    if (const qintptr fd = socket->socketDescriptor(); fd >= 0) {
        const linger reset{1, 0};
        ::setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    }
    socket->abort();
    socket->deleteLater();
}

void CMeetSocket::OnConnect(int error)
{
    emit connectResult(error);
    if (error != 0 || !socket_)
        return;
    wire::MeetInfo_Pass pass{};
    pass.type = wire::meet::Pass;
    wire::WriteText(pass.password, password_);
    if (socket_->write(wire::ToBytes(pass)) != static_cast<qint64>(sizeof(pass)))
        emit failure(QStringLiteral("Send meet info error "));
}

void CMeetSocket::OnReceive()
{
    if (!socket_)
        return;
    pending_ += socket_->readAll();
    for (;;) {
        if (pending_.size() < 4)
            break;
        const auto type = wire::FromBytes<uint32_t>(pending_.constData());
        if (type != wire::meet::PassResult) {
            // Anything but a password result is ignored.
            pending_.remove(0, 4);
            continue;
        }
        if (pending_.size() < static_cast<qsizetype>(sizeof(wire::MeetInfo_PassResult)))
            break;
        const auto result = wire::FromBytes<wire::MeetInfo_PassResult>(pending_.constData());
        pending_.remove(0, sizeof(wire::MeetInfo_PassResult));
        if (result.result == 0) {
            emit passwordRefused();
            // The receiver of the signal may have closed this socket.
            if (!socket_)
                return;
            continue;
        }
        const wire::MeetInfo_StartAgent start{wire::meet::StartAgent, 0};
        if (socket_->write(wire::ToBytes(start)) != static_cast<qint64>(sizeof(start)))
            emit failure(QStringLiteral("Send start agent error "));
        else
            emit passwordAccepted();
        if (!socket_)
            return;
    }
    if (pending_.isEmpty())
        readTimer_.stop();
    else if (!readTimer_.isActive())
        readTimer_.start();
}

void CMeetSocket::OnReadTimeout()
{
    // A type word that never completed, or a password result without its body.
    const bool bodyMissing = pending_.size() >= 4;
    pending_.clear();
    emit failure(bodyMissing ? QStringLiteral("Meet socket: Error in Receive type")
                             : QStringLiteral("Receive packets time out!"));
}
