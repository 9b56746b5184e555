#pragma once
// The simulated device agent: listens for the meet connection, checks the password, connects back
// to the PC's port 1603, sends DeviceInfo, streams its screen as ScreenFrames of what changed,
// answers every query, performs taps and keys visibly, and keeps the link alive. It knows the PC
// only through the bytes on the two connections.
//
// Control lines (from standard input in orvanta-devsim) script it; every line it reports starts
// with a word that says what happened, so a test can wait for it:
//   listening ADDR PORT | meet accepted | meet refused | meet start [ignored] | data connected |
//   data closed | request TYPE LENGTH PAYLOAD-HEX | sms INDEX NUMBER TEXT | sms-ack LOW HIGH 1 |
//   sms-arrived LOW HIGH | sent TYPE | error TEXT | status ... |
//   streamed COUNT in MS ms | cut close|stall

#include "link/wire.h"
#include "sim/device_processes.h"
#include "sim/device_screen.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

struct AgentOptions {
    QHostAddress listenAddress{QStringLiteral("127.0.0.2")};
    quint16 listenPort = wire::kMeetPort;
    QString password;
    // Connect straight to this PC instead of waiting for a meet connection (the cable path).
    QHostAddress connectTo;
    quint16 dataPort = wire::kDataPort;
    wire::DeviceInfo info{};
    int keepAliveMs = 10000;
    // How often a program on the device starts or closes (0: never).
    int taskChurnMs = 8000;
};

class DeviceAgent : public QObject {
    Q_OBJECT
public:
    explicit DeviceAgent(AgentOptions options, QObject* parent = nullptr);
    ~DeviceAgent() override;

    bool Start();
    // The agent program was started on the device with this PC's address: it connects to the
    // PC's port 1603 from the device's address.
    void ConnectTo(const QHostAddress& pc);
    // One control line; see the header comment and HelpText().
    void Control(const QString& line);
    static QString HelpText();

signals:
    void report(const QString& line);
    // The PC asked the agent to exit, or the control channel did.
    void finished();

private:
    // "meet-drop on": the meet port drops every connection attempt; off: it listens again.
    bool DropMeetAttempts(bool drop);
    void CloseDroppingListener();
    void OnMeetConnection();
    void OnMeetBytes(QTcpSocket* meet, QByteArray& pending, bool& accepted);
    void ConnectData(const QHostAddress& pc);
    void OnDataConnected();
    void OnDataBytes();
    void OnDataClosed();
    void HandleRequest(uint32_t type, const QByteArray& payload);
    void SendFrame();
    // The header of a frame of `area` (top-down) of the screen as it is now.
    wire::ScreenFrameHeader FrameHeader(const QRect& area) const;
    // side 0: whole screens; else square regions of that side spread over the screen.
    void StartStream(int count, int side);
    void StreamNext();
    void Send(const QByteArray& message, uint32_t type);
    // Half of a whole-screen frame, then the connection drops (close) or nothing more is sent on
    // it (stall) until the PC gives up.
    void CutMessage(bool close);
    void Scribble();
    void CloseData();
    void Note(const QString& text);
    wire::SystemInfoReply SystemInfo() const;
    static QString KeyText(uint32_t virtualKey);

    AgentOptions options_;
    QTcpServer* meetServer_;
    QTcpSocket* data_ = nullptr;
    QByteArray requests_;
    bool streaming_ = false;

    DeviceScreen screen_;
    ScreenContent content_;
    int quality_ = 85;
    int imageType_ = 1;
    QTimer frameTimer_;
    QTimer keepAliveTimer_;
    bool silent_ = false;
    // Set by "cut stall" for the rest of the connection.
    bool stalled_ = false;
    bool closeAfterInfo_ = false;
    // "scribble MS": a random block of the screen changes every MS ms.
    QTimer scribbleTimer_;
    // "stream COUNT [SIDE]": whole screens (or regions) back to back, each sent once the previous
    // one has left.
    std::vector<QByteArray> streamFrames_;
    int streamLeft_ = 0;
    int streamCount_ = 0;
    QElapsedTimer streamClock_;

    void BatteryTick();

    DeviceProcesses processes_;
    QTimer churnTimer_;
    // The main battery drains while the device runs and charges once it is low.
    QTimer batteryTimer_;
    uint32_t battery_ = 87;
    bool charging_ = false;
    uint32_t batteryTicks_ = 0;
    std::vector<wire::ContactRecord> contacts_;
    uint32_t contactsStatus_ = wire::contacts::Listed;
    uint32_t taskListError_ = 0;
    bool answering_ = true;
    bool connectBack_ = true;
    int droppingListener_ = -1;
    int queueFiller_ = -1;
    std::vector<int32_t> smsResults_{wire::sms::Sent};
    static constexpr int kSmsResultDelayMs = 300;
    int smsResultDelayMs_ = kSmsResultDelayMs;
};
