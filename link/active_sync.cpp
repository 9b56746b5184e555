/*
 * Runs the USB connect flow against a device's remote API and reports everything through an
 * ActiveSyncUi. ActiveSyncConnect opens a session, tells smartphone from Pocket PC, then reads the
 * agent's version from the registry. It follows the agent's shortcut to its program and starts it
 * with an address taken from the adapter descriptions. Every failing remote call first passes
 * through LinkFailed, which ends the attempt on a time-out, a lost device or an interruption, and
 * otherwise lets the caller read the failure as an answer. InstallAgent opens its own session to
 * choose a package via AgentPackage, then leaves the copy and install to the UI.
 */
#include "link/active_sync.h"

#include "app/language.h"
#include "app/profile.h"

#include <QHostAddress>
#include <QStringDecoder>

namespace {

QString Text(const char* key)
{
    return theLanguage.GetString(QLatin1String(key));
}

// Status lines and progress of one attempt; the remote API's use ends with the scope.
struct Attempt {
    ActiveSyncUi& ui;
    // The status line first, then the progress, so each step shows its text together with its
    // percentage.
    void Step(int line, const char* key, int percent)
    {
        ui.StatusLine(line, Text(key));
        ui.Progress(percent);
    }
};

// The failures of the connect after the device answered: the link goes, the start screen returns.
void GiveUp(ActiveSyncUi& ui)
{
    ui.Disconnect();
    ui.DrawStartScreen();
}

// A call that failed for want of an answer: the attempt ends, and the user learns why. False when
// the device did answer (the failure then means what the step says).
bool LinkFailed(const ActiveSyncSetup& setup, RemoteApi& api, ActiveSyncUi& ui)
{
    // The time-out is shown rounded up to whole seconds: 10000 ms gives 10999/1000 = 10, and 1500
    // ms gives 2. An interruption shows nothing but still disconnects. Any other error returns
    // false and touches no UI, so the caller decides what it means.
    switch (api.LastError()) {
    case device_error::kTimeout:
        ui.Message(theLanguage.GetStringFormat(QStringLiteral("IDS_CONNECTMSG_ACTIVESYNC_TIMEOUT"),
                                               QString::number((setup.callTimeoutMs + 999) / 1000)));
        break;
    case device_error::kNotConnected:
        ui.Message(Text("IDS_MSG_CONNECTION_LOST"));
        break;
    case device_error::kOperationAborted:
        break;
    default:
        return false;
    }
    GiveUp(ui);
    return true;
}

// The link is dropped before the question is asked. The success message appears only after a yes
// and an install that returned true.
void OfferInstall(const ActiveSyncSetup& setup, ActiveSyncUi& ui, const char* question, bool smartphone)
{
    GiveUp(ui);
    if (ui.Ask(Text(question)) && InstallAgent(setup, ui, smartphone)) {
        ui.Message(Text("IDS_INSTALLAGENT_MSG_SUCCESS"));
    }
}

// The walk stops at the first adapter whose description contains the needle, case-sensitively,
// even when that adapter has no IPv4 address; it then returns empty. A description that fails to
// decode also returns empty for the whole walk, even if a later adapter would match.
QString FirstAddressOfWalk(const std::vector<AdapterDescription>& adapters, const QString& needle)
{
    for (const AdapterDescription& adapter : adapters) {
        QStringDecoder decode(QStringDecoder::System);
        const QString description = decode(adapter.description);
        if (decode.hasError()) {
            return {};
        }
        if (description.contains(needle, Qt::CaseSensitive)) {
            return adapter.ipv4.isEmpty() ? QString() : adapter.ipv4.front();
        }
    }
    return {};
}

}  // namespace

// The rndis_host test comes first, so such an adapter counts as a device link even on loopback.
// Examples: driver rndis_host and name usb0 give "Windows Mobile-based device link (rndis_host,
// usb0)"; a driverless loopback "lo" without a simulated link gives "loopback (lo)".
std::vector<AdapterDescription> DescribeAdapters(const std::vector<NetworkAdapter>& adapters, bool simulatedLink)
{
    std::vector<AdapterDescription> described;
    for (const NetworkAdapter& adapter : adapters) {
        AdapterDescription d;
        d.ipv4 = adapter.ipv4;
        if (adapter.driver == "rndis_host") {
            d.description = "Windows Mobile-based device link (rndis_host, " + adapter.name + ')';
        } else if (adapter.loopback && simulatedLink) {
            d.description = "Windows Mobile-based device link (simulated device, " + adapter.name + ')';
        } else {
            d.description = (adapter.driver.isEmpty() ? QByteArray(adapter.loopback ? "loopback" : "virtual")
                                                      : adapter.driver) +
                            " (" + adapter.name + ')';
        }
        described.push_back(d);
    }
    return described;
}

std::vector<AdapterDescription> CurrentAdapters()
{
    const QString bridge = BridgeAddress();
    const QHostAddress host(bridge.left(bridge.lastIndexOf(u':')));
    return DescribeAdapters(ListNetworkAdapters(), host.isLoopback());
}

QString AgentAddressArgument(const std::vector<AdapterDescription>& adapters)
{
    // Every adapter is tried with the first needle before any is tried with the second. Only when
    // neither matches does the device get kPppPeer.
    for (const char* needle : {"Mobile-based", "Windows Mobile"}) {
        const QString address = FirstAddressOfWalk(adapters, QLatin1String(needle));
        if (!address.isEmpty()) {
            return address;
        }
    }
    return QLatin1String(kPppPeer);
}

QString AgentProgramPath(const QString& shortcutTarget)
{
    // Only one leading and one trailing quote are removed. Example: "\"\\Program
    // Files\\Orvanta\\Run.exe\"" becomes "\\Program Files\\Orvanta\\OvEntry.exe". A target without
    // a backslash gives just "\\OvEntry.exe".
    QString target = shortcutTarget;
    if (target.startsWith(u'"')) {
        target.remove(0, 1);
    }
    if (target.endsWith(u'"')) {
        target.chop(1);
    }
    const qsizetype slash = target.lastIndexOf(u'\\');
    return (slash < 0 ? QString() : target.left(slash)) + u'\\' + QLatin1String(kAgentProgram);
}

bool AgentTooOld(uint32_t verMax, uint32_t verMin)
{
    // Only the low 16 bits of VerMax count. VerMax 1 with VerMin 70 gives 170, which is not too
    // old; VerMin 69 gives 169, which is. The sum is uint32_t, so a huge VerMin wraps modulo 2^32.
    return (verMax & 0xFFFFu) * 100u + verMin < kAgentMinimumVersion;
}

QString AgentPackage(uint16_t processorArchitecture, uint32_t osMajor, bool smartphone, QString& refusal)
{
    // Checked in order: architecture, then an OS major above 4 picks a WM5 package, then a
    // smartphone is refused, and anything left gets the 2003 Pocket PC package.
    if (processorArchitecture != kProcessorArchitectureArm) {
        refusal = QStringLiteral("Sorry,we do not support device cpu type:%1").arg(processorArchitecture);
        return {};
    }
    if (osMajor > 4) {
        return smartphone ? QStringLiteral("OV_WM5_SP.ARM.CAB") : QStringLiteral("OV_WM5_PPC.ARM.CAB");
    }
    if (smartphone) {
        refusal = QStringLiteral("Sorry, we do not support smartphone 2003");
        return {};
    }
    return QStringLiteral("OV_2003_PPC.ARM.CAB");
}

ActiveSyncSetup CurrentActiveSyncSetup(int callTimeoutMs)
{
    ActiveSyncSetup setup;
    // The lambda keeps the timeout, so each call makes a fresh remote API; ActiveSyncConnect and
    // InstallAgent each make their own.
    setup.remoteApi = [callTimeoutMs] { return CreateRemoteApi(callTimeoutMs); };
    setup.callTimeoutMs = callTimeoutMs;
    setup.adapters = &CurrentAdapters;
    // The trailing slash lets InstallAgent append the package name directly.
    setup.packageFolder = AppFolder() + QStringLiteral("DevFile/");
    return setup;
}

bool ActiveSyncConnect(const ActiveSyncSetup& setup, ActiveSyncUi& ui)
{
    Attempt attempt{ui};
    attempt.Step(0, "IDS_CONNECTMSG_WAITING", 0);
    ui.Progress(10);
    attempt.Step(1, "IDS_CONNECTMSG_ACTIVESYNC_CONNECTING", 30);
    const std::unique_ptr<RemoteApi> api = setup.remoteApi();
    // The session is declared after the API, so it is destroyed first, while the API it uses still
    // exists.
    RemoteApiSession session(*api);
    ui.Progress(20);
    if (!session.Connected()) {
        ui.Message(Text("IDS_CONNECTMSG_ACTIVESYNC_FAIL"));
        ui.DrawStartScreen();
        return false;
    }
    attempt.Step(2, "IDS_CONNECTMSG_ACTIVESYNC_SUCCESS", 50);

    QString platform;
    api->FirstDevicePlatform(platform);
    platform = platform.toUpper();
    bool smartphone = false;
    int folder = kCsidlPrograms;
    // A platform naming neither kind is probed. If the programs folder cannot be read, it is taken
    // for a smartphone, unless that failure was the link's, which ends the attempt.
    if (platform.contains(QLatin1String("SMARTPHONE"))) {
        smartphone = true;
    } else if (!platform.contains(QLatin1String("POCKETPC"))) {
        QString probe;
        smartphone = !api->GetSpecialFolderPath(kCsidlPrograms, probe);
        if (smartphone && LinkFailed(setup, *api, ui)) {
            return false;
        }
    }
    // On a smartphone the agent's shortcut is looked for in the startup folder instead of the
    // programs folder.
    if (smartphone) {
        folder = kCsidlStartup;
    }
    QString folderPath;
    if (!api->GetSpecialFolderPath(folder, folderPath)) {
        if (!LinkFailed(setup, *api, ui)) {
            ui.Message(QStringLiteral("Error in CeGetSpecialFolderPath: %1").arg(folder));
            GiveUp(ui);
        }
        return false;
    }

    uint32_t key = 0;
    const uint32_t opened = api->RegOpenKey(kHkeyLocalMachine, QLatin1String(kAgentKey), key);
    // A missing key the device answered for is not an error: the version check is skipped and the
    // shortcut lookup below decides.
    if (opened != 0 && LinkFailed(setup, *api, ui)) {
        return false;
    }
    if (opened == 0) {
        uint32_t verMax = 0;
        uint32_t verMin = 0;
        const bool read = api->RegQueryDword(key, QStringLiteral("VerMax"), verMax) == 0 &&
                          api->RegQueryDword(key, QStringLiteral("VerMin"), verMin) == 0;
        if (!read && LinkFailed(setup, *api, ui)) {
            return false;
        }
        // A version the device answered it could not read is not taken as too old, so the flow
        // goes on to the shortcut.
        const bool tooOld = read && AgentTooOld(verMax, verMin);
        if (tooOld) {
            OfferInstall(setup, ui, "IDS_INSTALLAGENT_MSG_RUNAGENT_UPDATE", smartphone);
        }
        // The key is closed after any install offer and before the too-old return, so it is
        // released on both paths.
        api->RegCloseKey(key);
        if (tooOld) {
            return false;
        }
    }

    QString target;
    if (!api->GetShortcutTarget(folderPath + QLatin1String(kAgentShortcut), target)) {
        if (!LinkFailed(setup, *api, ui)) {
            OfferInstall(setup, ui, "IDS_INSTALLAGENT_MSG_RUNAGENT_FAIL", smartphone);
        }
        return false;
    }
    const QString program = AgentProgramPath(target);
    // The UI is told before the program starts, because the agent may connect back at once.
    ui.ExpectAgent(QHostAddress(api->DeviceAddress()));
    // The adapters are listed only now, so the address reflects the PC's adapters at start time.
    if (!StartDeviceProgram(*api, program, AgentAddressArgument(setup.adapters()))) {
        if (LinkFailed(setup, *api, ui)) {
            return false;
        }
        ui.Message(QStringLiteral("Run Agent in device fail:") + program);
        ui.DrawStartScreen();
        return false;
    }
    attempt.Step(3, "IDS_CONNECTMSG_RUN_AGENT_SUCCESS", 90);
    return true;
}

bool InstallAgent(const ActiveSyncSetup& setup, ActiveSyncUi& ui, bool smartphone)
{
    QString package;
    {
        // The braces release the API and its session before the cabinet run, which the UI performs
        // on its own.
        const std::unique_ptr<RemoteApi> api = setup.remoteApi();
        RemoteApiSession session(*api);
        if (!session.Connected()) {
            ui.Message(Text("IDS_CONNECTMSG_ACTIVESYNC_FAIL"));
            return false;
        }
        DeviceSystemInfo system;
        DeviceVersion version;
        QString refusal;
        // Both answers are needed: the architecture from the system info and the OS major from the
        // version.
        if (!api->GetSystemInfo(system) || !api->GetVersion(version)) {
            if (!LinkFailed(setup, *api, ui)) {
                ui.Message(Text("IDS_CONNECTMSG_ACTIVESYNC_FAIL"));
            }
            return false;
        }
        package = AgentPackage(system.processorArchitecture, version.major, smartphone, refusal);
        if (package.isEmpty()) {
            ui.Message(refusal);
            return false;
        }
    }
    const CabRun run = ui.RunCabTransfer(setup.packageFolder + package, Text("IDS_TRANSCAB_PROGRESS_TITLE"),
                                         Text("IDS_TRANSCAB_WHETHERCANCEL"));
    // A failed run shows nothing here, since RunCabTransfer reports failures itself. A cancel is
    // shown in an application box, not one owned by the frame.
    if (run == CabRun::Cancelled) {
        ui.Message(Text("IDS_TRANSCAB_CANCEL"), false);
    }
    return run == CabRun::Installed;
}
