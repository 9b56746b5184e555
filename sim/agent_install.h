#pragma once
// The Orvanta agent on the simulated device: what a device with the agent already installed
// holds, and the program image that runs it. The packages in DevFile install the same things:
// the program in \Program Files\Orvanta, the shortcut Orvanta.lnk in the programs folder (start-up
// folder on a Smartphone) and the version values under HKLM\Software\Tamro\Orvanta.

#include <QByteArray>
#include <QString>

#include <cstdint>

class DeviceBridge;
class DeviceAgent;

// Program files that begin with this are the agent.
inline const QByteArray kAgentImageSignature = QByteArrayLiteral("OVSIM-AGENT");
inline const QString kAgentFolder = QStringLiteral("\\Program Files\\Orvanta");

enum class AgentState {
    Installed,  // version 1.70
    Missing,
    Old,     // version 1.69
    Broken,  // installed, but the program does not start
};
// "installed", "none", "old", "broken"; false for anything else.
bool ParseAgentState(const QString& text, AgentState& state);

// Puts the agent on the device as its packages do; false when the device folder refuses.
bool PreinstallAgent(DeviceBridge& bridge, AgentState state);

// Lets program starts of the agent image connect `agent` to the address in their argument:
// "PPP_PEER" is the PC at the other end of the bridge connection.
void RunAgentImage(DeviceBridge& bridge, DeviceAgent& agent);

// The shortcut file the device writes: "<length>#<command line>".
QByteArray ShortcutFile(const QString& commandLine);
