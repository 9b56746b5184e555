#pragma once
// The USB (ActiveSync) path: through the remote API the PC finds the agent on the device, checks
// its version, starts it with the PC's address on the device link, or offers to install it from
// the packages in the program's DevFile folder (copied as a cabinet and installed on the device by
// its own installer; there is no Application Manager on this PC).
//
// The flow blocks on the device's answers, so the frame runs it on a worker thread
// (link/active_sync_attempt.h). Everything it shows goes through ActiveSyncUi, which the frame
// implements and tests replace.

#include "link/remote_api.h"
#include "platform/network_adapters.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

inline constexpr const char* kAgentKey = "Software\\Tamro\\Orvanta";
inline constexpr const char* kAgentShortcut = "\\Orvanta.lnk";
inline constexpr const char* kAgentProgram = "OvEntry.exe";
// What the agent is given when no adapter of the PC leads to the device: the name under which
// the device reaches its USB partner.
inline constexpr const char* kPppPeer = "PPP_PEER";
// The oldest agent that is started, as VerMax * 100 + VerMin.
inline constexpr uint32_t kAgentMinimumVersion = 170;

// What the cabinet run of an installation came to.
enum class CabRun { Installed, Cancelled, Failed };

class ActiveSyncUi {
public:
    virtual ~ActiveSyncUi() = default;
    // Status line k (0 to 3) on the start screen.
    virtual void StatusLine(int line, const QString& text) = 0;
    // The progress element of the attempt, created on the first call.
    virtual void Progress(int percent) = 0;
    // OK box; owned by the frame, else an application box.
    virtual void Message(const QString& text, bool frameOwned = true) = 0;
    // Yes/no question; true for yes.
    virtual bool Ask(const QString& text) = 0;
    // The agent is about to be started on the device at `device`: its data connection, and no
    // other, is to be accepted.
    virtual void ExpectAgent(const QHostAddress& device) = 0;
    // The disconnect command.
    virtual void Disconnect() = 0;
    virtual void DrawStartScreen() = 0;
    // Copies the cabinet to the device and starts its installer beside a progress window with
    // the given title and cancel question; shows what failed itself.
    virtual CabRun RunCabTransfer(const QString& cabinet, const QString& title, const QString& question) = 0;
};

// An adapter as the agent-address walk reads it: its description in the system's code page.
struct AdapterDescription {
    QByteArray description;
    QStringList ipv4;
};

// A USB handheld's network link (the rndis_host driver), and the loopback interface when the
// remote API's device is the simulated one on a loopback bridge, are described as a "Windows
// Mobile-based" device link; any other adapter by its driver and name.
std::vector<AdapterDescription> DescribeAdapters(const std::vector<NetworkAdapter>& adapters, bool simulatedLink);
// The PC's adapters as the ActiveSync connect sees them.
std::vector<AdapterDescription> CurrentAdapters();

// The first IPv4 address of the first adapter whose description contains "Mobile-based", else of
// the first whose description contains "Windows Mobile", else "PPP_PEER". A description that is
// not text in the system's code page ends its walk.
QString AgentAddressArgument(const std::vector<AdapterDescription>& adapters);

// The agent program for a shortcut's target: quotes around it removed, cut at its last backslash,
// "\OvEntry.exe" appended.
QString AgentProgramPath(const QString& shortcutTarget);
// Whether an installed agent of this version is offered the update (unsigned arithmetic).
bool AgentTooOld(uint32_t verMax, uint32_t verMin);

// The package for the device, or empty with `refusal` set to the text shown.
QString AgentPackage(uint16_t processorArchitecture, uint32_t osMajor, bool smartphone, QString& refusal);

struct ActiveSyncSetup {
    std::function<std::unique_ptr<RemoteApi>()> remoteApi;
    std::function<std::vector<AdapterDescription>()> adapters;
    QString packageFolder;  // the program's DevFile folder, with a trailing slash
    int callTimeoutMs = 10000;  // what remoteApi's calls wait at most, as the time-out message says
};
// The remote API of the bridge with calls bounded by callTimeoutMs, the PC's adapters and the
// program folder's packages.
ActiveSyncSetup CurrentActiveSyncSetup(int callTimeoutMs);

// The connect attempt; true when the agent was started. The remote API is released on every path.
// A call that times out, finds the device gone or is interrupted ends the attempt there, told as
// such (an interruption silently), never read as an answer about the agent.
bool ActiveSyncConnect(const ActiveSyncSetup& setup, ActiveSyncUi& ui);
// Installs the agent; true when the package went to the device and its installer started.
bool InstallAgent(const ActiveSyncSetup& setup, ActiveSyncUi& ui, bool smartphone);
