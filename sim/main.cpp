// orvanta-devsim: a simulated handheld for Orvanta. It plays the device agent on loopback: meet
// listener with password check, data connection back to the PC, live screen, answers to every
// query. Control lines on standard input script it; what happens is reported on standard output.

#include "sim/agent_install.h"
#include "sim/device_agent.h"
#include "sim/device_bridge.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

// Read only when there is no --connect, because only the meet listener checks a password.
constexpr const char* kPasswordVariable = "ORVANTA_DEVSIM_PASSWORD";

void Print(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    // Flushing after each line lets a reader on a pipe see every report at once; stdout on a pipe
    // is otherwise fully buffered.
    std::fflush(stdout);
}

int Fail(const QString& text)
{
    std::fputs(("orvanta-devsim: " + text + "\n").toUtf8().constData(), stderr);
    // Option and setup errors exit with 2, unlike the 1 returned when the agent or bridge cannot
    // start listening.
    return 2;
}

}  // namespace

int main(int argc, char* argv[])
{
    // The device screen is drawn off screen; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The GUI application supplies the fonts and painting that the screen needs. It must come
    // after QT_QPA_PLATFORM is set, because the platform is chosen at construction.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvanta-devsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral(
            "Simulated handheld for Orvanta. The meet password comes from the environment variable %1.\n\n"
            "Control lines on standard input:\n%2")
            .arg(QString::fromLatin1(kPasswordVariable), DeviceAgent::HelpText() + DeviceBridge::HelpText()));
    parser.addHelpOption();
    const QCommandLineOption listen(
        QStringLiteral("listen"),
        QStringLiteral("The device's own address (loopback), with the port of its meet listener."),
        QStringLiteral("ADDR[:PORT]"), QStringLiteral("127.0.0.2:1604"));
    const QCommandLineOption connectTo(
        QStringLiteral("connect"),
        QStringLiteral("Connect straight to the PC's port 1603 at ADDR (cable path)."),
        QStringLiteral("ADDR"));
    const QCommandLineOption width(QStringLiteral("width"), QStringLiteral("Screen width."),
                                   QStringLiteral("PIXELS"), QStringLiteral("240"));
    const QCommandLineOption height(QStringLiteral("height"), QStringLiteral("Screen height."),
                                    QStringLiteral("PIXELS"), QStringLiteral("320"));
    const QCommandLineOption orientation(QStringLiteral("orientation"),
                                         QStringLiteral("Display orientation code at start (0, 1, 2, 4)."),
                                         QStringLiteral("CODE"), QStringLiteral("0"));
    const QCommandLineOption os(QStringLiteral("os"), QStringLiteral("Operating system version."),
                                QStringLiteral("MAJOR.MINOR"), QStringLiteral("5.2"));
    // Not "platform": Qt takes that option for itself.
    const QCommandLineOption platform(QStringLiteral("device-platform"),
                                      QStringLiteral("Platform name (PocketPC or Smartphone)."),
                                      QStringLiteral("NAME"), QStringLiteral("PocketPC"));
    const QCommandLineOption oem(QStringLiteral("oem"), QStringLiteral("OEM name."), QStringLiteral("NAME"),
                                 QStringLiteral("Tamro Handheld T2"));
    const QCommandLineOption deviceName(QStringLiteral("device-name"), QStringLiteral("Device name."),
                                        QStringLiteral("NAME"), QStringLiteral("OrvantaSim"));
    const QCommandLineOption pictures(QStringLiteral("picture-folder"), QStringLiteral("Picture folder."),
                                      QStringLiteral("PATH"), QStringLiteral("\\My Documents\\My Pictures"));
    const QCommandLineOption noSms(QStringLiteral("no-sms"), QStringLiteral("The device cannot send SMS."));
    const QCommandLineOption keepAlive(QStringLiteral("keepalive-ms"),
                                       QStringLiteral("Interval of KeepAlive messages."),
                                       QStringLiteral("MS"), QStringLiteral("10000"));
    const QCommandLineOption taskChurn(QStringLiteral("task-churn-ms"),
                                       QStringLiteral("How often a program starts or closes (0: never)."),
                                       QStringLiteral("MS"), QStringLiteral("8000"));
    const QCommandLineOption bridgeAt(QStringLiteral("bridge"),
                                      QStringLiteral("Device bridge address (loopback), the remote API's end."),
                                      QStringLiteral("ADDR:PORT"), QStringLiteral("127.0.0.2:1605"));
    const QCommandLineOption noBridge(QStringLiteral("no-bridge"), QStringLiteral("No device bridge."));
    const QCommandLineOption deviceRoot(
        QStringLiteral("device-root"),
        QStringLiteral("Folder that holds the device's files (default: a fresh temporary folder)."),
        QStringLiteral("DIR"));
    const QCommandLineOption processor(QStringLiteral("processor"),
                                       QStringLiteral("Processor architecture code (5 ARM, 0 x86)."),
                                       QStringLiteral("CODE"), QStringLiteral("5"));
    const QCommandLineOption agentState(
        QStringLiteral("agent"),
        QStringLiteral("The Orvanta agent on the device at start: installed (version 1.70), none, old (1.69) or "
                       "broken (installed, but it does not start)."),
        QStringLiteral("STATE"), QStringLiteral("installed"));
    parser.addOptions({listen, connectTo, width, height, orientation, os, platform, oem, deviceName, pictures,
                       noSms, keepAlive, taskChurn, bridgeAt, noBridge, deviceRoot, processor, agentState});
    parser.process(app);

    AgentOptions options;
    const QString listenText = parser.value(listen);
    // The split is at the last colon. Without a colon the whole text is the address and listenPort
    // keeps the value AgentOptions already holds.
    const qsizetype colon = listenText.lastIndexOf(u':');
    options.listenAddress = QHostAddress(colon < 0 ? listenText : listenText.left(colon));
    if (colon >= 0)
        options.listenPort = static_cast<quint16>(listenText.mid(colon + 1).toUInt());
    if (parser.isSet(connectTo))
        options.connectTo = QHostAddress(parser.value(connectTo));
    for (const QHostAddress& a : {options.listenAddress, options.connectTo}) {
        if (!a.isNull() && !a.isLoopback())
            return Fail(QStringLiteral("only loopback addresses (127.x.x.x) are used: %1").arg(a.toString()));
    }
    // Text that does not parse as an address gives a null QHostAddress.
    if (options.listenAddress.isNull() || options.listenPort == 0)
        return Fail(QStringLiteral("bad --listen value: %1").arg(listenText));

    if (options.connectTo.isNull()) {
        options.password = qEnvironmentVariable(kPasswordVariable);
        if (options.password.isEmpty())
            return Fail(QStringLiteral("set the meet password in the environment variable %1")
                            .arg(QString::fromLatin1(kPasswordVariable)));
        // The size must stay below kPasswordUnits, so the message gives kPasswordUnits − 1 as the
        // limit.
        if (options.password.size() >= wire::kPasswordUnits)
            return Fail(
                QStringLiteral("the password can have at most %1 characters").arg(wire::kPasswordUnits - 1));
    }

    wire::DeviceInfo& info = options.info;
    // Text that is not a number gives 0, which fails the range check.
    info.width = parser.value(width).toInt();
    info.height = parser.value(height).toInt();
    // Up to the largest screen the PC shows.
    if (info.width < 16 || info.height < 16 || info.width > 4096 || info.height > 4096)
        return Fail(QStringLiteral("screen size out of range"));
    info.orientation = parser.value(orientation).toInt();
    // "5.2" gives 5 and 2; "6" gives 6 and 0, because the second section is empty.
    info.osMajor = parser.value(os).section(u'.', 0, 0).toInt();
    info.osMinor = parser.value(os).section(u'.', 1, 1).toInt();
    wire::WriteText(info.platform, parser.value(platform));
    wire::WriteText(info.oem, parser.value(oem));
    wire::WriteText(info.deviceName, parser.value(deviceName));
    wire::WriteText(info.pictureFolder, parser.value(pictures));
    info.smsCapable = parser.isSet(noSms) ? 0 : 1;
    // Intervals below 100 ms become 100. A negative churn becomes 0, which means programs never
    // start or close.
    options.keepAliveMs = std::max(100, parser.value(keepAlive).toInt());
    options.taskChurnMs = std::max(0, parser.value(taskChurn).toInt());

    QHostAddress bridgeAddress;
    quint16 bridgePort = 0;
    // The bridge address is parsed only when the bridge is in use.
    if (!parser.isSet(noBridge) && !ParseBridgeAddress(parser.value(bridgeAt), bridgeAddress, bridgePort))
        return Fail(QStringLiteral("bad --bridge value (a loopback ADDR:PORT): %1").arg(parser.value(bridgeAt)));
    // The temporary folder lives until main returns, and QTemporaryDir removes it then.
    QTemporaryDir temporaryRoot;
    QString rootFolder = parser.value(deviceRoot);
    if (rootFolder.isEmpty()) {
        if (!temporaryRoot.isValid())
            return Fail(QStringLiteral("no temporary folder for the device's files"));
        rootFolder = temporaryRoot.path();
    }
    AgentState agentAtStart = AgentState::Installed;
    if (!ParseAgentState(parser.value(agentState), agentAtStart))
        return Fail(QStringLiteral("bad --agent value: %1").arg(parser.value(agentState)));
    BridgeIdentity identity;
    identity.platform = parser.value(platform);
    identity.osMajor = uint32_t(info.osMajor);
    identity.osMinor = uint32_t(info.osMinor);
    // The processor code is narrowed to 16 bits.
    identity.processorArchitecture = static_cast<uint16_t>(parser.value(processor).toUInt());

    DeviceAgent agent(options);
    QObject::connect(&agent, &DeviceAgent::report, &Print);
    QObject::connect(
        &agent, &DeviceAgent::finished, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);

    DeviceBridge bridge(rootFolder, parser.value(pictures), identity);
    QObject::connect(&bridge, &DeviceBridge::report, &Print);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    // A read can bring part of a line or several lines, so bytes wait in pending until a newline
    // completes them.
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        // At end of input a read notifier keeps firing, so it is switched off.
        if (n <= 0) {
            // The controlling side is gone; the device keeps running until killed or told to exit.
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end));
            // Each line goes to the bridge first; the agent gets only the lines the bridge does
            // not take.
            if (!bridge.Control(line))
                agent.Control(line);
            // The handled line and its newline leave the buffer, and any partial line stays for
            // the next read.
            pending.remove(0, end + 1);
        }
    });

    // The agent starts before the bridge's folder is prepared and before its listener opens.
    if (!agent.Start())
        return 1;

    if (!parser.isSet(noBridge)) {
        // The folder is checked and the agent pre-installed before RunAgentImage and Listen, which
        // come in that order.
        if (!bridge.Valid() || !PreinstallAgent(bridge, agentAtStart))
            return Fail(QStringLiteral("cannot use the device folder %1").arg(rootFolder));
        RunAgentImage(bridge, agent);
        if (!bridge.Listen(bridgeAddress, bridgePort))
            return 1;
    }
    // The event loop runs until the agent's finished signal exits it with 0.
    return app.exec();
}
