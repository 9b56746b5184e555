/*
 * Installs a cabinet that sits on the simulated device, in two phases. In the first, it reads the
 * cabinet, finds _setup.xml case-insensitively and parses it into a plan, then resolves and checks
 * every folder, file, shortcut and registry key. In the second, run only if every check passed, it
 * creates the folders, writes the files and shortcuts, and sets the values. The cabinet is deleted
 * only after all of this succeeds.
 */
#include "sim/cab_install.h"

#include "sim/agent_install.h"
#include "sim/cabinet.h"
#include "sim/device_bridge.h"
#include "sim/provisioning.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>

namespace {

constexpr uint32_t kRegSz = 1;

// The host path of a device path, or empty when the device refuses it.
QString Host(DeviceFileSystem& files, const QString& devicePath)
{
    QString host;
    // An empty host string is the refusal marker that every caller below checks.
    return files.Resolve(devicePath, host) == 0 ? host : QString();
}

bool Write(const QString& host, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(host).path());
    QFile file(host);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

}  // namespace

bool InstallCabinet(DeviceBridge& bridge, const QString& cabinet, QString& error)
{
    DeviceFileSystem& files = bridge.Files();
    const QString cabHost = Host(files, cabinet);
    QFile cab(cabHost);
    // The empty check must come first: an empty path would otherwise be passed to QFileInfo and
    // QFile.
    if (cabHost.isEmpty() || !QFileInfo(cabHost).isFile() || !cab.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("the cabinet is not there");
        return false;
    }
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (cab.size() > kMaxCabinetBytes) {
        error = QStringLiteral("the cabinet is too large");
        return false;
    }
    std::vector<CabinetFile> content;
    if (!ReadCabinet(cab.readAll(), content, error)) {
        return false;
    }
    cab.close();
    // Keys are lower-cased. If two entries differ only in case, the later one in the cabinet
    // replaces the earlier.
    std::map<QString, const CabinetFile*> byName;  // cabinet names without regard to case
    for (const CabinetFile& file : content) {
        byName[file.name.toLower()] = &file;
    }
    const auto setup = byName.find(QStringLiteral("_setup.xml"));
    if (setup == byName.end()) {
        error = QStringLiteral("the cabinet has no _setup.xml");
        return false;
    }
    ProvisioningPlan plan;
    if (!ParseProvisioning(setup->second->data, plan, error)) {
        error = QStringLiteral("_setup.xml: ") + error;
        return false;
    }

    // Every place is checked before the first byte is written.
    const auto outside = [&error](const QString& path) {
        error = QStringLiteral("%1 is not a place on the device").arg(path);
        return false;
    };
    QStringList folders;
    for (const QString& folder : plan.folders) {
        const QString host = Host(files, folder);
        // A folder that resolves to the device root itself is refused, like one outside the
        // device.
        if (host.isEmpty() || host == files.Root()) {
            return outside(folder);
        }
        folders << host;
    }
    std::vector<std::pair<QString, QByteArray>> writes;
    for (const ProvisionedFile& file : plan.files) {
        const QString host = Host(files, file.target);
        const auto source = byName.find(file.source.toLower());
        // A file target that is an existing folder cannot be written, so it is refused with the
        // same error as an outside path.
        if (host.isEmpty() || QFileInfo(host).isDir()) {
            return outside(file.target);
        }
        if (source == byName.end()) {
            error = QStringLiteral("%1 is not in the cabinet").arg(file.source);
            return false;
        }
        writes.emplace_back(host, source->second->data);
    }
    for (const ProvisionedShortcut& shortcut : plan.shortcuts) {
        const QString host = Host(files, shortcut.path);
        if (host.isEmpty() || QFileInfo(host).isDir()) {
            return outside(shortcut.path);
        }
        // A shortcut's target only has to resolve to a device path; it need not exist yet.
        if (Host(files, shortcut.target).isEmpty()) {
            return outside(shortcut.target);
        }
        // Targets with a space are quoted. For example, \Program Files\A.exe becomes "\Program
        // Files\A.exe".
        const QString line = shortcut.target.contains(u' ') ? u'"' + shortcut.target + u'"' : shortcut.target;
        writes.emplace_back(host, ShortcutFile(line));
    }
    for (const ProvisionedValue& value : plan.values) {
        // A key with an empty component, as in a\\b or a trailing backslash, is refused. This
        // check runs before any write.
        if (value.key.contains(QLatin1String("\\\\")) || value.key.endsWith(u'\\')) {
            error = QStringLiteral("bad registry key %1").arg(value.key);
            return false;
        }
    }

    for (const QString& folder : folders) {
        QDir().mkpath(folder);
    }
    for (const auto& [host, data] : writes) {
        if (!Write(host, data)) {
            error = QStringLiteral("%1 cannot be written").arg(host);
            return false;
        }
    }
    for (const ProvisionedValue& value : plan.values) {
        if (value.dword) {
            bridge.Registry().SetDword(value.root, value.key, value.name, value.number);
        } else {
            // The string's length plus 1 keeps the NUL terminator: "ab" becomes 6 bytes.
            const QByteArray text(reinterpret_cast<const char*>(value.text.utf16()),
                                  (value.text.size() + 1) * qsizetype(sizeof(char16_t)));
            bridge.Registry().SetValue(value.root, value.key, value.name, kRegSz, text);
        }
    }
    // The cabinet is removed only on full success; every refusal leaves it in place.
    QFile::remove(cabHost);
    return true;
}
