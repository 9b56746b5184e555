/*
 * Simulates the device side of a remote-control link for a PC. The PC first talks to a meet
 * listener that checks a password and, on a start request, makes the agent open a data connection
 * back to the PC. On that connection the agent sends its device information and then screen frames
 * and keep-alives, and it answers requests framed by a RequestHeader. All outgoing traffic depends
 * on the shared state `data_`, `streaming_`, `stalled_` and `silent_`, and `CloseData` resets that
 * state. The text commands taken by `Control` drive test behaviour such as dropped meet attempts,
 * cut or stalled frames, bursts, chosen SMS results, contact lists, task failures and frame
 * streams.
 */
#include "sim/device_agent.h"

#include "sim/agent_messages.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Requests larger than this are not from a PC that follows the wire.
// Clipboard texts of several megabytes are real; anything beyond this is a broken stream.
constexpr uint32_t kMaxRequestPayload = 64u << 20;
// Larger payloads are reported by their SHA-256 instead of in full.
constexpr qsizetype kMaxReportedPayload = 256 * 1024;
// "sms-result none": the device never answers.
constexpr int32_t kNoSmsResult = std::numeric_limits<int32_t>::min();
// Most tap marks kept in `content_.taps`; `HandleRequest` drops older marks from the front.
constexpr std::size_t kTapMarks = 6;
// `SendFrame` skips a frame while more than 2 << 20 = 2,097,152 bytes are still waiting unsent in
// the socket.
constexpr qint64 kMaxUnsentBytes = 2 << 20;
// Most messages one control line sends at once.
constexpr int kMaxBurst = 100000;
// Far above every reply type the agent knows.
constexpr uint32_t kUnknownReplyType = 0x4F560000;
// The battery changes only on these ticks, so one charging step takes 5 s and one discharge step
// takes 15 s (every third tick).
constexpr int kBatteryTickMs = 5000;
// Discharging turns to charging as soon as the level reaches this value or goes below it.
constexpr uint32_t kBatteryLow = 12;

// A contact list as people keep one: names in several scripts, numbers written in several ways,
// some without a name or a number. From the ninth contact on the names repeat with a number.
std::vector<wire::ContactRecord> MakeContacts(int count)
{
    struct Sample {
        const char16_t* name;
        const char16_t* phone;
    };
    // There are eleven samples, and contact i takes sample i % 11. For example, i = 13 takes the
    // third sample, gets the suffix " 2" (13 / 11 + 1) and the phone "+41795550013" (5550000 +
    // 13).
    static const Sample samples[] = {
        {u"Anna Berger", u"+41795550100"},    {u"Luca Rossi", u"+41 79 555 01 01"},
        {u"陈美", u"+86 138 0013 8000"},        {u"Jonas Keller", u"079-555-0103"},
        {u"Σοφία Μαρίνου", u"(044) 555.0104"}, {u"Ноа Вебер", u"+7 912 555-01-05"},
        {u"  Emma Laurent", u"0041795550106"}, {u"Pablo Ruiz", u""},
        {u"", u"+41795550108"},              {u"خالد منصور", u"+971 50 555 0109"},
        // Fills the whole name field, with no terminator left.
        {u"Maximiliane Wilhelmine von Hohenberg-Ost", u"+41795550110"},
    };
    constexpr int kSamples = static_cast<int>(std::size(samples));
    std::vector<wire::ContactRecord> contacts;
    contacts.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Sample& sample = samples[i % kSamples];
        wire::ContactRecord c{};
        QString name = QString::fromUtf16(sample.name);
        // Only repeated contacts get the suffix, and only when they have a name, so the nameless
        // sample stays nameless in every round.
        if (i >= kSamples && !name.isEmpty())
            name += QStringLiteral(" %1").arg(i / kSamples + 1);
        wire::WriteText(c.name, name);
        // When the name has at least as many UTF-16 units as the field, exactly the field's length
        // is copied straight from the string. This overwrites whatever WriteText left, so the
        // field is full to its end with no terminator. The added suffix can push a name over this
        // limit too.
        if (name.size() >= static_cast<qsizetype>(std::size(c.name)))
            std::copy_n(name.utf16(), std::size(c.name), c.name);
        QString phone = QString::fromUtf16(sample.phone);
        if (i >= kSamples && !phone.isEmpty())
            phone = QStringLiteral("+4179%1").arg(5550000 + i);
        wire::WriteText(c.phone, phone);
        // Contacts 0, 3, 6, … get flag 1.
        c.flag = i % 3 == 0 ? 1 : 0;
        contacts.push_back(c);
    }
    return contacts;
}

}  // namespace

// The frame and keep-alive timers are only configured here; `OnDataConnected` starts them and
// `CloseData` stops them. The battery timer always runs, and the churn timer runs only for a
// positive `taskChurnMs`. Eight contacts are fewer than the eleven samples, so the default list
// has no repeats.
DeviceAgent::DeviceAgent(AgentOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      meetServer_(new QTcpServer(this)),
      screen_(options_.info.width, options_.info.height)
{
    screen_.SetOrientation(options_.info.orientation);
    connect(&churnTimer_, &QTimer::timeout, this, [this] { processes_.Step(); });
    if (options_.taskChurnMs > 0)
        churnTimer_.start(options_.taskChurnMs);
    connect(&batteryTimer_, &QTimer::timeout, this, &DeviceAgent::BatteryTick);
    batteryTimer_.start(kBatteryTickMs);
    contacts_ = MakeContacts(8);
    content_.note = QStringLiteral("Ready");
    frameTimer_.setInterval(200);
    connect(&frameTimer_, &QTimer::timeout, this, &DeviceAgent::SendFrame);
    keepAliveTimer_.setInterval(options_.keepAliveMs);
    // The lambda checks `silent_` itself; `Send` then drops the message when there is no
    // connection, no stream or a stall.
    connect(&keepAliveTimer_, &QTimer::timeout, this, [this] {
        if (!silent_)
            Send(agent::BareMessage(wire::reply::KeepAlive), wire::reply::KeepAlive);
    });
    connect(meetServer_, &QTcpServer::newConnection, this, &DeviceAgent::OnMeetConnection);
    connect(&scribbleTimer_, &QTimer::timeout, this, &DeviceAgent::Scribble);
}

DeviceAgent::~DeviceAgent()
{
    // The raw listener sockets are plain descriptors, not Qt children, so they must be closed
    // here.
    CloseDroppingListener();
}

void DeviceAgent::CloseDroppingListener()
{
    // Each descriptor is set back to -1, so repeated calls are harmless and `droppingListener_ >=
    // 0` stays a true test of whether attempts are being dropped.
    for (int* fd : {&queueFiller_, &droppingListener_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

// With `connectTo` set, the agent connects to the PC at once and never listens for meet
// connections. Otherwise it returns false only when listening fails.
bool DeviceAgent::Start()
{
    if (!options_.connectTo.isNull()) {
        ConnectData(options_.connectTo);
        return true;
    }
    if (!meetServer_->listen(options_.listenAddress, options_.listenPort)) {
        emit report(QStringLiteral("error cannot listen on %1:%2: %3")
                        .arg(options_.listenAddress.toString())
                        .arg(options_.listenPort)
                        .arg(meetServer_->errorString()));
        return false;
    }
    emit report(
        QStringLiteral("listening %1 %2").arg(options_.listenAddress.toString()).arg(options_.listenPort));
    return true;
}

void DeviceAgent::ConnectTo(const QHostAddress& pc)
{
    emit report(QStringLiteral("agent started %1").arg(pc.toString()));
    ConnectData(pc);
}

bool DeviceAgent::DropMeetAttempts(bool drop)
{
    // A request for the state already in force does nothing and succeeds. Turning dropping off
    // closes the raw pair and listens again through the Qt server.
    if (drop == (droppingListener_ >= 0))
        return true;
    if (!drop) {
        CloseDroppingListener();
        return Start();
    }
    // The Qt server must release the port before the raw listener can bind to it.
    meetServer_->close();
    // A listener whose accept queue is full drops every further connection attempt without an
    // answer, as a device that is switched off does: a backlog of 0 holds one connection, and a
    // connection of the device's own fills it.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options_.listenPort);
    address.sin_addr.s_addr = htonl(options_.listenAddress.toIPv4Address());
    // SO_REUSEADDR lets the bind succeed on the address the Qt server has just released.
    const int yes = 1;
    droppingListener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    queueFiller_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto* at = reinterpret_cast<const sockaddr*>(&address);
    // Any failed step closes both sockets and restarts the normal listener. The false result makes
    // `Control` skip its "ok" report.
    if (droppingListener_ < 0 || queueFiller_ < 0 ||
        ::setsockopt(droppingListener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes)) != 0 ||
        ::bind(droppingListener_, at, sizeof(address)) != 0 || ::listen(droppingListener_, 0) != 0 ||
        ::connect(queueFiller_, at, sizeof(address)) != 0) {
        emit report(QStringLiteral("error meet-drop: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        CloseDroppingListener();
        Start();
        return false;
    }
    return true;
}

// Each meet connection gets its own buffer and accepted flag. Both are held by shared_ptr in the
// lambda, so they last as long as the connection. The socket deletes itself when it disconnects.
void DeviceAgent::OnMeetConnection()
{
    while (QTcpSocket* meet = meetServer_->nextPendingConnection()) {
        auto pending = std::make_shared<QByteArray>();
        auto accepted = std::make_shared<bool>(false);
        connect(meet, &QTcpSocket::readyRead, this,
                [this, meet, pending, accepted] { OnMeetBytes(meet, *pending, *accepted); });
        connect(meet, &QTcpSocket::disconnected, meet, &QObject::deleteLater);
    }
}

void DeviceAgent::OnMeetBytes(QTcpSocket* meet, QByteArray& pending, bool& accepted)
{
    pending += meet->readAll();
    // Eight bytes must be buffered before the type is read. A Pass message waits until its whole
    // structure has arrived.
    while (pending.size() >= 8) {
        const auto type = wire::FromBytes<uint32_t>(pending.constData());
        if (type == wire::meet::Pass) {
            if (pending.size() < static_cast<qsizetype>(sizeof(wire::MeetInfo_Pass)))
                return;
            const auto pass = wire::FromBytes<wire::MeetInfo_Pass>(pending.constData());
            pending.remove(0, sizeof(pass));
            // A later Pass with a wrong password takes back the acceptance on this connection.
            accepted = wire::ReadText(pass.password) == options_.password;
            emit report(accepted ? QStringLiteral("meet accepted") : QStringLiteral("meet refused"));
            meet->write(agent::PassResultMessage(accepted));
        } else if (type == wire::meet::StartAgent) {
            // StartAgent is consumed even when it is not acted on, so the loop goes on with any
            // message behind it.
            pending.remove(0, sizeof(wire::MeetInfo_StartAgent));
            if (!accepted)
                continue;
            if (!connectBack_) {
                emit report(QStringLiteral("meet start ignored"));
                continue;
            }
            emit report(QStringLiteral("meet start"));
            // `ConnectData` closes any current data connection first, so a second start replaces
            // the first.
            ConnectData(meet->peerAddress());
        } else {
            // Not a meet message: the stream cannot be trusted any more.
            emit report(QStringLiteral("error meet type %1").arg(type));
            meet->abort();
            return;
        }
    }
}

// Connects from `listenAddress` to the PC's `dataPort`. Errors that arrive while the socket is
// still unconnected close it here; once connected, a drop is handled through `disconnected`.
void DeviceAgent::ConnectData(const QHostAddress& pc)
{
    CloseData();
    data_ = new QTcpSocket(this);
    // The connection comes from the device's own address, as the PC expects.
    data_->bind(options_.listenAddress, 0);
    connect(data_, &QTcpSocket::connected, this, &DeviceAgent::OnDataConnected);
    connect(data_, &QTcpSocket::readyRead, this, &DeviceAgent::OnDataBytes);
    // `bytesWritten` drives `StreamNext`, so a running stream sends its next frame as soon as the
    // socket's buffer has drained.
    connect(data_, &QTcpSocket::bytesWritten, this, &DeviceAgent::StreamNext);
    connect(data_, &QTcpSocket::disconnected, this, &DeviceAgent::OnDataClosed);
    connect(data_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (data_ && data_->state() != QAbstractSocket::ConnectedState) {
            emit report(QStringLiteral("error data connection: %1").arg(data_->errorString()));
            CloseData();
        }
    });
    data_->connectToHost(pc, options_.dataPort);
}

// Bytes left over from an earlier connection are discarded. DeviceInfo is written directly because
// `streaming_` is still false, and `Send` would drop it. The orientation comes from the screen
// because `rotate` may have changed it. Clearing `stalled_` ends any stall a `cut stall` left.
void DeviceAgent::OnDataConnected()
{
    emit report(QStringLiteral("data connected"));
    requests_.clear();
    wire::DeviceInfo info = options_.info;
    info.orientation = screen_.Orientation();
    data_->write(agent::DeviceInfoMessage(info));
    stalled_ = false;
    if (closeAfterInfo_) {
        CloseData();
        return;
    }
    streaming_ = true;
    // The PC has no earlier picture, so the first render must cover the whole screen.
    screen_.SetOrientation(screen_.Orientation());  // the first frame is whole
    frameTimer_.start();
    keepAliveTimer_.start();
    SendFrame();
}

void DeviceAgent::OnDataClosed()
{
    emit report(QStringLiteral("data closed"));
    CloseData();
}

// Clearing `streamLeft_` abandons a running stream. All signals from the old socket to this object
// are cut before `data_` is replaced, so late `readyRead` or `disconnected` signals cannot reach a
// newer connection. The socket deletes itself when the disconnect completes, or at once if it is
// already unconnected.
void DeviceAgent::CloseData()
{
    streaming_ = false;
    streamLeft_ = 0;
    frameTimer_.stop();
    keepAliveTimer_.stop();
    if (!data_)
        return;
    QTcpSocket* socket = data_;
    data_ = nullptr;
    disconnect(socket, nullptr, this, nullptr);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

// Messages are dropped without notice when there is no connection, the stream has not begun or a
// cut stalled it. Frames and keep-alives are too frequent to report one by one.
void DeviceAgent::Send(const QByteArray& message, uint32_t type)
{
    if (!data_ || !streaming_ || stalled_)
        return;
    data_->write(message);
    if (type != wire::reply::ScreenFrame && type != wire::reply::KeepAlive)
        emit report(QStringLiteral("sent %1").arg(type));
}

void DeviceAgent::OnDataBytes()
{
    requests_ += data_->readAll();
    // `data_` is tested on every pass because a handled request (Disconnect, DisconnectAndExit)
    // can close the connection in the middle of the loop.
    while (data_ && requests_.size() >= static_cast<qsizetype>(sizeof(wire::RequestHeader))) {
        const auto header = wire::FromBytes<wire::RequestHeader>(requests_.constData());
        // The length is checked before `total` is computed, so a corrupt header cannot make the
        // agent wait for gigabytes.
        if (header.length > kMaxRequestPayload) {
            emit report(
                QStringLiteral("error request %1 claims %2 bytes").arg(header.type).arg(header.length));
            CloseData();
            return;
        }
        // For example, a header claiming 10 bytes needs the header size plus 10 bytes buffered;
        // with fewer, the loop waits for the next `readyRead`.
        const qsizetype total = static_cast<qsizetype>(sizeof(header) + header.length);
        if (requests_.size() < total)
            return;
        const QByteArray payload = requests_.mid(sizeof(header), header.length);
        requests_.remove(0, total);
        const QByteArray shown = payload.size() <= kMaxReportedPayload
                                     ? payload.toHex()
                                     : "sha256=" + QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex();
        emit report(QStringLiteral("request %1 %2 %3")
                        .arg(header.type)
                        .arg(header.length)
                        .arg(QString::fromLatin1(shown)));
        HandleRequest(header.type, payload);
    }
}

void DeviceAgent::HandleRequest(uint32_t type, const QByteArray& payload)
{
    // Reads the 32-bit word at byte index*4. A word the payload does not fully hold reads as 0;
    // for example, in a 6-byte payload word(1) needs 8 bytes, so it is 0.
    auto word = [&payload](int index) -> uint32_t {
        const qsizetype at = index * 4;
        return payload.size() >= at + 4 ? wire::FromBytes<uint32_t>(payload.constData() + at) : 0;
    };
    auto text = [](const QByteArray& bytes) {
        return wire::ReadTextBytes(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    };
    namespace rq = wire::request;
    // With answers off, these queries get no reply at all, not even an error.
    if (!answering_ && (type == rq::GetSystemInfo || type == rq::GetTaskList || type == rq::KillTask ||
                        type == rq::ActivateTask || type == rq::GetContacts))
        return;
    switch (type) {
    case rq::MouseDown:
    case rq::MouseUp:
        content_.taps.push_back(
            {QPoint(static_cast<int>(word(0)), static_cast<int>(word(1))), type == rq::MouseDown});
        while (content_.taps.size() > kTapMarks)
            content_.taps.pop_front();
        return;
    case rq::KeyDown:
        // Only key-down events type text into the screen's key line.
        content_.keys += KeyText(word(0));
        return;
    case rq::KeyUp:
        return;
    case rq::TransSetting:
        // The high 16 bits of word 0 set the image type and the low 16 bits the quality, clamped
        // to 1–100. Word 1 sets the frame interval, clamped to 20–5000 ms. For example, 0x00020032
        // gives type 2 and quality 50.
        imageType_ = static_cast<int>(word(0) >> 16);
        quality_ = std::clamp(static_cast<int>(word(0) & 0xFFFF), 1, 100);
        frameTimer_.setInterval(std::clamp(static_cast<int>(word(1)), 20, 5000));
        Note(QStringLiteral("Quality %1, every %2 ms").arg(quality_).arg(frameTimer_.interval()));
        return;
    case rq::GetSystemInfo:
        Send(agent::SystemInfoMessage(SystemInfo()), wire::reply::SystemInfoReply);
        return;
    case rq::GetTaskList:
        // A nonzero code from `tasks-fail` replaces the list with a failure reply.
        if (taskListError_ != 0)
            Send(agent::TaskListFailedMessage(taskListError_), wire::reply::TaskReply);
        else
            Send(agent::TaskListMessage(processes_.Table()), wire::reply::TaskReply);
        return;
    case rq::KillTask: {
        const QString name = processes_.NameOf(word(1));
        const uint32_t error = processes_.Kill(word(0), word(1));
        if (error == 0) {
            Note(QStringLiteral("Ended ") + name);
            // Ending the foreground program returns the screen to the home view.
            if (content_.foregroundProcess == word(1)) {
                content_.foreground.clear();
                content_.foregroundProcess = 0;
            }
            Send(agent::TaskResultMessage(wire::task::KillDone, word(1)), wire::reply::TaskReply);
        } else {
            emit report(QStringLiteral("kill refused %1").arg(error));
            Send(agent::TaskResultMessage(wire::task::KillFailed, word(1), error), wire::reply::TaskReply);
        }
        return;
    }
    case rq::ActivateTask: {
        // An empty caption means the activation failed; the foreground is then left as it was and
        // the failure is reported.
        const QString caption = processes_.Activate(word(0), word(1));
        if (!caption.isEmpty()) {
            Note(QStringLiteral("Switched to ") + caption);
            // The shell's own window is the home screen.
            content_.foreground = processes_.NameOf(word(1)) == u"shell32.exe" ? QString() : caption;
            content_.foregroundProcess = word(1);
        }
        Send(agent::TaskResultMessage(caption.isEmpty() ? wire::task::ActivateFailed : wire::task::ActivateDone,
                                      word(1)),
             wire::reply::TaskReply);
        return;
    }
    case rq::SendSms: {
        // The text after the first word has the form NUMBER$TEXT. The number is what comes before
        // the first '$', and the message is everything after it.
        const QString job = text(payload.mid(4));
        const QString number = job.section(u'$', 0, 0);
        Note(QStringLiteral("SMS to ") + number);
        emit report(QStringLiteral("sms %1 %2 %3").arg(word(0)).arg(number, job.section(u'$', 1)));
        // The codes go in turn to the requests that follow; the last one stays.
        const int32_t result = smsResults_.front();
        if (smsResults_.size() > 1)
            smsResults_.erase(smsResults_.begin());
        if (result == kNoSmsResult)
            return;
        // The reply goes out through `Send` when the timer fires, so a connection closed in the
        // meantime swallows it.
        QTimer::singleShot(smsResultDelayMs_, this, [this, result] {
            Send(agent::SmsSendResultMessage(result), wire::reply::SmsSendResult);
        });
        return;
    }
    case rq::GetContacts:
        // Only the Listed status sends the list; every other status is sent alone as its code.
        if (contactsStatus_ == wire::contacts::Listed)
            Send(agent::ContactsMessage(contacts_), wire::reply::ContactsReply);
        else
            Send(agent::ContactsStatusMessage(contactsStatus_), wire::reply::ContactsReply);
        return;
    case rq::SoftReset:
        Note(QStringLiteral("Soft reset"));
        return;
    case rq::HardReset:
        Note(QStringLiteral("Hard reset"));
        return;
    case rq::SmsAck:
        Note(QStringLiteral("SMS answered"));
        emit report(QStringLiteral("sms-ack %1 %2 %3").arg(word(0)).arg(word(1)).arg(word(2)));
        return;
    case rq::SetClipboardText:
        content_.clipboard = text(payload);
        return;
    case rq::Disconnect:
        CloseData();
        emit report(QStringLiteral("data closed"));
        return;
    // Like Disconnect, but it also emits `finished`.
    case rq::DisconnectAndExit:
        CloseData();
        emit report(QStringLiteral("data closed"));
        emit finished();
        return;
    case rq::StartDeviceCamera:
        Note(QStringLiteral("Camera started"));
        return;
    default:
        // Unknown requests get no reply, and the connection stays up.
        emit report(QStringLiteral("error unknown request %1").arg(type));
        return;
    }
}

void DeviceAgent::Note(const QString& text)
{
    content_.note = text;
}

// Digits, uppercase letters and space appear as themselves; any other code is bracketed, so 13
// becomes "[13]".
QString DeviceAgent::KeyText(uint32_t virtualKey)
{
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z') ||
        virtualKey == ' ')
        return QString(QChar(static_cast<char16_t>(virtualKey)));
    return QStringLiteral("[%1]").arg(virtualKey);
}

// Only the area that changed since the last render is encoded, and an unchanged screen sends
// nothing.
void DeviceAgent::SendFrame()
{
    if (!data_ || !streaming_ || silent_)
        return;
    // A PC that does not read gets no more frames until it catches up; the changes wait in the
    // next render.
    if (data_->bytesToWrite() > kMaxUnsentBytes)
        return;
    content_.now = QDateTime::currentDateTime();
    const QRect changed = screen_.Render(content_);
    if (changed.isEmpty())
        return;
    std::span<const uint8_t> jpeg = screen_.Encode(changed, quality_);
    // Tries again at `quality_`, then at every step 20 lower while above 10: for 75 that is 75,
    // 55, 35 and 15. A frame still too large after that is not sent.
    for (int q = quality_; jpeg.size() > wire::kMaxJpegSize && q > 10; q -= 20)
        jpeg = screen_.Encode(changed, q);
    if (jpeg.empty() || jpeg.size() > wire::kMaxJpegSize)
        return;
    Send(agent::ScreenFrameMessage(FrameHeader(changed), jpeg), wire::reply::ScreenFrame);
}

// The frame's y is counted from the bottom of the screen. On a screen 320 high, an area whose
// bottom row is 99 gets y = 320 − 1 − 99 = 220.
wire::ScreenFrameHeader DeviceAgent::FrameHeader(const QRect& area) const
{
    wire::ScreenFrameHeader header{};
    header.x = static_cast<uint32_t>(area.left());
    header.y = static_cast<uint32_t>(screen_.Height() - 1 - area.bottom());
    header.orientation = screen_.Orientation();
    header.width = static_cast<int16_t>(screen_.Width());
    header.height = static_cast<int16_t>(screen_.Height());
    return header;
}

// Writes the first half of a whole-screen frame directly to the socket. With `close` the
// connection then drops. Otherwise `stalled_` makes `Send` drop everything afterwards, so the PC
// waits for the rest of the frame until the next data connection.
void DeviceAgent::CutMessage(bool close)
{
    if (!data_ || !streaming_ || stalled_) {
        emit report(QStringLiteral("error no connection to cut"));
        return;
    }
    screen_.SetOrientation(screen_.Orientation());  // a whole screen: a message of some size
    content_.now = QDateTime::currentDateTime();
    const QRect all = screen_.Render(content_);
    const QByteArray message = agent::ScreenFrameMessage(FrameHeader(all), screen_.Encode(all, quality_));
    // For a 5001-byte message this writes 2500 bytes.
    data_->write(message.left(message.size() / 2));
    emit report(close ? QStringLiteral("cut close") : QStringLiteral("cut stall"));
    if (close)
        CloseData();
    else
        stalled_ = true;
}

// Picks a random rectangle that lies within the screen. On a screen 240 wide, the width is drawn
// from 8–79 and the x position from 0 up to 240 − width − 1.
void DeviceAgent::Scribble()
{
    if (!data_ || !streaming_)
        return;
    QRandomGenerator& random = *QRandomGenerator::global();
    const int w = random.bounded(8, std::max(9, screen_.Width() / 3));
    const int h = random.bounded(8, std::max(9, screen_.Height() / 3));
    content_.blot = QRect(random.bounded(std::max(1, screen_.Width() - w)),
                          random.bounded(std::max(1, screen_.Height() - h)), w, h);
    // Setting the top byte makes the random colour fully opaque.
    content_.blotColour = QColor::fromRgb(random.generate() | 0xFF000000u);
    SendFrame();
}

// A second stream is refused while one is running. The frame timer stops so that only stream
// frames go out; a failed encode restarts it.
void DeviceAgent::StartStream(int count, int side)
{
    if (!data_ || !streaming_ || count <= 0 || streamLeft_ > 0) {
        emit report(QStringLiteral("error no stream"));
        return;
    }
    frameTimer_.stop();
    // A few different whole screens or regions, encoded before the stream starts, so that the
    // stream runs as fast as the PC takes it rather than as fast as this side encodes.
    constexpr int kDistinctFrames = 8;
    streamFrames_.clear();
    const QRect whole(0, 0, screen_.Width(), screen_.Height());
    for (int i = 0; i < kDistinctFrames; ++i) {
        content_.note = QStringLiteral("Stream frame %1").arg(i + 1);
        content_.now = QDateTime::currentDateTime().addSecs(i);
        screen_.Render(content_);
        QRect area = whole;
        if (side > 0) {
            const QSize size(std::min(side, whole.width()), std::min(side, whole.height()));
            // The region moves by fixed steps so the eight frames differ. With side 100 on a
            // screen 240 wide, x = (i × 131) % 141, so i = 2 gives 121, and 140 is the largest x
            // that keeps the region on the screen.
            area = QRect(QPoint((i * 131) % (whole.width() - size.width() + 1),
                               (i * 197) % (whole.height() - size.height() + 1)),
                         size);
        }
        const std::span<const uint8_t> jpeg = screen_.Encode(area, quality_);
        if (jpeg.empty() || jpeg.size() > wire::kMaxJpegSize) {
            emit report(QStringLiteral("error no stream"));
            frameTimer_.start();
            return;
        }
        streamFrames_.push_back(agent::ScreenFrameMessage(FrameHeader(area), jpeg));
    }
    streamCount_ = count;
    streamLeft_ = count;
    streamClock_.start();
    StreamNext();
}

// Sends only when nothing is left unwritten, so there is at most one frame in the socket at a
// time. Frames are taken by `streamLeft_` modulo eight: a count of 10 sends indices 1, 0, 7, 6, …
// down to 0.
void DeviceAgent::StreamNext()
{
    if (streamLeft_ == 0 || !data_ || data_->bytesToWrite() > 0)
        return;
    --streamLeft_;
    Send(streamFrames_[static_cast<std::size_t>(streamLeft_) % streamFrames_.size()],
         wire::reply::ScreenFrame);
    if (streamLeft_ > 0)
        return;
    emit report(QStringLiteral("streamed %1 in %2 ms").arg(streamCount_).arg(streamClock_.elapsed()));
    // The regular screen takes over with a whole frame, whichever one the PC shows now.
    screen_.SetOrientation(screen_.Orientation());
    frameTimer_.start();
}

// While charging, the level rises by 1 each tick and charging stops at 100. Otherwise it falls by
// 1 every third tick, for example from 13 to 12, where charging begins.
void DeviceAgent::BatteryTick()
{
    ++batteryTicks_;
    if (charging_) {
        battery_ = std::min(battery_ + 1, 100u);
        charging_ = battery_ < 100;
    } else if (batteryTicks_ % 3 == 0) {
        battery_ = battery_ > 0 ? battery_ - 1 : 0;
        charging_ = battery_ <= kBatteryLow;
    }
}

wire::SystemInfoReply DeviceAgent::SystemInfo() const
{
    wire::SystemInfoReply s{};
    s.screenWidth = static_cast<uint32_t>(screen_.Width());
    s.screenHeight = static_cast<uint32_t>(screen_.Height());
    s.colourDepth = 16;
    s.storageTotal = 96u << 20;
    s.storageAvailable = 41u << 20;
    s.osMajor = static_cast<uint32_t>(options_.info.osMajor);
    s.osMinor = static_cast<uint32_t>(options_.info.osMinor);
    s.osBuild = 15341;
    s.pageSize = 4096;
    s.lowestAppAddress = 0x00010000;
    s.highestAppAddress = 0x7FFFFFFF;
    s.processors = 1;
    s.processorType = 2577;
    s.physicalTotal = 128u << 20;
    // The `min` keeps the subtraction from going below zero when the processes claim more than the
    // physical total.
    s.physicalAvailable = s.physicalTotal - std::min(s.physicalTotal, processes_.MemoryInUse());
    s.virtualTotal = 32u << 20;
    s.virtualAvailable = 29u << 20;
    s.mainBattery = battery_;
    s.backupBattery = 255;
    return s;
}

// The command list for `Control`; each entry names the command's arguments and effect.
QString DeviceAgent::HelpText()
{
    return QStringLiteral(
        "status                      report the connection and transfer settings\n"
        "sms-arrive NUMBER TEXT      an SMS arrives (its ReceiveTime is reported: sms-arrived LOW HIGH)\n"
        "agent-close                 the agent ends the connection\n"
        "data-close                  the data connection drops (no AgentClose)\n"
        "rotate CODE                 turn the display (0, 1, 2, 4)\n"
        "silence on|off              stop or resume frames and keep-alives\n"
        "keepalive [COUNT]            send one KeepAlive (or COUNT back to back) now\n"
        "unknown-burst COUNT         send COUNT messages of types the PC does not know\n"
        "cut close|stall             half a whole-screen frame, then the connection drops (close)\n"
        "                            or sends nothing more (stall)\n"
        "close-after-info on|off     each data connection drops right after its DeviceInfo\n"
        "scribble MS                 a random block of the screen changes every MS ms (0: never)\n"
        "raw HEX                     send these bytes on the data connection\n"
        "sms-result CODE|none[,...] [MS]\n"
        "                            results of the following SMS requests in turn, the last one\n"
        "                            for all after it, each after MS ms (none: no answer)\n"
        "contacts COUNT|none|error S the following contact lists\n"
        "tasks-fail CODE             the following task lists fail with CODE (0: they work)\n"
        "answers on|off              answer queries (system information, tasks, contacts) or let\n"
        "                            them go unanswered\n"
        "connect-back on|off         after an accepted password, connect back to the PC or not\n"
        "meet-drop on|off            drop connection attempts to the meet port (a switched-off device)\n"
        "tasks                       report the device's processes (name:process id)\n"
        "task-churn MS               a program starts or closes every MS ms (0: never)\n"
        "task-start NAME [CAPTION]   a program of that name starts\n"
        "stream COUNT [SIDE]         send COUNT whole screens (or SIDE x SIDE regions) back to back,\n"
        "                            as fast as the PC reads\n"
        "quit                        exit\n");
}

void DeviceAgent::Control(const QString& line)
{
    // The first word is the command and the second its argument. Commands that reach the end
    // report "ok"; those that return early report for themselves or not at all.
    const QStringList words = line.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    const QString command = words.front();
    const QString arg = words.size() > 1 ? words[1] : QString();
    if (command == u"status") {
        emit report(
            QStringLiteral("status connected=%1 type=%2 quality=%3 interval=%4 orientation=%5 size=%6x%7")
                .arg(streaming_ ? 1 : 0)
                .arg(imageType_)
                .arg(quality_)
                .arg(frameTimer_.interval())
                .arg(screen_.Orientation())
                .arg(screen_.Width())
                .arg(screen_.Height()));
    } else if (command == u"sms-arrive" && words.size() >= 3) {
        const qint64 ms = QDateTime::currentMSecsSinceEpoch();
        // The current time in milliseconds is split into its low and high 32 bits, which the
        // report prints in the same order.
        const uint32_t time[2] = {static_cast<uint32_t>(ms), static_cast<uint32_t>(ms >> 32)};
        Send(agent::SmsArrivedMessage(0, time, arg, words.mid(2).join(u' ')), wire::reply::SmsArrived);
        emit report(QStringLiteral("sms-arrived %1 %2").arg(time[0]).arg(time[1]));
    } else if (command == u"agent-close") {
        // AgentClose is sent before the connection closes, so it is the last message the PC
        // receives.
        Send(agent::BareMessage(wire::reply::AgentClose), wire::reply::AgentClose);
        CloseData();
    } else if (command == u"data-close") {
        CloseData();
    } else if (command == u"rotate") {
        screen_.SetOrientation(arg.toInt());
        SendFrame();
    } else if (command == u"silence") {
        silent_ = arg == u"on";
    } else if (command == u"keepalive") {
        // A missing count means one message. A count that is not a number reads as 0 and sends
        // none, and counts above 100000 are capped.
        for (int i = std::clamp(arg.isEmpty() ? 1 : arg.toInt(), 0, kMaxBurst); i > 0; --i)
            Send(agent::BareMessage(wire::reply::KeepAlive), wire::reply::KeepAlive);
    } else if (command == u"unknown-burst") {
        for (int i = std::clamp(arg.toInt(), 0, kMaxBurst); i > 0; --i)
            Send(agent::BareMessage(kUnknownReplyType + static_cast<uint32_t>(i)), kUnknownReplyType);
    } else if (command == u"cut") {
        CutMessage(arg == u"close");
        return;
    } else if (command == u"close-after-info") {
        closeAfterInfo_ = arg == u"on";
    } else if (command == u"scribble") {
        // The timer stops and the blot clears before any new period starts, so `scribble 0` leaves
        // the screen unmarked.
        scribbleTimer_.stop();
        content_.blot = QRect();
        if (arg.toInt() > 0)
            scribbleTimer_.start(arg.toInt());
    } else if (command == u"raw") {
        // The hex words are joined, so "raw 01 02 0a" sends three bytes. The write bypasses
        // `Send`, so it works even before the stream starts or while stalled.
        if (data_)
            data_->write(QByteArray::fromHex(words.mid(1).join(QString()).toLatin1()));
    } else if (command == u"sms-result") {
        smsResults_.clear();
        for (const QString& code : arg.split(u','))
            smsResults_.push_back(code == u"none" ? kNoSmsResult : code.toInt());
        // Without MS the delay falls back to `kSmsResultDelayMs`; a negative MS is raised to 0.
        smsResultDelayMs_ = words.size() > 2 ? std::max(0, words[2].toInt()) : kSmsResultDelayMs;
    } else if (command == u"contacts") {
        if (arg == u"none") {
            contactsStatus_ = wire::contacts::NoContacts;
        } else if (arg == u"error") {
            // The status after "error" is read as unsigned; a missing or non-numeric value gives
            // 0.
            contactsStatus_ = words.value(2).toUInt();
        } else {
            contactsStatus_ = wire::contacts::Listed;
            contacts_ = MakeContacts(std::max(0, arg.toInt()));
        }
    } else if (command == u"answers") {
        // Any argument other than "off" turns answers on, including a missing one.
        answering_ = arg != u"off";
    } else if (command == u"connect-back") {
        connectBack_ = arg != u"off";
    } else if (command == u"meet-drop") {
        if (!DropMeetAttempts(arg == u"on"))
            return;
    } else if (command == u"tasks-fail") {
        taskListError_ = arg.toUInt();
    } else if (command == u"tasks") {
        emit report(QStringLiteral("tasks ") + processes_.Report());
        return;
    } else if (command == u"task-start" && words.size() >= 2) {
        processes_.Start(arg, words.mid(2).join(u' '), 1);
    } else if (command == u"task-churn") {
        // As with scribble, the timer stops before a positive period restarts it.
        churnTimer_.stop();
        if (arg.toInt() > 0)
            churnTimer_.start(arg.toInt());
    } else if (command == u"stream") {
        StartStream(arg.toInt(), words.value(2).toInt());
        return;
    } else if (command == u"quit") {
        CloseData();
        emit finished();
        return;
    } else {
        emit report(QStringLiteral("error unknown command ") + command);
        return;
    }
    emit report(QStringLiteral("ok ") + command);
}
