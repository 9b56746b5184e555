/*
 * Sets up the agent on the simulated device in the state a test asks for, and hooks the agent's
 * program image so that starting it connects a DeviceAgent. PreinstallAgent writes the program
 * file, whose content begins with the agent signature, and a shortcut to it. It then records the
 * version in the registry and, for a broken agent, replaces the program with one that fails.
 * RunAgentImage registers the handler for every program whose image carries the signature.
 */
#include "sim/agent_install.h"

#include "link/remote_api.h"
#include "sim/device_agent.h"
#include "sim/device_bridge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The result a Broken agent's program start returns instead of running.
constexpr uint32_t kBadExeFormat = 193;

bool WriteDeviceFile(DeviceFileSystem& files, const QString& devicePath, const QByteArray& data)
{
    QString host;
    // A non-zero result from Resolve means the device path has no host file; nothing is created in
    // that case.
    if (files.Resolve(devicePath, host) != 0) {
        return false;
    }
    QDir().mkpath(QFileInfo(host).path());
    QFile file(host);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

}  // namespace

bool ParseAgentState(const QString& text, AgentState& state)
{
    static const std::pair<const char*, AgentState> kStates[] = {{"installed", AgentState::Installed},
                                                                 {"none", AgentState::Missing},
                                                                 {"old", AgentState::Old},
                                                                 {"broken", AgentState::Broken}};
    for (const auto& [name, value] : kStates) {
        if (text == QLatin1String(name)) {
            state = value;
            return true;
        }
    }
    return false;
}

QByteArray ShortcutFile(const QString& commandLine)
{
    // The length counts the QString's UTF-16 code units, while the text after '#' is UTF-8. For
    // example, "x" in quotes gives 3#"x".
    return QByteArray::number(commandLine.size()) + '#' + commandLine.toUtf8();
}

bool PreinstallAgent(DeviceBridge& bridge, AgentState state)
{
    // A missing agent leaves the device untouched and counts as success.
    if (state == AgentState::Missing) {
        return true;
    }
    const QString program = kAgentFolder + QStringLiteral("\\OvEntry.exe");
    const bool smartphone = bridge.Identity().platform.contains(QLatin1String("smartphone"), Qt::CaseInsensitive);
    const QString shortcut =
        (smartphone ? kDeviceStartupFolder : kDeviceProgramsFolder) + QStringLiteral("\\Orvanta.lnk");
    // The program file starts with kAgentImageSignature, so the handler from RunAgentImage treats
    // it as the agent.
    if (!WriteDeviceFile(bridge.Files(), program, kAgentImageSignature + " 1.70 (installed with the device)\n") ||
        !WriteDeviceFile(bridge.Files(), shortcut, ShortcutFile(u'"' + program + u'"'))) {
        return false;
    }
    const QString key = QStringLiteral("Software\\Tamro\\Orvanta");
    bridge.Registry().SetDword(kHkeyLocalMachine, key, QStringLiteral("VerMax"), 1);
    // An Old agent differs from an Installed one only by VerMin 69 instead of 70.
    bridge.Registry().SetDword(kHkeyLocalMachine, key, QStringLiteral("VerMin"), state == AgentState::Old ? 69 : 70);
    if (state == AgentState::Broken) {
        // For Broken, a handler is registered for the program's path that returns kBadExeFormat.
        bridge.SetProgram(program, [](const ProcessStart&, DeviceProcessEnd&) { return kBadExeFormat; });
    }
    return true;
}

void RunAgentImage(DeviceBridge& bridge, DeviceAgent& agent)
{
    bridge.SetProgramImage(kAgentImageSignature, [&agent](const ProcessStart& start, DeviceProcessEnd&) -> uint32_t {
        // The literal argument PPP_PEER stands for the peer of the bridge connection; any other
        // argument is parsed as an address.
        const QHostAddress pc = start.argument == QLatin1String("PPP_PEER") ? start.peer : QHostAddress(start.argument);
        // The program starts whatever its argument; only a usable address lets it reach the PC.
        if (pc.protocol() != QAbstractSocket::IPv4Protocol || !pc.isLoopback()) {
            emit agent.report(QStringLiteral("error agent address %1").arg(start.argument));
        } else {
            agent.ConnectTo(pc);
        }
        return 0;
    });
}
