// The USB (ActiveSync) connect and the agent installation against the simulated device's bridge,
// with the frame replaced by a recorder: the cases of the agent's version, shortcut and platform,
// the attempt on a worker and its cancel, the agent address walk, and the package choice.

#include "app/language.h"
#include "link/active_sync.h"
#include "link/active_sync_attempt.h"
#include "link/bridge_client.h"
#include "sim/agent_install.h"
#include "sim/device_bridge.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <atomic>
#include <iostream>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

namespace {

QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "active_sync_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

QString Text(const char* key)
{
    return theLanguage.GetString(QLatin1String(key));
}

// Everything the flow shows, one line each: "box TEXT", "app-box TEXT", "ask TEXT",
// "disconnect", "start-screen", "cab PATH"; status lines and progress in their own lists.
class RecordingUi : public ActiveSyncUi {
public:
    void StatusLine(int line, const QString& text) override { status << QStringLiteral("%1 %2").arg(line).arg(text); }
    void Progress(int percent) override { progress.push_back(percent); }
    void Message(const QString& text, bool frameOwned) override
    {
        events << (frameOwned ? QStringLiteral("box ") : QStringLiteral("app-box ")) + text;
    }
    bool Ask(const QString& text) override
    {
        events << QStringLiteral("ask ") + text;
        return answer;
    }
    void ExpectAgent(const QHostAddress& device) override { expectedAgent = device; }
    void Disconnect() override { events << QStringLiteral("disconnect"); }
    void DrawStartScreen() override { events << QStringLiteral("start-screen"); }
    CabRun RunCabTransfer(const QString& cabinet, const QString& title, const QString& question) override
    {
        events << QStringLiteral("cab ") + cabinet;
        EXPECT_EQ(title, Text("IDS_TRANSCAB_PROGRESS_TITLE"));
        EXPECT_EQ(question, Text("IDS_TRANSCAB_WHETHERCANCEL"));
        return cabRun;
    }

    bool answer = false;
    CabRun cabRun = CabRun::Installed;
    QHostAddress expectedAgent;
    QStringList events;
    QStringList status;
    std::vector<int> progress;
};

class ActiveSyncTest : public ::testing::Test {
protected:
    void Start(const BridgeIdentity& identity)
    {
        App();
        if (theLanguage.GetString(QStringLiteral("IDS_CONNECTMSG_WAITING")).isEmpty()) {
            theLanguage.LoadLanguages();
        }
        bridge_ = std::make_unique<DeviceBridge>(dir_.path() + "/device", "\\My Documents\\My Pictures", identity);
        ASSERT_TRUE(bridge_->Listen(QHostAddress::LocalHost, 0));
        QObject::connect(bridge_.get(), &DeviceBridge::report, [this](const QString& line) { reports_ << line; });
        const quint16 port = bridge_->Port();
        setup_.remoteApi = [port] { return std::make_unique<BridgeClient>(QHostAddress::LocalHost, port, 5000); };
        setup_.adapters = [] { return std::vector<AdapterDescription>{}; };
        setup_.packageFolder = "/pc/DevFile/";
    }

    // Runs the flow on a thread of its own while this thread serves the bridge.
    template <typename Flow>
    bool Run(Flow flow)
    {
        std::atomic<bool> done{false};
        bool result = false;
        std::thread thread([&] {
            result = flow();
            done = true;
        });
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        thread.join();
        QCoreApplication::processEvents();
        return result;
    }
    bool Connect()
    {
        return Run([this] { return ActiveSyncConnect(setup_, ui_); });
    }

    // Serves the bridge and the UI queue until `done` holds; false when it does not within 20 s.
    template <typename Condition>
    static bool Serve(Condition done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > 20000) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    void Put(const QString& devicePath, const QByteArray& data)
    {
        QString host;
        ASSERT_EQ(bridge_->Files().Resolve(devicePath, host), 0u);
        QDir().mkpath(QFileInfo(host).path());
        QFile file(host);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    QTemporaryDir dir_;
    std::unique_ptr<DeviceBridge> bridge_;
    ActiveSyncSetup setup_;
    RecordingUi ui_;
    QStringList reports_;
};

TEST_F(ActiveSyncTest, StartedAgentWalksTheStatusLines)
{
    Start({});
    ASSERT_TRUE(PreinstallAgent(*bridge_, AgentState::Installed));
    EXPECT_TRUE(Connect());
    EXPECT_TRUE(ui_.events.isEmpty()) << ui_.events.join('|').toStdString();
    EXPECT_EQ(ui_.status, QStringList({"0 " + Text("IDS_CONNECTMSG_WAITING"),
                                       "1 " + Text("IDS_CONNECTMSG_ACTIVESYNC_CONNECTING"),
                                       "2 " + Text("IDS_CONNECTMSG_ACTIVESYNC_SUCCESS"),
                                       "3 " + Text("IDS_CONNECTMSG_RUN_AGENT_SUCCESS")}));
    EXPECT_EQ(ui_.progress, (std::vector<int>{0, 10, 30, 20, 50, 90}));
    EXPECT_TRUE(reports_.contains("process-start \\Program Files\\Orvanta\\OvEntry.exe PPP_PEER"));
    // Only the device at the other end of the remote API may bring the agent's data connection.
    EXPECT_EQ(ui_.expectedAgent, QHostAddress(QHostAddress::LocalHost));
}

// The agent's version, its shortcut and the device's platform decide what happens.
struct AgentCase {
    const char* name;
    const char* platform;
    int verMax;  // -1: no version values
    int verMin;
    const char* shortcutFolder;  // nullptr: no shortcut
    const char* shortcutTarget;
    const char* started;  // program started, or nullptr
    const char* question;  // question asked, or nullptr
    friend void PrintTo(const AgentCase& c, std::ostream* os) { *os << c.name; }
};

class AgentCaseTest : public ActiveSyncTest, public ::testing::WithParamInterface<AgentCase> {};

TEST_P(AgentCaseTest, Outcome)
{
    const AgentCase& c = GetParam();
    BridgeIdentity identity;
    identity.platform = c.platform;
    Start(identity);
    if (c.verMax >= 0) {
        bridge_->Registry().SetDword(kHkeyLocalMachine, kAgentKey, "VerMax", uint32_t(c.verMax));
        bridge_->Registry().SetDword(kHkeyLocalMachine, kAgentKey, "VerMin", uint32_t(c.verMin));
    }
    if (c.shortcutFolder) {
        Put(QString(c.shortcutFolder) + "\\Orvanta.lnk", ShortcutFile(c.shortcutTarget));
    }
    if (c.started) {
        Put(c.started, "program");
    }
    EXPECT_EQ(Connect(), c.started != nullptr);
    if (c.started) {
        EXPECT_TRUE(reports_.contains(QStringLiteral("process-start %1 PPP_PEER").arg(c.started)))
            << reports_.join('|').toStdString();
        EXPECT_TRUE(ui_.events.isEmpty()) << ui_.events.join('|').toStdString();
    } else {
        // The user says no: nothing is installed.
        EXPECT_EQ(ui_.events, QStringList({"disconnect", "start-screen", "ask " + Text(c.question)}));
    }
}

const char* const kPrograms = "\\Windows\\Start Menu\\Programs";
const char* const kStartup = "\\Windows\\StartUp";
const char* const kAgent = "\\Program Files\\Orvanta\\OvEntry.exe";

INSTANTIATE_TEST_SUITE_P(
    Cases, AgentCaseTest,
    ::testing::Values(
        AgentCase{"Version169OfferedTheUpdate", "PocketPC", 1, 69, kPrograms, "\\Program Files\\Orvanta\\OvEntry.exe",
                  nullptr, "IDS_INSTALLAGENT_MSG_RUNAGENT_UPDATE"},
        AgentCase{"Version170Started", "PocketPC", 1, 70, kPrograms, "\\Program Files\\Orvanta\\OvEntry.exe", kAgent,
                  nullptr},
        // Only the low word of VerMax counts: 0x10001 is 1.
        AgentCase{"HighWordOfVerMaxIgnored", "PocketPC", 0x10001, 69, kPrograms,
                  "\\Program Files\\Orvanta\\OvEntry.exe", nullptr, "IDS_INSTALLAGENT_MSG_RUNAGENT_UPDATE"},
        AgentCase{"NoVersionValuesStarted", "PocketPC", -1, 0, kPrograms, "\\Program Files\\Orvanta\\OvEntry.exe",
                  kAgent, nullptr},
        AgentCase{"QuotedTargetInFolderWithBlanks", "PocketPC", 1, 70, kPrograms,
                  "\"\\Program Files\\My Tools\\Orvanta Start.exe\"", "\\Program Files\\My Tools\\OvEntry.exe",
                  nullptr},
        AgentCase{"NoShortcutOfferedTheInstall", "PocketPC", 1, 70, nullptr, "", nullptr,
                  "IDS_INSTALLAGENT_MSG_RUNAGENT_FAIL"},
        AgentCase{"MixedCasePlatformIsAPocketPc", "pocketPc", -1, 0, kPrograms, kAgent, kAgent, nullptr},
        AgentCase{"SmartphoneLooksInTheStartupFolder", "SmartPhone", -1, 0, kStartup, kAgent, kAgent, nullptr},
        // A shortcut in the programs folder is not where a Smartphone's agent is looked for.
        AgentCase{"SmartphoneIgnoresTheProgramsFolder", "Smartphone", -1, 0, kPrograms, kAgent, nullptr,
                  "IDS_INSTALLAGENT_MSG_RUNAGENT_FAIL"},
        // Neither name: the programs folder is there, so it is a Pocket PC.
        AgentCase{"OtherPlatformProbedAsPocketPc", "WindowsCE", -1, 0, kPrograms, kAgent, kAgent, nullptr}),
    [](const ::testing::TestParamInfo<AgentCase>& param) { return std::string(param.param.name); });

TEST_F(ActiveSyncTest, NoDeviceShowsTheFailure)
{
    Start({});
    setup_.remoteApi = [] { return std::make_unique<BridgeClient>(QHostAddress::LocalHost, 1, 1000); };
    EXPECT_FALSE(Connect());
    EXPECT_EQ(ui_.events, QStringList({"box " + Text("IDS_CONNECTMSG_ACTIVESYNC_FAIL"), "start-screen"}));
    EXPECT_EQ(ui_.status.size(), 2);
}

TEST_F(ActiveSyncTest, AgentThatDoesNotStart)
{
    Start({});
    ASSERT_TRUE(PreinstallAgent(*bridge_, AgentState::Broken));
    EXPECT_FALSE(Connect());
    // Once the box is closed the start screen is idle again.
    EXPECT_EQ(ui_.events,
              QStringList({"box Run Agent in device fail:\\Program Files\\Orvanta\\OvEntry.exe", "start-screen"}));
}

// Yes to the question installs the package for the device and says so.
TEST_F(ActiveSyncTest, InstallOnYes)
{
    BridgeIdentity identity;
    identity.osMajor = 5;
    identity.osMinor = 1;
    Start(identity);
    ui_.answer = true;
    EXPECT_FALSE(Connect());
    EXPECT_EQ(ui_.events, QStringList({"disconnect", "start-screen", "ask " + Text("IDS_INSTALLAGENT_MSG_RUNAGENT_FAIL"),
                                       "cab /pc/DevFile/OV_WM5_PPC.ARM.CAB", "box " + Text("IDS_INSTALLAGENT_MSG_SUCCESS")}));
}

TEST_F(ActiveSyncTest, InstallCancelledOrRefused)
{
    struct Case {
        uint32_t osMajor;
        uint16_t processor;
        const char* platform;
        CabRun run;
        QStringList events;
    };
    const Case cases[] = {
        {5, 5, "PocketPC", CabRun::Cancelled,
         {"cab /pc/DevFile/OV_WM5_PPC.ARM.CAB", "app-box " + Text("IDS_TRANSCAB_CANCEL")}},
        {5, 5, "PocketPC", CabRun::Failed, {"cab /pc/DevFile/OV_WM5_PPC.ARM.CAB"}},
        {4, 5, "Smartphone", CabRun::Installed, {"box Sorry, we do not support smartphone 2003"}},
        {5, 0, "PocketPC", CabRun::Installed, {"box Sorry,we do not support device cpu type:0"}},
    };
    for (const Case& c : cases) {
        BridgeIdentity identity;
        identity.osMajor = c.osMajor;
        identity.processorArchitecture = c.processor;
        identity.platform = c.platform;
        Start(identity);
        ui_ = RecordingUi();
        ui_.cabRun = c.run;
        EXPECT_FALSE(Run([this, &c] { return InstallAgent(setup_, ui_, QString(c.platform) == "Smartphone"); }));
        EXPECT_EQ(ui_.events, c.events) << c.platform << ' ' << int(c.run);
    }
}

// On a worker the flow's calls reach this thread in their order, the answer to the question goes
// back to the flow, and `finished` hears the outcome.
TEST_F(ActiveSyncTest, AttemptOnAWorkerCarriesTheFlowHere)
{
    BridgeIdentity identity;
    identity.osMajor = 5;
    identity.osMinor = 1;
    Start(identity);
    ui_.answer = true;
    QObject context;
    QThreadPool pool;
    std::optional<bool> finished;
    ActiveSyncAttempt attempt(pool, setup_, ui_, &context, [&finished](bool started) { finished = started; });
    const QStringList expected = {"disconnect", "start-screen", "ask " + Text("IDS_INSTALLAGENT_MSG_RUNAGENT_FAIL"),
                                  "cab /pc/DevFile/OV_WM5_PPC.ARM.CAB", "box " + Text("IDS_INSTALLAGENT_MSG_SUCCESS")};
    ASSERT_TRUE(Serve([&] { return finished && ui_.events.size() >= expected.size(); }));
    EXPECT_FALSE(*finished);
    EXPECT_EQ(ui_.events, expected);
    EXPECT_EQ(ui_.status.size(), 3);
}

// Cancel while a call waits on a slow device: the worker gives the call up and ends, and nothing
// more of the attempt arrives here.
TEST_F(ActiveSyncTest, CancelledAttemptStopsItsWorker)
{
    Start({});
    ASSERT_TRUE(PreinstallAgent(*bridge_, AgentState::Installed));
    ASSERT_TRUE(bridge_->Control("bridge-pace 9000"));
    QObject context;
    QThreadPool pool;
    bool finished = false;
    ActiveSyncAttempt attempt(pool, setup_, ui_, &context, [&finished](bool) { finished = true; });
    // Status line 2: the remote API is up, the next call waits on the device.
    ASSERT_TRUE(Serve([this] { return ui_.status.size() == 3; }));
    QElapsedTimer clock;
    clock.start();
    attempt.Cancel();
    ASSERT_TRUE(pool.waitForDone(30000));
    std::cout << "worker ended " << clock.elapsed() << " ms after Cancel\n";
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_FALSE(finished);
    EXPECT_EQ(ui_.status.size(), 3);
    EXPECT_TRUE(ui_.events.isEmpty()) << ui_.events.join('|').toStdString();
    EXPECT_FALSE(reports_.join('|').contains("process-start"));
}

TEST(AgentPackage, ByProcessorSystemAndPlatform)
{
    struct Case {
        uint16_t processor;
        uint32_t osMajor;
        bool smartphone;
        const char* package;
        const char* refusal;
    };
    const Case cases[] = {
        {5, 5, false, "OV_WM5_PPC.ARM.CAB", ""},  // Pocket PC 5.1
        {5, 6, true, "OV_WM5_SP.ARM.CAB", ""},
        {5, 4, false, "OV_2003_PPC.ARM.CAB", ""},
        {5, 4, true, "", "Sorry, we do not support smartphone 2003"},  // Smartphone 4.21
        {0, 5, false, "", "Sorry,we do not support device cpu type:0"},  // x86 emulator image
    };
    for (const Case& c : cases) {
        QString refusal;
        EXPECT_EQ(AgentPackage(c.processor, c.osMajor, c.smartphone, refusal), QString(c.package));
        EXPECT_EQ(refusal, QString(c.refusal));
    }
}

TEST(AgentProgramPath, QuotesRemovedCutAtTheLastBackslash)
{
    EXPECT_EQ(AgentProgramPath("\"\\Program Files\\Orvanta\\OvEntry.exe\""), "\\Program Files\\Orvanta\\OvEntry.exe");
    EXPECT_EQ(AgentProgramPath("\\Program Files\\A B\\x.exe"), "\\Program Files\\A B\\OvEntry.exe");
    EXPECT_EQ(AgentProgramPath("\"\\Storage Card\\Orvanta\\OvEntry.exe"), "\\Storage Card\\Orvanta\\OvEntry.exe");
}

TEST(AgentAddress, Walk)
{
    const auto adapter = [](const char* description, QStringList addresses) {
        return AdapterDescription{description, addresses};
    };
    EXPECT_EQ(AgentAddressArgument({}), "PPP_PEER");
    EXPECT_EQ(AgentAddressArgument({adapter("e1000e (eth0)", {"192.168.1.20"})}), "PPP_PEER");
    // "Mobile-based" first, whatever the order; then "Windows Mobile".
    EXPECT_EQ(AgentAddressArgument({adapter("Windows Mobile link (usb1)", {"169.254.3.2"}),
                                    adapter("Windows Mobile-based device link (rndis_host, usb0)",
                                            {"169.254.2.2", "169.254.2.9"})}),
              "169.254.2.2");
    EXPECT_EQ(AgentAddressArgument({adapter("Windows Mobile link (usb1)", {"169.254.3.2"})}), "169.254.3.2");
    // Case matters.
    EXPECT_EQ(AgentAddressArgument({adapter("windows mobile-BASED (usb0)", {"169.254.2.2"})}), "PPP_PEER");
    // A description that is no text ends the walk.
    EXPECT_EQ(AgentAddressArgument({adapter("\xff\xfe\xfd", {"10.0.0.1"}),
                                    adapter("Windows Mobile-based device link (rndis_host, usb0)", {"169.254.2.2"})}),
              "PPP_PEER");
}

TEST(AgentAddress, DescriptionsOfTheDeviceLinks)
{
    std::vector<NetworkAdapter> adapters(3);
    adapters[0] = {"lo", "", true, {"127.0.0.1"}};
    adapters[1] = {"eth0", "e1000e", false, {"192.168.1.20"}};
    adapters[2] = {"usb0", "rndis_host", false, {"169.254.2.2"}};
    EXPECT_EQ(AgentAddressArgument(DescribeAdapters(adapters, true)), "127.0.0.1");
    EXPECT_EQ(AgentAddressArgument(DescribeAdapters(adapters, false)), "169.254.2.2");
    adapters.pop_back();
    EXPECT_EQ(AgentAddressArgument(DescribeAdapters(adapters, false)), "PPP_PEER");
}

}  // namespace
