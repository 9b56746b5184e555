#include "app/language.h"
#include "app/settings.h"
#include "link/device_state.h"
#include "link/receiver.h"
#include "link/tamro_log.h"
#include "platform/named_event.h"
#include "sim/agent_messages.h"
#include "support/temp_app_folder.h"

#include <QFile>
#include <gtest/gtest.h>

#include <numeric>
#include <utility>

namespace {

// Records everything the receiver tells the UI and the screen, in order.
class Recorder : public ReceiverClient, public ScreenSink {
public:
    QStringList events;

    void ConnectionStarted() override { events << QStringLiteral("started"); }
    void ScreenImageReplaced() override { events << QStringLiteral("replaced"); }
    void ScreenAreaChanged(const QRect&) override { events << QStringLiteral("area"); }
    void ReplyStored(LinkReply reply, uint32_t detail) override
    {
        events << QStringLiteral("reply %1 %2").arg(static_cast<int>(reply)).arg(detail);
    }
    void SmsArrived(const QString& sender, const QString& text, const uint32_t (&time)[2]) override
    {
        events << QStringLiteral("sms %1|%2|%3 %4").arg(sender, text).arg(time[0]).arg(time[1]);
    }
    void DisconnectWanted() override { events << QStringLiteral("disconnect"); }
    void ShowLinkMessage(const QString& text, bool topMost) override
    {
        events << QStringLiteral("message %1%2").arg(text, topMost ? QStringLiteral(" (top)") : QString());
    }
    void Recreate(int width, int height, int rotation) override
    {
        events << QStringLiteral("recreate %1x%2 r%3").arg(width).arg(height).arg(rotation);
    }
    QRect Paste(std::span<const uint8_t> jpeg, uint32_t x, uint32_t y, int rotation) override
    {
        const int sum = std::accumulate(jpeg.begin(), jpeg.end(), 0);
        events << QStringLiteral("paste %1 bytes sum %2 at %3,%4 r%5")
                      .arg(jpeg.size())
                      .arg(sum)
                      .arg(x)
                      .arg(y)
                      .arg(rotation);
        return {};
    }
};

wire::DeviceInfo Device(int width, int height)
{
    wire::DeviceInfo info{};
    info.width = width;
    info.height = height;
    info.osMajor = 5;
    wire::WriteText(info.oem, QStringLiteral("Tamro"));
    return info;
}

QByteArray Frame(uint32_t x, uint32_t y, int width, int height, int orientation, const QByteArray& jpeg)
{
    wire::ScreenFrameHeader header{};
    header.x = x;
    header.y = y;
    header.width = static_cast<int16_t>(width);
    header.height = static_cast<int16_t>(height);
    header.orientation = orientation;
    return agent::ScreenFrameMessage(
        header, {reinterpret_cast<const uint8_t*>(jpeg.constData()), static_cast<std::size_t>(jpeg.size())});
}

wire::ContactRecord Contact(int flag)
{
    wire::ContactRecord c{};
    wire::WriteText(c.name, QStringLiteral("Name %1").arg(flag));
    wire::WriteText(c.phone, QStringLiteral("+41%1").arg(flag));
    c.flag = flag;
    return c;
}

wire::TaskRecord Task(uint32_t processId)
{
    wire::TaskRecord t{};
    t.processId = processId;
    t.threads = 2;
    t.agentRef = processId * 7;
    wire::WriteText(t.name, QStringLiteral("task%1.exe").arg(processId));
    return t;
}

class ReceiverTest : public ::testing::Test {
protected:
    TempAppFolder folder;
    Recorder recorder;
    int64_t now = 0;

    void SetUp() override
    {
        ResetSettings();
        AppSettings.ConnTimeout = 20;
        theTamroLog.SetTickSource([] { return 7u; });
        Fresh();
    }
    void TearDown() override { theTamroLog.SetTickSource({}); }

    // Starts over as for a new process: state, events and log as a new connection finds them.
    void Fresh()
    {
        recorder.events.clear();
        DeviceState.connected = false;
        DeviceState.trafficSeen = false;
        DeviceState.device = {};
        DeviceState.smsResult = 0;
        DeviceState.contacts.clear();
        DeviceState.contactsLoaded = false;
        DeviceState.tasks.clear();
        DeviceState.systemInfo = {};
        OpenNamedEvent(kEventSms)->Set();
        OpenNamedEvent(kEventContact)->Set();
        theTamroLog.Reset();
        QFile::remove(folder.File(QStringLiteral("ErrorLog.txt")));
        now = 0;
    }

    DataReceiver MakeReceiver()
    {
        return DataReceiver(recorder, recorder, [this] { return now; });
    }

    static void Feed(DataReceiver& receiver, const QByteArray& bytes)
    {
        receiver.Feed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }

    // What a run leaves behind, as one comparable text.
    QString Outcome(const DataReceiver& receiver) const
    {
        QStringList out = recorder.events;
        const DeviceStateRecord& s = DeviceState;
        out << QStringLiteral("state %1 errors %2 connected %3")
                   .arg(receiver.State())
                   .arg(receiver.ProtocolErrors())
                   .arg(s.connected.load());
        out << QStringLiteral("device %1x%2 o%3")
                   .arg(s.device.width)
                   .arg(s.device.height)
                   .arg(s.device.orientation);
        out << QStringLiteral("sms %1 event %2").arg(s.smsResult).arg(OpenNamedEvent(kEventSms)->IsSet());
        QStringList contacts;
        for (const auto& c : s.contacts)
            contacts << wire::ReadText(c.phone);
        out << QStringLiteral("contacts %1 loaded %2 event %3")
                   .arg(contacts.join(u','))
                   .arg(s.contactsLoaded)
                   .arg(OpenNamedEvent(kEventContact)->IsSet());
        QStringList tasks;
        for (const auto& t : s.tasks)
            tasks << QString::number(t.processId);
        out << QStringLiteral("tasks %1").arg(tasks.join(u','));
        out << QStringLiteral("sysinfo %1 %2").arg(s.systemInfo.type).arg(s.systemInfo.body.mainBattery);
        QStringList log;
        for (int k = 0; k < CTamroLog::kEntries; ++k) {
            const auto e = theTamroLog.At((theTamroLog.Tail() + k) % CTamroLog::kEntries);
            if (e.commandId != 0)
                log << QStringLiteral("%1:%2:%3").arg(e.direction).arg(e.commandId).arg(e.size);
        }
        out << QStringLiteral("log %1").arg(log.join(u' '));
        return out.join(u'\n');
    }
};

TEST_F(ReceiverTest, SessionGivesTheSameOutcomeHoweverTheBytesAreSplit)
{
    wire::SystemInfoReply info{};
    info.mainBattery = 77;
    const uint32_t receiveTime[2] = {0x01020304, 0x05060708};
    const QByteArray stream =
        agent::DeviceInfoMessage(Device(240, 320)) + Frame(0, 0, 240, 320, 0, "full") +
        Frame(8, 16, 320, 240, 1, QByteArray("\x01\x02\x03", 3)) + Frame(0, 0, 320, 240, 1, QByteArray()) +
        agent::BareMessage(wire::reply::KeepAlive) + agent::SmsSendResultMessage(wire::sms::Sent) +
        agent::ContactsMessage({Contact(1), Contact(2)}) + agent::SystemInfoMessage(info) +
        agent::TaskListMessage({Task(11), Task(12), Task(13)}) +
        agent::TaskResultMessage(wire::task::KillDone, 12) +
        agent::TaskResultMessage(wire::task::KillDone, 99) +
        agent::TaskResultMessage(wire::task::ActivateFailed, 11) + agent::TaskListFailedMessage(5) +
        agent::BareMessage(wire::reply::TaskReply) + wire::ToBytes(uint32_t{42}) +
        agent::SmsArrivedMessage(1, receiveTime, QStringLiteral("123") + QChar(0) + QStringLiteral("xy"),
                                 QStringLiteral("hello")) +
        agent::ContactsStatusMessage(7);

    DataReceiver whole = MakeReceiver();
    Feed(whole, stream);
    const QString expected = Outcome(whole);
    const QStringList events = recorder.events;
    EXPECT_EQ(events.mid(0, 10).join(u'\n').toStdString(),
              "started\nrecreate 240x320 r0\nreplaced\n"
              "paste 4 bytes sum 435 at 0,0 r0\narea\n"
              "recreate 320x240 r0\nreplaced\npaste 3 bytes sum 6 at 8,16 r0\narea\n"
              "paste 0 bytes sum 0 at 0,0 r0");
    EXPECT_EQ(events.mid(11).join(u'\n').toStdString(),
              "reply 0 0\nreply 1 0\nreply 3 12\nreply 3 99\nreply 6 0\nreply 2 5\n"
              "sms 123|hello|16909060 84281096\nmessage Contacts Return Result=7 (top)");
    EXPECT_TRUE(expected.contains("state 1 errors 0 connected 1"));
    EXPECT_TRUE(expected.contains("device 320x240 o1"));
    EXPECT_TRUE(expected.contains("sms 1 event 1"));
    EXPECT_TRUE(expected.contains("contacts +411,+412 loaded 1 event 1"));
    EXPECT_TRUE(expected.contains("tasks 11,13\n"));
    EXPECT_TRUE(expected.contains("sysinfo 6 77"));
    EXPECT_TRUE(expected.contains(
        "log 1:3:4 1:3:3 1:3:0 1:10:0 1:4:4 1:5:4 1:6:80 1:7:4 1:7:4 1:7:4 1:7:4 1:7:4 1:7:4 1:8:4 1:5:4"))
        << expected.toStdString();

    for (qsizetype split = 1; split < stream.size(); ++split) {
        Fresh();
        DataReceiver receiver = MakeReceiver();
        Feed(receiver, stream.left(split));
        Feed(receiver, stream.mid(split));
        ASSERT_EQ(Outcome(receiver).toStdString(), expected.toStdString()) << "split at " << split;
    }
    Fresh();
    DataReceiver byBytes = MakeReceiver();
    for (char c : stream)
        byBytes.Feed(&c, 1);
    EXPECT_EQ(Outcome(byBytes).toStdString(), expected.toStdString());
}

TEST_F(ReceiverTest, LongListsAreClampedAndTheStreamStaysInStep)
{
    std::vector<wire::ContactRecord> contacts;
    for (int i = 1; i <= 10001; ++i)
        contacts.push_back(Contact(i));
    std::vector<wire::TaskRecord> tasks;
    for (uint32_t i = 1; i <= 33; ++i)
        tasks.push_back(Task(i));
    const QByteArray contactsReply = agent::ContactsMessage(contacts);
    ASSERT_EQ(wire::FromBytes<uint32_t>(contactsReply.constData() + 8), 1160116u);
    const QByteArray stream = agent::DeviceInfoMessage(Device(240, 320)) + contactsReply +
                              agent::SmsSendResultMessage(wire::sms::SendFailed) +
                              agent::TaskListMessage(tasks) +
                              agent::SmsSendResultMessage(wire::sms::ServiceUnavailable);
    for (const qsizetype chunk : {qsizetype{4096}, stream.size()}) {
        Fresh();
        DataReceiver receiver = MakeReceiver();
        for (qsizetype at = 0; at < stream.size(); at += chunk)
            Feed(receiver, stream.mid(at, chunk));
        ASSERT_EQ(DeviceState.contacts.size(), 10000u);
        EXPECT_EQ(DeviceState.contacts.front().flag, 2);
        EXPECT_EQ(DeviceState.contacts.back().flag, 10001);
        ASSERT_EQ(DeviceState.tasks.size(), 32u);
        EXPECT_EQ(DeviceState.tasks.back().processId, 32u);
        EXPECT_EQ(DeviceState.smsResult, wire::sms::ServiceUnavailable);
        EXPECT_EQ(receiver.ProtocolErrors(), 0u);
        EXPECT_FALSE(receiver.MessageInProgress());
    }
}

TEST_F(ReceiverTest, NoContactsGivesALoadedEmptyList)
{
    DataReceiver receiver = MakeReceiver();
    DeviceState.contacts.push_back(Contact(1));
    Feed(receiver, agent::DeviceInfoMessage(Device(240, 320)));
    EXPECT_FALSE(OpenNamedEvent(kEventContact)->IsSet());  // reset by the set-up
    EXPECT_FALSE(OpenNamedEvent(kEventSms)->IsSet());
    Feed(receiver, agent::ContactsStatusMessage(wire::contacts::NoContacts));
    EXPECT_TRUE(DeviceState.contactsLoaded);
    EXPECT_TRUE(DeviceState.contacts.empty());
    EXPECT_TRUE(OpenNamedEvent(kEventContact)->IsSet());
}

TEST_F(ReceiverTest, StalledMessageTimesOutAfterConnTimeout)
{
    const QByteArray frame = Frame(0, 0, 240, 320, 0, "abcd");
    DataReceiver receiver = MakeReceiver();
    Feed(receiver, agent::DeviceInfoMessage(Device(240, 320)));
    // A second half that is 19 seconds late still arrives in time.
    Feed(receiver, frame.left(10));
    now += 19000;
    receiver.Poll();
    Feed(receiver, frame.mid(10));
    EXPECT_FALSE(receiver.MessageInProgress());
    EXPECT_FALSE(recorder.events.contains("disconnect"));

    recorder.events.clear();
    Feed(receiver, frame.left(10));
    now += 20000;
    receiver.Poll();
    EXPECT_TRUE(recorder.events.isEmpty());
    now += 5000;
    receiver.Poll();
    EXPECT_EQ(recorder.events.join(u'|'),
              "message Receive packets time out!|message Error in Receive jpg packets|disconnect");
    EXPECT_TRUE(Outcome(receiver).contains("1:87654321:10035 1:10003:888888"));
    EXPECT_TRUE(QFile::exists(folder.File(QStringLiteral("ErrorLog.txt"))));
    // Whatever arrives later is ignored.
    Feed(receiver, frame.mid(10));
    EXPECT_EQ(recorder.events.size(), 3);
}

// A client whose message callback brings in more bytes, as the event loop of a box would.
class FeedingRecorder : public Recorder {
public:
    DataReceiver* receiver = nullptr;
    QByteArray late;

    void ShowLinkMessage(const QString& text, bool topMost) override
    {
        Recorder::ShowLinkMessage(text, topMost);
        if (receiver != nullptr && !late.isEmpty()) {
            const QByteArray bytes = std::exchange(late, {});
            receiver->Feed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
            receiver->Closed();
        }
    }
};

TEST_F(ReceiverTest, TimeOutIsOnePathEvenWhenBytesArriveDuringItsMessage)
{
    const QByteArray frame = Frame(0, 0, 240, 320, 0, "abcd");
    FeedingRecorder client;
    DataReceiver receiver(client, client, [this] { return now; });
    client.receiver = &receiver;
    Feed(receiver, agent::DeviceInfoMessage(Device(240, 320)) + frame.left(10));
    client.late = frame.mid(10) + agent::BareMessage(wire::reply::KeepAlive);
    now += 25000;
    receiver.Poll();
    // The failed read is not undone by the late bytes, and ends as a failed read, not as a
    // protocol error of a message that seemed to have recovered.
    EXPECT_EQ(client.events.join(u'|').toStdString(),
              "started|recreate 240x320 r0|replaced|message Receive packets time out!|"
              "message Error in Receive jpg packets|disconnect");
    EXPECT_EQ(receiver.ProtocolErrors(), 0u);
    EXPECT_TRUE(receiver.Finished());
    EXPECT_FALSE(Outcome(receiver).contains("12345678"));
}

TEST_F(ReceiverTest, ConnectedOnlyOnceDeviceInfoIsComplete)
{
    const QByteArray info = agent::DeviceInfoMessage(Device(240, 320));
    DataReceiver receiver = MakeReceiver();
    Feed(receiver, info.left(100));
    EXPECT_FALSE(DeviceState.connected);
    EXPECT_TRUE(DeviceState.trafficSeen);
    EXPECT_TRUE(recorder.events.isEmpty());
    EXPECT_EQ(receiver.State(), 0);
    Feed(receiver, info.mid(100));
    EXPECT_TRUE(DeviceState.connected);
    EXPECT_EQ(recorder.events.join(u'|').toStdString(), "started|recreate 240x320 r0|replaced");
    EXPECT_EQ(receiver.State(), 1);
}

TEST_F(ReceiverTest, BrokenStreamsEndInOneDumpAndADisconnect)
{
    const uint32_t time[2] = {1, 2};
    wire::ScreenFrameHeader huge{};
    huge.jpegSize = wire::kMaxJpegSize + 1;
    wire::SmsArrivedHead longSms{};
    longSms.dwSizeSmsContent = wire::kMaxSmsFieldSize + 2;
    const struct {
        const char* name;
        QByteArray tail;
    } cases[] = {
        {"type 11", wire::ToBytes(uint32_t{11}) + agent::BareMessage(wire::reply::KeepAlive)},
        {"JPEG too large", wire::ToBytes(wire::reply::ScreenFrame) + wire::ToBytes(huge)},
        {"SMS text too long", wire::ToBytes(wire::reply::SmsArrived) + wire::ToBytes(longSms)},
        {"second error", wire::ToBytes(uint32_t{0}) + wire::ToBytes(uint32_t{0})},
    };
    for (const auto& c : cases) {
        Fresh();
        DataReceiver receiver = MakeReceiver();
        Feed(receiver, agent::DeviceInfoMessage(Device(240, 320)) + c.tail +
                           agent::SmsArrivedMessage(0, time, QStringLiteral("1"), QStringLiteral("x")));
        EXPECT_EQ(receiver.ProtocolErrors(), 1u) << c.name;
        EXPECT_EQ(recorder.events.count("disconnect"), 1) << c.name;
        EXPECT_FALSE(recorder.events.join(u' ').contains("sms")) << c.name;
        EXPECT_TRUE(Outcome(receiver).contains("1:12345678:0")) << c.name;
        EXPECT_TRUE(QFile::exists(folder.File(QStringLiteral("ErrorLog.txt")))) << c.name;
    }

    // The log is dumped once per connection: a later failure before the next set-up writes nothing.
    QFile::remove(folder.File(QStringLiteral("ErrorLog.txt")));
    DataReceiver other = MakeReceiver();
    Feed(other, wire::ToBytes(wire::reply::ScreenFrame));  // not a DeviceInfo yet: the set-up runs later
    other.Closed();
    EXPECT_FALSE(QFile::exists(folder.File(QStringLiteral("ErrorLog.txt"))));
}

// Every screen size the device states is bounded where it enters: a DeviceInfo or a frame header
// beyond what the screen image takes ends the connection with a message and a dump, and is not
// stored.
TEST_F(ReceiverTest, ScreenSizesBeyondTheBoundAreRefused)
{
    folder.Write(QStringLiteral("Language/en.ini"),
                 Utf16(QStringLiteral("[Setting]\r\nLanguage=English\r\n[String]\r\n"
                                      "IDS_MSG_SCREEN_SIZE_REFUSED=Refused %1\r\n")));
    ASSERT_TRUE(theLanguage.LoadLanguages());
    const QByteArray connected = agent::DeviceInfoMessage(Device(240, 320));
    const QString setUp = QStringLiteral("started|recreate 240x320 r0|replaced|");
    const struct {
        const char* name;
        QByteArray stream;
        QString events;
        QString device;
    } cases[] = {
        {"DeviceInfo of 65535 x 65535", agent::DeviceInfoMessage(Device(65535, 65535)),
         "message Refused 65535 × 65535|disconnect", "device 0x0 o0"},
        {"DeviceInfo without width", agent::DeviceInfoMessage(Device(0, 320)),
         "message Refused 0 × 320|disconnect", "device 0x0 o0"},
        {"DeviceInfo one pixel too high", agent::DeviceInfoMessage(Device(240, 4097)),
         "message Refused 240 × 4097|disconnect", "device 0x0 o0"},
        {"DeviceInfo at the bound", agent::DeviceInfoMessage(Device(4096, 4096)),
         "started|recreate 4096x4096 r0|replaced", "device 100x100 o0"},
        {"frame of 32767 x 100", connected + Frame(0, 0, 32767, 100, 0, "z"),
         setUp + "message Refused 32767 × 100|disconnect", "device 240x320 o0"},
        {"frame of negative height", connected + Frame(0, 0, 240, -320, 0, "z"),
         setUp + "message Refused 240 × -320|disconnect", "device 240x320 o0"},
        {"frame at the bound", connected + Frame(0, 0, 4096, 4096, 0, "z"),
         setUp + "recreate 4096x4096 r0|replaced|paste 1 bytes sum 122 at 0,0 r0|area", "device 100x100 o0"},
    };
    for (const auto& c : cases) {
        Fresh();
        DataReceiver receiver = MakeReceiver();
        // Whatever follows a refusal is not read.
        Feed(receiver, c.stream + Frame(0, 0, 100, 100, 0, "y"));
        const bool refused = c.events.endsWith(QLatin1String("disconnect"));
        const QString outcome = Outcome(receiver);
        EXPECT_EQ(recorder.events.join(u'|').toStdString(),
                  (refused ? c.events
                           : c.events + "|recreate 100x100 r0|replaced|paste 1 bytes sum 121 at 0,0 r0|area")
                      .toStdString())
            << c.name;
        EXPECT_TRUE(outcome.contains(c.device)) << c.name << "\n" << outcome.toStdString();
        EXPECT_EQ(outcome.contains(QLatin1String("1:10004:")), refused) << c.name;
        EXPECT_EQ(QFile::exists(folder.File(QStringLiteral("ErrorLog.txt"))), refused) << c.name;
    }
}

TEST_F(ReceiverTest, ClosedConnectionEndsAMessageInProgress)
{
    DataReceiver receiver = MakeReceiver();
    Feed(receiver, agent::DeviceInfoMessage(Device(240, 320)));
    receiver.Closed();
    EXPECT_FALSE(recorder.events.contains("disconnect"));  // between messages nothing is lost

    Feed(receiver, agent::ContactsMessage({Contact(1), Contact(2)}).left(20));
    receiver.Closed();
    EXPECT_TRUE(recorder.events.contains("disconnect"));
    EXPECT_FALSE(DeviceState.contactsLoaded);
}

TEST_F(ReceiverTest, AgentCloseDisconnectsAndRotationReachesThePaste)
{
    AppSettings.Rotation = 2;
    DataReceiver receiver = MakeReceiver();
    Feed(receiver, agent::DeviceInfoMessage(Device(240, 320)) + Frame(1, 2, 240, 320, 0, "z") +
                       agent::BareMessage(wire::reply::AgentClose) +
                       agent::BareMessage(wire::reply::KeepAlive));
    EXPECT_EQ(recorder.events.join(u'|'),
              "started|recreate 240x320 r2|replaced|paste 1 bytes sum 122 at 1,2 r2|area|disconnect");
    EXPECT_TRUE(Outcome(receiver).contains("log 1:3:1 1:9:0\n") ||
                Outcome(receiver).endsWith("log 1:3:1 1:9:0"));
}

}  // namespace

TEST_F(ReceiverTest, TaskSizesThatLie)
{
    const auto records = [](std::initializer_list<uint32_t> ids) {
        QByteArray bytes;
        for (uint32_t id : ids)
            bytes += wire::ToBytes(Task(id));
        return bytes;
    };
    const auto taskList = [](uint32_t size, const QByteArray& body) {
        return agent::BareMessage(wire::reply::TaskReply) + wire::ToBytes(wire::task::TaskList) +
               wire::ToBytes(size) + body;
    };
    DataReceiver receiver = MakeReceiver();
    Feed(receiver, agent::DeviceInfoMessage(Device(240, 320)));

    // A size that is no multiple of a record: the whole records, the rest read and dropped.
    Feed(receiver, taskList(2 * 268 + 100, records({1, 2}) + QByteArray(100, 'x')) +
                       agent::SmsSendResultMessage(wire::sms::SendFailed));
    EXPECT_TRUE(Outcome(receiver).contains("tasks 1,2\n"));
    EXPECT_EQ(DeviceState.smsResult, wire::sms::SendFailed);
    // A size of 0: an empty table.
    Feed(receiver, taskList(0, {}));
    EXPECT_TRUE(DeviceState.tasks.empty());
    EXPECT_EQ(recorder.events.count(QStringLiteral("reply 1 0")), 2);

    // A size of nearly 4 GB: 32 records kept, the rest dropped as it comes, never held.
    QByteArray many;
    for (uint32_t i = 0; i < 40; ++i)
        many += wire::ToBytes(Task(100 + i));
    Feed(receiver, taskList(0xfffffff0u, many));
    EXPECT_EQ(DeviceState.tasks.size(), 32u);
    EXPECT_EQ(DeviceState.tasks.back().processId, 131u);
    EXPECT_TRUE(receiver.MessageInProgress());
    EXPECT_EQ(recorder.events.count(QStringLiteral("reply 1 0")), 2);  // not announced before its end
    EXPECT_EQ(receiver.ProtocolErrors(), 0u);
}
