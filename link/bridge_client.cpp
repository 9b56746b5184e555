/*
 * A blocking client for the bridge protocol over a non-blocking TCP socket. Each call follows the
 * same path: build a request with bridge::Request, let Call send it and read one reply, let
 * CheckHead check the reply head, then parse the result fields and require that the payload ends
 * exactly there. The error helpers share one rule: Fail records a device error and keeps the
 * connection, because the stream is still in step. Broken closes the connection, so every later
 * call stops at the open_ check. Init must succeed before any call does. WriteBlocks pipelines its
 * requests over the same inbox_ that Receive fills.
 */
#include "link/bridge_client.h"

#include <QElapsedTimer>
#include <QTimeZone>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using bridge::Op;
using bridge::Reader;
using bridge::Writer;

namespace {

// How often a wait looks at the caller's interrupt.
constexpr int kInterruptCheckMs = 50;

// Waits for `events` on fd within the time left; false on time-out, error or interruption.
bool WaitFor(int fd, short events, const QElapsedTimer& clock, int timeoutMs, const std::function<bool()>& interrupted)
{
    for (;;) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            return false;
        }
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min<qint64>(left, kInterruptCheckMs)));
        if (n > 0) {
            return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        }
        // A device that answers is waited for; only one that keeps silent is given up on.
        if ((n < 0 && errno != EINTR) || (n == 0 && interrupted && interrupted())) {
            return false;
        }
    }
}

// Writes in flight at once while a file is copied.
constexpr size_t kWritesInFlight = 32;

}  // namespace

BridgeClient::BridgeClient(const QHostAddress& address, quint16 port, int callTimeoutMs)
    : address_(address), port_(port), callTimeoutMs_(callTimeoutMs)
{
}

BridgeClient::~BridgeClient()
{
    Close();
}

bool BridgeClient::Open(int waitMs)
{
    // Any earlier socket, inbox and failure are dropped first. Open itself never sets open_; Init
    // does that once the socket is up.
    Close();
    if (address_.protocol() != QAbstractSocket::IPv4Protocol || port_ == 0) {
        return false;
    }
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        return false;
    }
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port_);
    to.sin_addr.s_addr = htonl(address_.toIPv4Address());
    QElapsedTimer clock;
    clock.start();
    // A non-blocking connect usually returns EINPROGRESS. Writability then means the attempt has
    // ended, and SO_ERROR tells whether it succeeded.
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) != 0) {
        if (errno != EINPROGRESS || !WaitFor(fd_, POLLOUT, clock, waitMs, Interrupt())) {
            Close();
            return false;
        }
        int error = 0;
        socklen_t size = sizeof(error);
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            Close();
            return false;
        }
    }
    return true;
}

void BridgeClient::Close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // failure_ and inbox_ are cleared, so nothing from the old connection leaks into the next one.
    open_ = false;
    failure_ = 0;
    inbox_.clear();
}

bool BridgeClient::Send(const QByteArray& frame, int timeoutMs)
{
    QElapsedTimer clock;
    // One clock covers the whole frame, so timeoutMs bounds the entire send, not each partial
    // write.
    clock.start();
    qsizetype sent = 0;
    while (sent < frame.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE.
        const ssize_t n = ::send(fd_, frame.constData() + sent, size_t(frame.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A failed wait leaves failure_ at zero, so Lost() reports it as an interrupt or
            // time-out.
            if (!WaitFor(fd_, POLLOUT, clock, timeoutMs, Interrupt())) {
                return false;
            }
        } else {
            failure_ = device_error::kNotConnected;
            return false;
        }
    }
    return true;
}

bool BridgeClient::Receive(QByteArray& payload, uint32_t limit, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // A frame already in inbox_ is taken before reading again. One recv can bring several
        // frames, for example pipelined WriteBlocks replies.
        switch (bridge::TakeFrame(inbox_, payload, limit)) {
        case bridge::FrameResult::Complete:
            return true;
        case bridge::FrameResult::Invalid:
            failure_ = device_error::kInvalidParameter;
            return false;
        case bridge::FrameResult::Incomplete:
            break;
        }
        char chunk[64 * 1024];
        const ssize_t n = ::recv(fd_, chunk, sizeof(chunk), 0);
        if (n > 0) {
            inbox_.append(chunk, n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(fd_, POLLIN, clock, timeoutMs, Interrupt())) {
                return false;
            }
        } else {
            failure_ = device_error::kNotConnected;  // closed or failed
            return false;
        }
    }
}

bool BridgeClient::Fail(uint32_t error)
{
    lastError_ = error;
    return false;
}

uint32_t BridgeClient::Lost() const
{
    if (failure_ != 0) {
        return failure_;
    }
    // Any failure_ recorded by Send or Receive wins. Otherwise the interrupt decides between
    // aborted and timed out.
    return Interrupted() ? device_error::kOperationAborted : device_error::kTimeout;
}

bool BridgeClient::Broken(uint32_t error)
{
    // Close clears failure_. A call such as Broken(Lost()) still works, because its argument is
    // evaluated before the Close.
    Close();
    return Fail(error);
}

bool BridgeClient::CheckHead(Op op, Reader& reply)
{
    const uint16_t version = reply.U16();
    const uint16_t answered = reply.U16();
    const uint32_t status = reply.U32();
    // A truncated head or an answer to another operation means the stream can't be trusted, so the
    // connection is dropped.
    if (!reply.Ok() || answered != static_cast<uint16_t>(op)) {
        return Broken(device_error::kInvalidParameter);
    }
    if (version != bridge::kVersion) {
        return Broken(device_error::kNotSupported);
    }
    // A device error status arrives in a well-formed frame, so the connection stays usable.
    if (status != 0) {
        return Fail(status);
    }
    return true;
}

bool BridgeClient::Call(const Writer& request, QByteArray& storage, Reader& reply, uint32_t limit)
{
    if (!request.Ok()) {
        // A path too long for the protocol is refused, never shortened into another path.
        return Fail(device_error::kFilenameTooLong);
    }
    if (!open_) {
        return Fail(device_error::kNotConnected);
    }
    // A request payload starts with the version (u16) and then the op (u16), so the op sits at
    // byte offset 2. It is used later to match the reply.
    const Op op = static_cast<Op>(qFromLittleEndian<uint16_t>(request.Bytes().constData() + 2));
    if (!Send(request.Frame(), callTimeoutMs_) || !Receive(storage, limit, callTimeoutMs_)) {
        return Broken(Lost());
    }
    // `reply` points into `storage`, so the caller's storage must outlive it. This is why each
    // method declares storage before its Reader.
    reply = Reader(storage);
    return CheckHead(op, reply);
}

bool BridgeClient::Init(int waitMs)
{
    QElapsedTimer clock;
    clock.start();
    if (!Open(waitMs)) {
        return Fail(device_error::kNotConnected);
    }
    open_ = true;
    // The greeting gets whatever remains of waitMs after the connect, but never less than 1 ms.
    // With waitMs 3000 and a 3200 ms connect, max(1, -200) gives 1.
    const int left = std::max<int>(1, waitMs - int(clock.elapsed()));
    QByteArray storage;
    if (!Send(bridge::Request(Op::Hello).Frame(), left) || !Receive(storage, bridge::kMaxFrame, left)) {
        return Broken(device_error::kNotConnected);
    }
    Reader reply(storage);
    if (!CheckHead(Op::Hello, reply)) {
        // CheckHead keeps the connection open on a nonzero status, so Close is needed here to
        // leave Init failed and closed.
        Close();
        return false;
    }
    platform_ = reply.Str();
    // The platform name must be the last field; any trailing bytes count as malformed.
    if (!reply.AtEnd()) {
        return Broken(device_error::kInvalidParameter);
    }
    return true;
}

void BridgeClient::Uninit()
{
    Close();
}

bool BridgeClient::GetSpecialFolderPath(int folder, QString& path)
{
    QByteArray storage;
    Reader reply(storage);
    if (!Call(bridge::Request(Op::SpecialFolder).U32(uint32_t(folder)), storage, reply)) {
        return false;
    }
    const QString text = reply.Str();
    // A path longer than kDeviceMaxPath is treated as a malformed reply and drops the connection.
    // `path` is written only on success.
    if (!reply.AtEnd() || text.size() > kDeviceMaxPath) {
        return Broken(device_error::kInvalidParameter);
    }
    path = text;
    return true;
}

bool BridgeClient::GetShortcutTarget(const QString& shortcut, QString& target)
{
    QByteArray storage;
    Reader reply(storage);
    if (!Call(bridge::Request(Op::ShortcutTarget).Str(shortcut), storage, reply)) {
        return false;
    }
    const QString text = reply.Str();
    if (!reply.AtEnd() || text.size() > kDeviceMaxPath) {
        return Broken(device_error::kInvalidParameter);
    }
    target = text;
    return true;
}

// Returns 0 or an error code instead of a bool, and sets `key` only on success.
uint32_t BridgeClient::RegOpenKey(uint32_t root, const QString& subKey, uint32_t& key)
{
    QByteArray storage;
    Reader reply(storage);
    if (!Call(bridge::Request(Op::RegOpenKey).U32(root).Str(subKey), storage, reply)) {
        return lastError_;
    }
    const uint32_t opened = reply.U32();
    if (!reply.AtEnd()) {
        Broken(device_error::kInvalidParameter);
        return lastError_;
    }
    key = opened;
    return 0;
}

uint32_t BridgeClient::RegQueryDword(uint32_t key, const QString& name, uint32_t& value)
{
    QByteArray storage;
    Reader reply(storage);
    if (!Call(bridge::Request(Op::RegQueryValue).U32(key).Str(name), storage, reply)) {
        return lastError_;
    }
    // The type field is read only to step past it.
    reply.U32();  // the value's type; the callers rely on its size
    const QByteArray data = reply.Block();
    if (!reply.AtEnd()) {
        Broken(device_error::kInvalidParameter);
        return lastError_;
    }
    // A value of the wrong size came in a well-formed frame, so Fail keeps the connection. For
    // example, an 8-byte value gives kInvalidParameter.
    if (data.size() != 4) {
        Fail(device_error::kInvalidParameter);
        return lastError_;
    }
    value = qFromLittleEndian<uint32_t>(data.constData());
    return 0;
}

uint32_t BridgeClient::RegCloseKey(uint32_t key)
{
    QByteArray storage;
    Reader reply(storage);
    return Call(bridge::Request(Op::RegCloseKey).U32(key), storage, reply) ? 0 : lastError_;
}

bool BridgeClient::CreateProcess(const QString& program, const QString& argument, uint32_t& processId)
{
    // Both strings are checked before anything is sent, so an overlong one never reaches the
    // device.
    if (program.size() > kDeviceMaxPath || argument.size() > kDeviceMaxPath) {
        return Fail(device_error::kFilenameTooLong);
    }
    QByteArray storage;
    Reader reply(storage);
    if (!Call(bridge::Request(Op::CreateProcess).Str(program).Str(argument), storage, reply)) {
        return false;
    }
    processId = reply.U32();
    // Broken always returns false, so this yields true only when the reply ended exactly after the
    // id.
    return reply.AtEnd() || Broken(device_error::kInvalidParameter);
}

bool BridgeClient::ProcessResult(uint32_t processId, DeviceProcessEnd& end)
{
    QByteArray storage;
    Reader reply(storage);
    if (!Call(bridge::Request(Op::ProcessResult).U32(processId), storage, reply)) {
        return false;
    }
    end.ended = reply.U32() != 0;
    end.exitCode = reply.U32();
    end.message = reply.Str();
    return reply.AtEnd() || Broken(device_error::kInvalidParameter);
}

uint32_t BridgeClient::GetFileAttributes(const QString& path)
{
    QByteArray storage;
    Reader reply(storage);
    if (!Call(bridge::Request(Op::FileAttributes).Str(path), storage, reply)) {
        // On failure the result is kInvalidFileAttributes, and LastError() holds the reason.
        return kInvalidFileAttributes;
    }
    const uint32_t attributes = reply.U32();
    if (!reply.AtEnd()) {
        Broken(device_error::kInvalidParameter);
        return kInvalidFileAttributes;
    }
    return attributes;
}

uint32_t BridgeClient::OpenFile(const QString& path, uint32_t mode)
{
    QByteArray storage;
    Reader reply(storage);
    // The mode field selects write/always-create (kOpenWrite) or read/existing (kOpenRead).
    if (!Call(bridge::Request(Op::CreateFile).Str(path).U32(mode), storage, reply)) {
        return kInvalidDeviceHandle;
    }
    const uint32_t handle = reply.U32();
    if (!reply.AtEnd()) {
        Broken(device_error::kInvalidParameter);
        return kInvalidDeviceHandle;
    }
    return handle;
}

uint32_t BridgeClient::CreateFile(const QString& path)
{
    return OpenFile(path, bridge::kOpenWrite);
}

uint32_t BridgeClient::OpenFileForRead(const QString& path)
{
    return OpenFile(path, bridge::kOpenRead);
}

bool BridgeClient::WriteFile(uint32_t handle, const char* data, int size)
{
    // The size limit is checked before building the request, so a too-large block fails without
    // touching the connection.
    if (size < 0 || uint32_t(size) > bridge::kMaxBlock) {
        return Fail(device_error::kInvalidParameter);
    }
    QByteArray storage;
    Reader reply(storage);
    if (!Call(bridge::Request(Op::WriteFile).U32(handle).Block(data, uint32_t(size)), storage, reply)) {
        return false;
    }
    const uint32_t written = reply.U32();
    if (!reply.AtEnd()) {
        return Broken(device_error::kInvalidParameter);
    }
    // A short write keeps the connection but reports kAccessDenied.
    return written == uint32_t(size) || Fail(device_error::kAccessDenied);
}

bool BridgeClient::WriteBlocks(uint32_t handle, const std::vector<QByteArray>& blocks)
{
    if (!open_) {
        return Fail(device_error::kNotConnected);
    }
    // Requests go out ahead of their replies; every reply is still checked, in order.
    size_t sent = 0;
    size_t answered = 0;
    bool ok = true;
    QByteArray storage;
    while (answered < blocks.size()) {
        if (Interrupted()) {
            return Broken(device_error::kOperationAborted);
        }
        // At most kWritesInFlight requests are unanswered at once. With 100 blocks, blocks 0 to 31
        // go out first; then each reply read lets one more request out.
        while (sent < blocks.size() && sent - answered < kWritesInFlight) {
            const QByteArray& block = blocks[sent];
            if (uint32_t(block.size()) > bridge::kMaxBlock) {
                // Earlier requests are already on the wire with unread replies, so the connection
                // is dropped rather than failed alone.
                return Broken(device_error::kInvalidParameter);
            }
            if (!Send(bridge::Request(Op::WriteFile).U32(handle).Block(block).Frame(), callTimeoutMs_)) {
                return Broken(Lost());
            }
            ++sent;
        }
        if (!Receive(storage, bridge::kMaxFrame, callTimeoutMs_)) {
            return Broken(Lost());
        }
        Reader reply(storage);
        if (!CheckHead(Op::WriteFile, reply)) {
            // If CheckHead dropped the connection, stop now. Otherwise it was a device status, and
            // the loop goes on so that every outstanding reply is read and the stream stays in
            // step.
            if (!open_) {
                return false;
            }
            ok = false;
        } else {
            const uint32_t written = reply.U32();
            if (!reply.AtEnd()) {
                return Broken(device_error::kInvalidParameter);
            }
            // Replies come in request order, so blocks[answered] is the block this reply belongs
            // to.
            if (written != uint32_t(blocks[answered].size())) {
                ok = Fail(device_error::kAccessDenied);
            }
        }
        ++answered;
    }
    // False if any block failed; LastError() then holds the error of the last block that failed.
    return ok;
}

bool BridgeClient::ReadFile(uint32_t handle, int maxBytes, QByteArray& data)
{
    if (maxBytes <= 0 || uint32_t(maxBytes) > bridge::kMaxBlock) {
        return Fail(device_error::kInvalidParameter);
    }
    QByteArray storage;
    Reader reply(storage);
    if (!Call(bridge::Request(Op::ReadFile).U32(handle).U32(uint32_t(maxBytes)), storage, reply)) {
        return false;
    }
    QByteArray block = reply.Block();
    // A block longer than the amount asked for is treated as malformed.
    if (!reply.AtEnd() || block.size() > maxBytes) {
        return Broken(device_error::kInvalidParameter);
    }
    data = std::move(block);
    return true;
}

bool BridgeClient::CloseHandle(uint32_t handle)
{
    QByteArray storage;
    Reader reply(storage);
    return Call(bridge::Request(Op::CloseHandle).U32(handle), storage, reply);
}

bool BridgeClient::GetVersion(DeviceVersion& version)
{
    QByteArray storage;
    Reader reply(storage);
    if (!Call(bridge::Request(Op::Version), storage, reply)) {
        return false;
    }
    // Fields are parsed into a local first, so `version` is left untouched when the reply is
    // malformed. GetSystemInfo does the same.
    DeviceVersion v;
    v.major = reply.U32();
    v.minor = reply.U32();
    v.build = reply.U32();
    v.platformId = reply.U32();
    v.servicePack = reply.Str();
    if (!reply.AtEnd()) {
        return Broken(device_error::kInvalidParameter);
    }
    version = v;
    return true;
}

bool BridgeClient::GetSystemInfo(DeviceSystemInfo& info)
{
    QByteArray storage;
    Reader reply(storage);
    if (!Call(bridge::Request(Op::SystemInfo), storage, reply)) {
        return false;
    }
    DeviceSystemInfo s;
    s.processorArchitecture = reply.U16();
    s.processorType = reply.U32();
    s.pageSize = reply.U32();
    s.processors = reply.U32();
    if (!reply.AtEnd()) {
        return Broken(device_error::kInvalidParameter);
    }
    info = s;
    return true;
}

uint32_t BridgeClient::FirstDevicePlatform(QString& platform)
{
    // The greeting carries it; outside a use, a short use of its own asks.
    if (!open_) {
        // With no open connection, a full Init and Uninit pair fetches the greeting's platform
        // name, and the name is copied before Uninit runs.
        const bool connected = Init();
        const QString name = platform_;
        Uninit();
        if (!connected) {
            return kHresultNoDevice;
        }
        platform = name;
        return 0;
    }
    platform = platform_;
    return 0;
}

bool BridgeClient::ListFolder(const QString& folder, std::vector<DeviceFileEntry>& entries)
{
    QByteArray storage;
    Reader reply(storage);
    // A listing may exceed kMaxFrame, so this call alone uses the larger kMaxListingFrame.
    if (!Call(bridge::Request(Op::ListFolder).Str(folder), storage, reply, bridge::kMaxListingFrame)) {
        return false;
    }
    const uint32_t count = reply.U32();
    // The count is capped before reserve(), so a bogus count can't force a huge allocation.
    if (count > bridge::kMaxListing) {
        return Broken(device_error::kInvalidParameter);
    }
    std::vector<DeviceFileEntry> listed;
    listed.reserve(count);
    // The loop stops as soon as the reader is poisoned, so a short payload doesn't build entries
    // out of zeros.
    for (uint32_t i = 0; i < count && reply.Ok(); ++i) {
        DeviceFileEntry e;
        e.name = reply.Str();
        e.attributes = reply.U32();
        e.size = reply.U64();
        // FromFileTime converts the device time to milliseconds since 1970, read as UTC.
        e.modified = QDateTime::fromMSecsSinceEpoch(bridge::FromFileTime(reply.U64()), Qt::UTC);
        listed.push_back(std::move(e));
    }
    if (!reply.AtEnd()) {
        return Broken(device_error::kInvalidParameter);
    }
    entries = std::move(listed);
    return true;
}

// Serves the operations whose request is a single path and whose successful reply has no fields.
bool BridgeClient::Simple(Op op, const QString& path)
{
    QByteArray storage;
    Reader reply(storage);
    if (!Call(bridge::Request(op).Str(path), storage, reply)) {
        return false;
    }
    return reply.AtEnd() || Broken(device_error::kInvalidParameter);
}

bool BridgeClient::DeleteFile(const QString& path)
{
    return Simple(Op::DeleteFile, path);
}

bool BridgeClient::CreateFolder(const QString& path)
{
    return Simple(Op::CreateFolder, path);
}

bool BridgeClient::RemoveFolder(const QString& path)
{
    return Simple(Op::RemoveFolder, path);
}

bool BridgeClient::MoveFile(const QString& from, const QString& to, bool replace)
{
    QByteArray storage;
    Reader reply(storage);
    if (!Call(bridge::Request(Op::MoveFile).Str(from).Str(to).U32(replace ? bridge::kMoveReplace : 0), storage,
              reply)) {
        return false;
    }
    return reply.AtEnd() || Broken(device_error::kInvalidParameter);
}
