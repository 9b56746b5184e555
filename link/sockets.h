#pragma once
// The PC's three sockets of the device link, on Qt sockets in the UI thread:
// - CListenSocket accepts the agent's data connections on port 1603 and owns them;
// - CPpcSocket is one data connection, read by its DataReceiver;
// - CMeetSocket performs the password handshake of the TCP/IP path with the agent's port 1604.
//
// Data connections are accepted only while a connection attempt expects one, only from the device
// and only while no other data connection is open: the connection flow calls ExpectDataConnection
// with the device's address (the address it meets on the TCP/IP path, the remote API's device on
// the ActiveSync path) and CloseAllSockets ends the expectation. Anything else that knocks on port
// 1603 is closed at once, before a byte of it is read, so no other host can pose as the device,
// take over the view or receive the PC's requests and clipboard text.

#include "link/receiver.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

class CPpcSocket : public QObject {
    Q_OBJECT
public:
    // Takes ownership of the connected socket.
    CPpcSocket(QTcpSocket* socket, ReceiverClient& client, ScreenSink& screen, QObject* parent = nullptr);
    ~CPpcSocket() override;

    // Queues the bytes; the socket sends them in order, completing partial writes later.
    void Write(const QByteArray& bytes);
    // Reads whatever has arrived (the 3-second re-arm, in case a notification was missed).
    void ReadAvailable();
    // Closes the connection after the queued bytes are out and deletes this object later.
    void Close();

    QHostAddress PeerAddress() const;
    const DataReceiver& Receiver() const { return receiver_; }

signals:
    // The connection is over: the peer closed it (the receiver has had its say), or its set-up
    // failed.
    void closed();

private:
    void OnClose();
    // Keeps the time-out poll running while a message is incomplete; ends a failed set-up.
    void AfterReceive();

    QTcpSocket* socket_;
    ReceiverClient& client_;
    DataReceiver receiver_;
    QTimer poll_;
};

class CListenSocket : public QObject {
    Q_OBJECT
public:
    CListenSocket(ReceiverClient& client, ScreenSink& screen, QObject* parent = nullptr);
    ~CListenSocket() override;

    // Listens with a backlog of 5; false when the port cannot be had.
    bool Listen(const QHostAddress& address = QHostAddress::Any, quint16 port = wire::kDataPort);
    bool IsListening() const;
    QString ErrorText() const;

    // Accept a data connection from `device` (none when null) until CloseAllSockets, one at a time.
    void ExpectDataConnection(const QHostAddress& device);
    bool ExpectsDataConnection() const { return expecting_; }

    // The data socket that every request goes to: the oldest accepted one that is still open, or
    // null. A socket whose peer closes leaves the list at once.
    CPpcSocket* FirstSocket() const;
    int SocketCount() const { return static_cast<int>(sockets_.size()); }
    void CloseSocket(CPpcSocket* socket);
    // Closes every data socket, oldest first, and stops expecting data connections.
    void CloseAllSockets();
    // The 3-second re-arm: reads what is waiting on the first data socket.
    void RearmRead();

private:
    void OnAccept();

    ReceiverClient& client_;
    ScreenSink& screen_;
    QTcpServer* server_;
    std::vector<CPpcSocket*> sockets_;  // owned; accept order
    bool expecting_ = false;
    QHostAddress expectedPeer_;
};

class CMeetSocket : public QObject {
    Q_OBJECT
public:
    explicit CMeetSocket(QObject* parent = nullptr);
    ~CMeetSocket() override;

    // Creates the socket, binds it to port 1604 of the local address that routes to the device
    // (or of `localAddress` when given) and starts connecting to the device's port. The password
    // is cut to 11 characters. False, with LastError(), when the socket cannot be set up; a device
    // without a route is a failed connect (connectResult with 10051).
    bool Connect(const QHostAddress& device, const QString& password, quint16 port = wire::kMeetPort,
                 const QHostAddress& localAddress = {});
    int LastError() const { return lastError_; }
    bool IsOpen() const { return socket_ != nullptr; }
    QHostAddress LocalAddress() const;
    void Close();

    // The local address the system would use to reach `device`; null, with the Windows Sockets
    // code in *error, when there is no route.
    static QHostAddress RouteAddress(const QHostAddress& device, int* error = nullptr);

signals:
    // The connection attempt finished; 0 when connected, else a Windows Sockets code.
    void connectResult(int error);
    void passwordRefused();
    // The agent took the password and has been asked to connect back.
    void passwordAccepted();
    // The agent closed the meet connection.
    void closed();
    // A failure to show in a message box.
    void failure(const QString& text);

private:
    void OnConnect(int error);
    void OnReceive();
    void OnReadTimeout();

    QTcpSocket* socket_ = nullptr;
    QString password_;
    QByteArray pending_;
    QTimer readTimer_;
    int lastError_ = 0;
};
