/*
 * Serves a simulated device's remote API over TCP. DeviceBridge holds the state that every
 * connection shares: the device file system, the registry store, the program handlers and the ends
 * of recent process starts. Each accepted socket gets its own BridgeSession and an inbox buffer.
 * Whole frames are cut from the inbox, and each payload goes through Handle, which checks the
 * version, then Dispatch, which parses the arguments (refusing any trailing bytes) and builds one
 * reply. Open files and registry keys are per-session handles, so they last only as long as their
 * connection.
 */
#include "sim/device_bridge.h"

#include "link/remote_api.h"
#include "sim/cab_install.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <cstdio>

using bridge::Op;
using bridge::Reader;
using bridge::Writer;

namespace {

// The value type that SetDword stores; its data is always 4 little-endian bytes, whatever the
// host's byte order.
constexpr uint32_t kRegDword = 4;
// Per-session limits: CreateFile and RegOpenKey answer kNotSupported once a session holds this
// many.
constexpr size_t kMaxOpenFiles = 64;
constexpr size_t kMaxOpenKeys = 64;
// Only this many bytes of a shortcut file are read and parsed; anything after them is ignored.
constexpr qint64 kMaxShortcutFile = 2048;
// Attribute bits for FileAttributes and ListFolder: every non-folder gets the archive bit, and
// read-only is added when this process cannot write the file.
constexpr uint32_t kAttributeReadOnly = 1;
constexpr uint32_t kAttributeArchive = 32;

// Only the four roots 0x80000000 through 0x80000003 are accepted; RegOpenKey refuses any other
// with kInvalidParameter.
bool KnownRoot(uint32_t root)
{
    return root >= 0x80000000u && root <= 0x80000003u;
}

// Folds case and strips outer backslashes, so "\\Software\\X\\" and "software\\x" give the same
// text; inner doubled backslashes are kept as they are.
QString NormalKey(const QString& key)
{
    QString k = key.toLower();
    while (k.startsWith(u'\\')) {
        k.remove(0, 1);
    }
    while (k.endsWith(u'\\')) {
        k.chop(1);
    }
    return k;
}

// A reply with a status and nothing else; used for every error and for operations that return no
// data.
QByteArray Status(Op op, uint32_t status)
{
    return bridge::Reply(op, status).Bytes();
}

}  // namespace

// ---- registry ----

QString DeviceRegistry::KeyId(uint32_t root, const QString& key)
{
    // Root in hex, a backslash, then the normalised key: root 0x80000002 with "Software\\Apps"
    // gives "80000002\\software\\apps". DeleteKey's prefix test depends on that backslash
    // separator.
    return QString::number(root, 16) + u'\\' + NormalKey(key);
}

void DeviceRegistry::SetValue(uint32_t root, const QString& key, const QString& name, uint32_t type,
                              const QByteArray& data)
{
    QString path;
    // Registers every ancestor of the key so that HasKey finds the intermediate paths: "A\\B\\C"
    // inserts "a", "a\\b" and "a\\b\\c". A value set again under the same name, in any case,
    // replaces the earlier one.
    for (const QString& part : NormalKey(key).split(u'\\', Qt::SkipEmptyParts)) {
        path += (path.isEmpty() ? QString() : QStringLiteral("\\")) + part;
        keys_.insert(KeyId(root, path));
    }
    values_[KeyId(root, key)][name.toLower()] = Stored{type, data};
}

void DeviceRegistry::SetDword(uint32_t root, const QString& key, const QString& name, uint32_t value)
{
    QByteArray data(4, '\0');
    qToLittleEndian(value, data.data());
    SetValue(root, key, name, kRegDword, data);
}

bool DeviceRegistry::HasKey(uint32_t root, const QString& key) const
{
    // An empty key, or one made only of backslashes, always exists, so a root can be opened before
    // any value is set.
    return NormalKey(key).isEmpty() || keys_.count(KeyId(root, key)) != 0;
}

bool DeviceRegistry::Value(uint32_t root, const QString& key, const QString& name, uint32_t& type,
                           QByteArray& data) const
{
    // Looks up the key first, then the lower-cased name; on false, `type` and `data` are left
    // untouched.
    const auto k = values_.find(KeyId(root, key));
    if (k == values_.end()) {
        return false;
    }
    const auto v = k->second.find(name.toLower());
    if (v == k->second.end()) {
        return false;
    }
    type = v->second.type;
    data = v->second.data;
    return true;
}

void DeviceRegistry::DeleteKey(uint32_t root, const QString& key)
{
    const QString id = KeyId(root, key);
    for (auto it = keys_.begin(); it != keys_.end();) {
        // Removes the key and its descendants. The test against id plus a backslash keeps a
        // sibling such as "a\\bc" when "a\\b" is deleted. Assigning erase's result back to `it`
        // keeps the loop valid.
        it = (*it == id || it->startsWith(id + u'\\')) ? keys_.erase(it) : std::next(it);
    }
    for (auto it = values_.begin(); it != values_.end();) {
        it = (it->first == id || it->first.startsWith(id + u'\\')) ? values_.erase(it) : std::next(it);
    }
}

// ---- the bridge ----

DeviceBridge::DeviceBridge(const QString& hostRoot, const QString& pictureFolder, const BridgeIdentity& identity,
                           QObject* parent)
    : QObject(parent), files_(hostRoot), identity_(identity)
{
    files_.Prepare(pictureFolder);
    // The installer takes "/delete 1 \"<cabinet>\"", installs the cabinet and deletes it.
    SetProgram(kDeviceInstaller, [this](const ProcessStart& start, DeviceProcessEnd& end) -> uint32_t {
        // The cabinet path is whatever lies between the first and the last double quote: `/delete
        // 1 "\Temp\x.cab"` gives `\Temp\x.cab`. No quote, or a single one, fails the start with
        // kInvalidParameter.
        const qsizetype open = start.argument.indexOf(u'"');
        const qsizetype close = start.argument.lastIndexOf(u'"');
        if (open < 0 || close <= open) {
            return device_error::kInvalidParameter;
        }
        const QString cabinet = start.argument.mid(open + 1, close - open - 1);
        QString host;
        const uint32_t error = files_.Resolve(cabinet, host);
        if (error != 0) {
            return error;
        }
        if (!QFileInfo(host).isFile()) {
            return device_error::kFileNotFound;
        }
        // The installer has started; what it makes of the cabinet is its own affair, as on the device.
        QString problem;
        const bool installed = InstallCabinet(*this, cabinet, problem);
        // A refused cabinet still counts as a started program (the handler returns 0); the refusal
        // shows only in the end's exit code of 1 and its message.
        emit report(installed ? QStringLiteral("cab-installed %1").arg(cabinet)
                              : QStringLiteral("cab-refused %1: %2").arg(cabinet, problem));
        end.ended = true;
        end.exitCode = installed ? 0 : 1;
        end.message = problem;
        return 0;
    });
}

DeviceBridge::~DeviceBridge() = default;

void DeviceBridge::SetProgram(const QString& devicePath, DeviceProgram program)
{
    programs_.insert(devicePath.toLower(), std::move(program));
}

void DeviceBridge::SetProgramImage(const QByteArray& signature, DeviceProgram program)
{
    images_.emplace_back(signature, std::move(program));
}

bool DeviceBridge::Listen(const QHostAddress& address, quint16 port)
{
    // The report uses serverPort(), so when `port` is 0 it shows the port the system actually
    // chose.
    server_ = new QTcpServer(this);
    if (!server_->listen(address, port)) {
        emit report(QStringLiteral("bridge-failed %1:%2 %3").arg(address.toString()).arg(port).arg(server_->errorString()));
        return false;
    }
    connect(server_, &QTcpServer::newConnection, this, &DeviceBridge::Accept);
    emit report(QStringLiteral("bridge-listening %1:%2 %3").arg(address.toString()).arg(server_->serverPort()).arg(files_.Root()));
    return true;
}

quint16 DeviceBridge::Port() const
{
    // 0 until Listen has created the server.
    return server_ ? server_->serverPort() : 0;
}

void DeviceBridge::Accept()
{
    // Drains every pending connection. The pacer is the socket's child, and the session and inbox
    // are held only by lambdas connected in the socket's context, so all of them go away when the
    // socket is deleted.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        // Turns off Nagle's algorithm so that small replies leave at once instead of being held
        // back.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto session = std::make_shared<BridgeSession>(*this, socket->peerAddress());
        auto inbox = std::make_shared<QByteArray>();
        auto* pacer = new QTimer(socket);
        pacer->setSingleShot(true);
        // Answers the whole requests in the inbox: all at once, or one per pace interval.
        const auto answer = [this, socket, session, inbox, pacer] {
            // While the pacer runs, newly arrived bytes only accumulate; its timeout calls this
            // lambda again. With a pace of 200 ms and three frames arriving together, one reply
            // goes now and one each 200 ms after.
            if (pacer->isActive()) {
                return;
            }
            QByteArray payload;
            QByteArray replies;
            for (;;) {
                // TakeFrame removes one whole frame from the inbox; an incomplete tail stays there
                // for the next readyRead.
                const bridge::FrameResult result = bridge::TakeFrame(*inbox, payload);
                if (result == bridge::FrameResult::Incomplete) {
                    break;
                }
                if (result == bridge::FrameResult::Invalid) {
                    // A frame that lies about its length ends the connection; nothing is allocated.
                    socket->abort();
                    return;
                }
                // Replies are gathered and sent in one write, in request order.
                replies += bridge::Framed(session->Handle(payload));
                if (paceMs_ > 0) {
                    pacer->start(paceMs_);
                    break;
                }
            }
            if (!replies.isEmpty()) {
                socket->write(replies);
            }
        };
        // Using the socket as context ends this connection when the socket is destroyed.
        connect(socket, &QTcpSocket::readyRead, socket, [socket, inbox, answer] {
            inbox->append(socket->readAll());
            answer();
        });
        connect(pacer, &QTimer::timeout, socket, answer);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

bool DeviceBridge::Control(const QString& line)
{
    const QStringList words = line.trimmed().split(u' ', Qt::SkipEmptyParts);
    const QString command = words.value(0);
    if (command == u"bridge-pace") {
        // A missing, negative or non-numeric value gives 0, which means answer at once.
        paceMs_ = std::max(0, words.value(1).toInt());
    } else if (command == u"bridge-close") {
        if (server_ != nullptr) {
            // Accepted sockets are children of the server, so this finds every connection still
            // open; abort drops them without sending anything still queued.
            for (QTcpSocket* socket : server_->findChildren<QTcpSocket*>()) {
                socket->abort();
            }
        }
    } else {
        return false;
    }
    emit report(QStringLiteral("ok ") + command);
    return true;
}

QString DeviceBridge::HelpText()
{
    return QStringLiteral(
        "bridge-pace MS               the bridge answers one request every MS ms (0: at once)\n"
        "bridge-close                 the bridge drops its connections\n");
}

uint32_t DeviceBridge::StartProgram(const ProcessStart& start, uint32_t& processId)
{
    QString host;
    DeviceProcessEnd end;
    // The device path must resolve even for programs with handlers. Then comes the exact handler
    // by lower-case path, then the file must exist, then its first 64 bytes are matched against
    // image signatures in install order, and the first match wins. An existing file that matches
    // no signature starts with its end left at the default, so it runs on.
    uint32_t error = files_.Resolve(start.program, host);
    if (error == 0) {
        const auto handler = programs_.constFind(start.program.toLower());
        if (handler != programs_.constEnd()) {
            error = (*handler)(start, end);
        } else if (!QFileInfo(host).isFile()) {
            error = device_error::kFileNotFound;
        } else {
            QFile file(host);
            const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(64) : QByteArray();
            for (const auto& [signature, program] : images_) {
                if (head.startsWith(signature)) {
                    error = program(start, end);
                    break;
                }
            }
        }
    }
    emit report(error == 0 ? QStringLiteral("process-start %1 %2").arg(start.program, start.argument)
                           : QStringLiteral("process-failed %1 %2 %3").arg(start.program).arg(error).arg(start.argument));
    if (error == 0) {
        // The device keeps the ends of its latest starts only.
        constexpr std::size_t kKeptProcesses = 256;
        // Ids rise from 0x4000, so the map's first entry is the oldest start. The 257th start
        // drops it, and ProcessResult then answers kInvalidHandle for that id.
        processId = nextProcess_++;
        processes_[processId] = end;
        if (processes_.size() > kKeptProcesses) {
            processes_.erase(processes_.begin());
        }
    }
    return error;
}

bool DeviceBridge::ProcessEnd(uint32_t processId, DeviceProcessEnd& end) const
{
    const auto found = processes_.find(processId);
    if (found == processes_.end()) {
        return false;
    }
    // Copies the stored end; the stored record stays, so it can be asked about again.
    end = found->second;
    return true;
}

// ---- one connection ----

struct BridgeSession::OpenFile {
    // `writing` decides whether WriteFile or ReadFile accepts the handle; the device path is used
    // only in the file-written report.
    QFile file;
    QString devicePath;
    bool writing = false;
};

BridgeSession::BridgeSession(DeviceBridge& bridge, const QHostAddress& peer) : bridge_(bridge), peer_(peer) {}

BridgeSession::~BridgeSession() = default;

QByteArray BridgeSession::Handle(const QByteArray& request)
{
    // Every payload starts with two 16-bit fields, the version and then the operation. A payload
    // too short for them is answered as Hello, since its operation cannot be known; on a version
    // mismatch the operation is echoed with kNotSupported.
    Reader args(request);
    const uint16_t version = args.U16();
    const uint16_t op = args.U16();
    if (!args.Ok()) {
        return Status(Op::Hello, device_error::kInvalidParameter);
    }
    if (version != bridge::kVersion) {
        return Status(static_cast<Op>(op), device_error::kNotSupported);
    }
    return Dispatch(op, args);
}

QByteArray BridgeSession::Dispatch(uint16_t code, Reader& args)
{
    // Any 16-bit value is cast; one that matches no case falls through the switch to kNotSupported
    // at the end.
    const Op op = static_cast<Op>(code);
    DeviceFileSystem& files = bridge_.Files();
    // Reads a device path argument and resolves it; `error` is set when it is refused.
    auto path = [&](QString& device, QString& host) -> uint32_t {
        device = args.Str();
        if (!args.Ok()) {
            return device_error::kInvalidParameter;
        }
        return files.Resolve(device, host);
    };
    QString device;
    QString host;

    switch (op) {
    case Op::Hello:
        // Every operation refuses trailing bytes with kInvalidParameter, the same as missing ones.
        if (!args.AtEnd()) {
            return Status(op, device_error::kInvalidParameter);
        }
        return bridge::Reply(op, 0).Str(bridge_.Identity().platform).Bytes();

    case Op::SpecialFolder: {
        const uint32_t id = args.U32();
        if (!args.AtEnd()) {
            return Status(op, device_error::kInvalidParameter);
        }
        // Only these two folder ids are known; any other is refused.
        if (id == uint32_t(kCsidlPrograms)) {
            return bridge::Reply(op, 0).Str(kDeviceProgramsFolder).Bytes();
        }
        if (id == uint32_t(kCsidlStartup)) {
            return bridge::Reply(op, 0).Str(kDeviceStartupFolder).Bytes();
        }
        return Status(op, device_error::kInvalidParameter);
    }

    case Op::ShortcutTarget: {
        if (const uint32_t e = path(device, host); e != 0 || !args.AtEnd()) {
            return Status(op, e != 0 ? e : device_error::kInvalidParameter);
        }
        QFile file(host);
        if (!QFileInfo(host).isFile() || !file.open(QIODevice::ReadOnly)) {
            return Status(op, device_error::kFileNotFound);
        }
        // The device's shortcut file: "<length>#<command line>", optionally ended by a line break.
        const QString text = QString::fromUtf8(file.read(kMaxShortcutFile)).trimmed();
        const qsizetype hash = text.indexOf(u'#');
        bool numeric = false;
        text.left(hash).toUInt(&numeric);
        if (hash <= 0 || !numeric || text.size() - hash - 1 > kDeviceMaxPath) {
            return Status(op, device_error::kInvalidParameter);
        }
        return bridge::Reply(op, 0).Str(text.mid(hash + 1)).Bytes();
    }

    case Op::RegOpenKey: {
        const uint32_t root = args.U32();
        const QString key = args.Str();
        if (!args.AtEnd() || !KnownRoot(root)) {
            return Status(op, device_error::kInvalidParameter);
        }
        // An unknown key answers kFileNotFound before the open-key limit is checked.
        if (!bridge_.Registry().HasKey(root, key)) {
            return Status(op, device_error::kFileNotFound);
        }
        if (keys_.size() >= kMaxOpenKeys) {
            return Status(op, device_error::kNotSupported);
        }
        // Files and keys draw from one counter, so a key handle never equals a file handle, and
        // CloseHandle answers kInvalidHandle for a key. The key text is stored as given and
        // normalised on each lookup.
        const uint32_t handle = nextHandle_++;
        keys_[handle] = {root, key};
        return bridge::Reply(op, 0).U32(handle).Bytes();
    }

    case Op::RegQueryValue: {
        const uint32_t handle = args.U32();
        const QString name = args.Str();
        if (!args.AtEnd()) {
            return Status(op, device_error::kInvalidParameter);
        }
        const auto key = keys_.find(handle);
        if (key == keys_.end()) {
            return Status(op, device_error::kInvalidHandle);
        }
        uint32_t type = 0;
        QByteArray data;
        if (!bridge_.Registry().Value(key->second.first, key->second.second, name, type, data)) {
            return Status(op, device_error::kFileNotFound);
        }
        // Data longer than kMaxBlock is cut to kMaxBlock in the reply.
        return bridge::Reply(op, 0).U32(type).Block(data.left(bridge::kMaxBlock)).Bytes();
    }

    case Op::RegCloseKey: {
        const uint32_t handle = args.U32();
        if (!args.AtEnd()) {
            return Status(op, device_error::kInvalidParameter);
        }
        return Status(op, keys_.erase(handle) != 0 ? 0 : device_error::kInvalidHandle);
    }

    case Op::CreateProcess: {
        ProcessStart start;
        start.program = args.Str();
        start.argument = args.Str();
        start.peer = peer_;
        // The peer address is passed so that handlers know which PC connected. An empty program,
        // or either string longer than kDeviceMaxPath, is refused.
        if (!args.AtEnd() || start.program.isEmpty() || start.program.size() > kDeviceMaxPath ||
            start.argument.size() > kDeviceMaxPath) {
            return Status(op, device_error::kInvalidParameter);
        }
        uint32_t processId = 0;
        const uint32_t error = bridge_.StartProgram(start, processId);
        if (error != 0) {
            return Status(op, error);
        }
        return bridge::Reply(op, 0).U32(processId).Bytes();
    }

    case Op::ProcessResult: {
        const uint32_t processId = args.U32();
        DeviceProcessEnd end;
        if (!args.AtEnd()) {
            return Status(op, device_error::kInvalidParameter);
        }
        if (!bridge_.ProcessEnd(processId, end)) {
            return Status(op, device_error::kInvalidHandle);
        }
        // The first field is 0 while the program runs on; the message is cut to kMaxString.
        return bridge::Reply(op, 0).U32(end.ended ? 1u : 0u).U32(end.exitCode).Str(end.message.left(bridge::kMaxString)).Bytes();
    }

    case Op::FileAttributes: {
        if (const uint32_t e = path(device, host); e != 0 || !args.AtEnd()) {
            return Status(op, e != 0 ? e : device_error::kInvalidParameter);
        }
        const QFileInfo info(host);
        if (!info.exists()) {
            return Status(op, device_error::kFileNotFound);
        }
        uint32_t attributes = info.isDir() ? kFileAttributeDirectory : kAttributeArchive;
        if (!info.isWritable()) {
            attributes |= kAttributeReadOnly;
        }
        return bridge::Reply(op, 0).U32(attributes).Bytes();
    }

    case Op::CreateFile: {
        // The path is read before the mode, so both arguments are consumed before either error is
        // reported.
        const uint32_t e = path(device, host);
        const uint32_t mode = args.U32();
        if (e != 0 || !args.AtEnd()) {
            return Status(op, e != 0 ? e : device_error::kInvalidParameter);
        }
        if (files_.size() >= kMaxOpenFiles) {
            return Status(op, device_error::kNotSupported);
        }
        const QFileInfo info(host);
        auto open = std::make_unique<OpenFile>();
        open->devicePath = device;
        open->file.setFileName(host);
        // Writing creates or truncates the file but never creates its folder. Reading needs an
        // existing regular file; a folder gives kAccessDenied.
        if (mode == bridge::kOpenWrite) {
            if (info.isDir()) {
                return Status(op, device_error::kAccessDenied);
            }
            if (!info.dir().exists()) {
                return Status(op, device_error::kPathNotFound);
            }
            if (!open->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                return Status(op, device_error::kAccessDenied);
            }
            open->writing = true;
        } else if (mode == bridge::kOpenRead) {
            if (!info.isFile()) {
                return Status(op, info.exists() ? device_error::kAccessDenied : device_error::kFileNotFound);
            }
            if (!open->file.open(QIODevice::ReadOnly)) {
                return Status(op, device_error::kAccessDenied);
            }
        } else {
            return Status(op, device_error::kInvalidParameter);
        }
        const uint32_t handle = nextHandle_++;
        // The session owns the open file; erasing the entry destroys the QFile, which closes it.
        files_[handle] = std::move(open);
        return bridge::Reply(op, 0).U32(handle).Bytes();
    }

    case Op::WriteFile: {
        const uint32_t handle = args.U32();
        const QByteArray data = args.Block();
        if (!args.AtEnd()) {
            return Status(op, device_error::kInvalidParameter);
        }
        const auto open = files_.find(handle);
        if (open == files_.end() || !open->second->writing) {
            return Status(op, device_error::kInvalidHandle);
        }
        // A short write answers kAccessDenied and leaves the handle open.
        const qint64 written = open->second->file.write(data);
        if (written != data.size()) {
            return Status(op, device_error::kAccessDenied);
        }
        return bridge::Reply(op, 0).U32(uint32_t(written)).Bytes();
    }

    case Op::ReadFile: {
        const uint32_t handle = args.U32();
        const uint32_t most = args.U32();
        if (!args.AtEnd() || most > bridge::kMaxBlock) {
            return Status(op, device_error::kInvalidParameter);
        }
        const auto open = files_.find(handle);
        if (open == files_.end() || open->second->writing) {
            return Status(op, device_error::kInvalidHandle);
        }
        // At most `most` bytes; an empty block means the end of the file has been reached.
        const QByteArray data = open->second->file.read(most);
        return bridge::Reply(op, 0).Block(data).Bytes();
    }

    case Op::CloseHandle: {
        const uint32_t handle = args.U32();
        if (!args.AtEnd()) {
            return Status(op, device_error::kInvalidParameter);
        }
        const auto open = files_.find(handle);
        if (open == files_.end()) {
            return Status(op, device_error::kInvalidHandle);
        }
        // Only writers are flushed. On a flush failure the handle is still erased, and
        // kAccessDenied reports the failure.
        const bool ok = !open->second->writing || open->second->file.flush();
        if (open->second->writing) {
            emit bridge_.report(QStringLiteral("file-written %1 %2").arg(open->second->devicePath).arg(open->second->file.size()));
        }
        files_.erase(open);
        return Status(op, ok ? 0 : device_error::kAccessDenied);
    }

    case Op::Version: {
        if (!args.AtEnd()) {
            return Status(op, device_error::kInvalidParameter);
        }
        const BridgeIdentity& id = bridge_.Identity();
        // The platform field is always 3 and the trailing string empty, whatever the identity
        // says.
        constexpr uint32_t kPlatformWindowsCe = 3;
        return bridge::Reply(op, 0).U32(id.osMajor).U32(id.osMinor).U32(id.osBuild).U32(kPlatformWindowsCe).Str({}).Bytes();
    }

    case Op::SystemInfo: {
        if (!args.AtEnd()) {
            return Status(op, device_error::kInvalidParameter);
        }
        const uint16_t architecture = bridge_.Identity().processorArchitecture;
        // Processor type: StrongARM for ARM images, a Pentium for x86 ones.
        const uint32_t type = architecture == kProcessorArchitectureArm ? 2577 : 586;
        return bridge::Reply(op, 0).U16(architecture).U32(type).U32(4096).U32(1).Bytes();
    }

    case Op::ListFolder: {
        if (const uint32_t e = path(device, host); e != 0 || !args.AtEnd()) {
            return Status(op, e != 0 ? e : device_error::kInvalidParameter);
        }
        const QFileInfo folder(host);
        if (!folder.isDir()) {
            return Status(op, folder.exists() ? device_error::kInvalidName : device_error::kPathNotFound);
        }
        // Hidden and system entries are included, sorted with folders first and names without
        // regard to case. The listing is cut to kMaxListing after sorting, so the last names are
        // the ones dropped.
        QFileInfoList entries = QDir(host).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                             QDir::NoDotAndDotDot,
                                                         QDir::Name | QDir::IgnoreCase | QDir::DirsFirst);
        if (entries.size() > qsizetype(bridge::kMaxListing)) {
            entries.resize(bridge::kMaxListing);
        }
        Writer reply = bridge::Reply(op, 0);
        reply.U32(uint32_t(entries.size()));
        for (const QFileInfo& entry : entries) {
            // A symbolic link to a folder is listed as a file.
            const bool isFolder = entry.isDir() && !entry.isSymLink();
            reply.Str(entry.fileName())
                .U32(isFolder ? kFileAttributeDirectory : kAttributeArchive)
                .U64(isFolder ? 0 : uint64_t(entry.size()))
                .U64(bridge::ToFileTime(entry.lastModified().toMSecsSinceEpoch()));
        }
        return reply.Bytes();
    }

    case Op::DeleteFile: {
        if (const uint32_t e = path(device, host); e != 0 || !args.AtEnd()) {
            return Status(op, e != 0 ? e : device_error::kInvalidParameter);
        }
        const QFileInfo info(host);
        if (!info.exists()) {
            return Status(op, device_error::kFileNotFound);
        }
        // Only regular files are deleted; a folder answers kAccessDenied.
        if (!info.isFile() || !QFile::remove(host)) {
            return Status(op, device_error::kAccessDenied);
        }
        return Status(op, 0);
    }

    case Op::CreateFolder: {
        if (const uint32_t e = path(device, host); e != 0 || !args.AtEnd()) {
            return Status(op, e != 0 ? e : device_error::kInvalidParameter);
        }
        const QFileInfo info(host);
        if (info.exists()) {
            return Status(op, device_error::kAlreadyExists);
        }
        if (!info.dir().exists()) {
            return Status(op, device_error::kPathNotFound);
        }
        // mkdir creates one level; the parent must already exist, as checked above.
        return Status(op, QDir().mkdir(host) ? 0 : device_error::kAccessDenied);
    }

    case Op::MoveFile: {
        QString toDevice;
        QString toHost;
        // Both paths are read before the flags, and the flags may hold no bit other than
        // kMoveReplace.
        const uint32_t fromError = path(device, host);
        const uint32_t toError = path(toDevice, toHost);
        const uint32_t flags = args.U32();
        if (fromError != 0 || toError != 0 || !args.AtEnd() || (flags & ~bridge::kMoveReplace) != 0) {
            // The source's error takes precedence, then the destination's, then kInvalidParameter.
            return Status(op, fromError != 0 ? fromError : toError != 0 ? toError : device_error::kInvalidParameter);
        }
        const QFileInfo from(host);
        const QFileInfo to(toHost);
        if (!from.isFile()) {
            return Status(op, from.exists() ? device_error::kAccessDenied : device_error::kFileNotFound);
        }
        // Moving onto a folder is refused rather than placing the file inside it.
        if (to.isDir()) {
            return Status(op, device_error::kAccessDenied);
        }
        if (to.exists() && (flags & bridge::kMoveReplace) == 0) {
            return Status(op, device_error::kAlreadyExists);
        }
        if (!to.dir().exists()) {
            return Status(op, device_error::kPathNotFound);
        }
        // rename() puts the new file in place of an old one in one step.
        if (::rename(QFile::encodeName(host).constData(), QFile::encodeName(toHost).constData()) != 0) {
            return Status(op, device_error::kAccessDenied);
        }
        emit bridge_.report(QStringLiteral("file-moved %1 %2").arg(device, toDevice));
        return Status(op, 0);
    }

    case Op::RemoveFolder: {
        if (const uint32_t e = path(device, host); e != 0 || !args.AtEnd()) {
            return Status(op, e != 0 ? e : device_error::kInvalidParameter);
        }
        const QFileInfo info(host);
        // The file-system root can never be removed. The folder must be empty, counting hidden and
        // system entries.
        if (!info.isDir() || host == files.Root()) {
            return Status(op, info.exists() ? device_error::kAccessDenied : device_error::kPathNotFound);
        }
        if (!QDir(host).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            return Status(op, device_error::kDirNotEmpty);
        }
        return Status(op, QDir().rmdir(host) ? 0 : device_error::kAccessDenied);
    }
    }
    return Status(op, device_error::kNotSupported);
}

bool ParseBridgeAddress(const QString& text, QHostAddress& address, quint16& port)
{
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0) {
        return false;
    }
    address = QHostAddress(text.left(colon));
    bool ok = false;
    const uint value = text.mid(colon + 1).toUInt(&ok);
    port = quint16(value);
    return ok && value > 0 && value < 65536 && address.isLoopback() &&
           address.protocol() == QAbstractSocket::IPv4Protocol;
}
