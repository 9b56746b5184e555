#pragma once
// The simulated device's bridge: serves the remote API (link/bridge_protocol.h) over loopback TCP
// from a device file system (sim/device_files.h), a registry store and a table of device programs.
//
// Device programs: CreateProcess looks the program's device path up in the program table. A
// program with a handler runs the handler (which says whether the start worked); so does a program
// file whose contents begin with the signature of a program image that has a handler (the way the
// simulated device runs the agent wherever it was installed); any other program starts when its
// file exists in the device. Every start is reported as a line
// "process-start <program> <argument>". A handler that has done its work says so in the end it is
// given (exit code and message), which ProcessResult tells; a program without one keeps running.
// The installer \Windows\wceload.exe has a handler that installs the cabinet named in its
// argument and ends with 0, or with 1 and the reason it refused the cabinet.

#include "link/bridge_protocol.h"
#include "link/remote_api.h"
#include "sim/device_files.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class QFile;
class QTcpServer;

// What the bridge tells about the device.
struct BridgeIdentity {
    QString platform = QStringLiteral("PocketPC");
    uint32_t osMajor = 5;
    uint32_t osMinor = 2;
    uint32_t osBuild = 1236;
    uint16_t processorArchitecture = 5;  // ARM
};

struct ProcessStart {
    QString program;   // device path as asked
    QString argument;
    QHostAddress peer;  // where the bridge connection came from (the PC)
};
// 0 when the program started, else a device error code; `end` is left as it is while the program
// runs on.
using DeviceProgram = std::function<uint32_t(const ProcessStart&, DeviceProcessEnd& end)>;

// Registry values by root, key path and name; key paths and names without regard to case.
class DeviceRegistry {
public:
    void SetValue(uint32_t root, const QString& key, const QString& name, uint32_t type, const QByteArray& data);
    void SetDword(uint32_t root, const QString& key, const QString& name, uint32_t value);
    bool HasKey(uint32_t root, const QString& key) const;
    // False when the key or the value does not exist.
    bool Value(uint32_t root, const QString& key, const QString& name, uint32_t& type, QByteArray& data) const;
    void DeleteKey(uint32_t root, const QString& key);

private:
    struct Stored {
        uint32_t type = 0;
        QByteArray data;
    };
    static QString KeyId(uint32_t root, const QString& key);
    std::set<QString> keys_;
    std::map<QString, std::map<QString, Stored>> values_;
};

// The device state that every bridge connection shares.
class DeviceBridge : public QObject {
    Q_OBJECT
public:
    DeviceBridge(const QString& hostRoot, const QString& pictureFolder, const BridgeIdentity& identity,
                 QObject* parent = nullptr);
    ~DeviceBridge() override;

    bool Valid() const { return files_.Valid(); }
    DeviceFileSystem& Files() { return files_; }
    DeviceRegistry& Registry() { return registry_; }
    const BridgeIdentity& Identity() const { return identity_; }
    // Installs a handler for the program at the device path (replacing any earlier one).
    void SetProgram(const QString& devicePath, DeviceProgram program);
    // Installs a handler for program files that begin with `signature`.
    void SetProgramImage(const QByteArray& signature, DeviceProgram program);

    // Listens on a loopback address; false (reported) when the port cannot be had.
    bool Listen(const QHostAddress& address, quint16 port);
    quint16 Port() const;

    // Starts a device program as CreateProcess does: 0 and its process id, or the device error.
    uint32_t StartProgram(const ProcessStart& start, uint32_t& processId);
    // What became of a started program; false for a process id it does not know.
    bool ProcessEnd(uint32_t processId, DeviceProcessEnd& end) const;

    // A control line meant for the bridge (see HelpText()); false when it is not one.
    bool Control(const QString& line);
    static QString HelpText();

signals:
    void report(const QString& line);

private:
    void Accept();

    DeviceFileSystem files_;
    DeviceRegistry registry_;
    BridgeIdentity identity_;
    QHash<QString, DeviceProgram> programs_;  // by lower-case device path
    std::vector<std::pair<QByteArray, DeviceProgram>> images_;
    std::map<uint32_t, DeviceProcessEnd> processes_;  // the latest starts, by process id
    uint32_t nextProcess_ = 0x4000;
    QTcpServer* server_ = nullptr;
    int paceMs_ = 0;
};

// One connection's use of the bridge: its open files and registry keys. Handle() answers one
// request payload with one reply payload; it trusts nothing in the request.
class BridgeSession {
public:
    BridgeSession(DeviceBridge& bridge, const QHostAddress& peer);
    ~BridgeSession();
    BridgeSession(const BridgeSession&) = delete;
    BridgeSession& operator=(const BridgeSession&) = delete;

    QByteArray Handle(const QByteArray& request);

private:
    struct OpenFile;
    QByteArray Dispatch(uint16_t op, bridge::Reader& args);

    DeviceBridge& bridge_;
    QHostAddress peer_;
    std::map<uint32_t, std::unique_ptr<OpenFile>> files_;
    std::map<uint32_t, std::pair<uint32_t, QString>> keys_;  // handle → root, key path
    uint32_t nextHandle_ = 0x100;
};

// Text that a bridge address option is parsed from: "ADDR:PORT" on a loopback address.
bool ParseBridgeAddress(const QString& text, QHostAddress& address, quint16& port);
