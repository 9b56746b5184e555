#include "link/remote_api.h"

#include "link/bridge_client.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <mutex>

bool RemoteApi::WriteBlocks(uint32_t handle, const std::vector<QByteArray>& blocks)
{
    for (const QByteArray& block : blocks) {
        if (!WriteFile(handle, block.constData(), int(block.size()))) {
            return false;
        }
    }
    return true;
}

namespace {

// Calls that clear up after a failed copy wait this long for a new use when the old one was ended.
constexpr int kCleanupWaitMs = 500;
// Bytes asked for per read while copying from the device.
constexpr int kReadBlock = 64 * 1024;

// The name the bytes travel under: in the target's folder, short, and never one a user picks.
QString DeviceTemporaryName(const QString& target)
{
    const qsizetype slash = target.lastIndexOf(u'\\');
    return target.left(slash + 1) +
           QStringLiteral("~orv%1.tmp").arg(QRandomGenerator::global()->bounded(1000000), 6, 10, QChar(u'0'));
}

// Partial copies that the device took away before they could be removed, by device path.
std::mutex& LeftoverLock()
{
    static std::mutex lock;
    return lock;
}

QStringList& Leftovers()
{
    static QStringList paths;
    return paths;
}

// Deletes a device file; true also when it is not there (any more).
bool DeleteDeviceFile(RemoteApi& api, const QString& path)
{
    return api.DeleteFile(path) || api.LastError() == device_error::kFileNotFound ||
           api.LastError() == device_error::kPathNotFound;
}

// Removes what a failed copy left on the device. The caller's interrupt is paused for it, and a
// use that an interrupt ended is started again briefly. False when the file stays.
bool RemoveDeviceLeftover(RemoteApi& api, const QString& path)
{
    const std::function<bool()> interrupt = api.Interrupt();
    api.SetInterrupt({});
    bool removed = DeleteDeviceFile(api, path);
    if (!removed && api.LastError() == device_error::kNotConnected && api.Init(kCleanupWaitMs)) {
        removed = DeleteDeviceFile(api, path);
    }
    api.SetInterrupt(interrupt);
    return removed;
}

bool Stopped(const DeviceCopy& how)
{
    return how.stop && how.stop();
}

}  // namespace

RemoteApiSession::RemoteApiSession(RemoteApi& api, int waitMs) : api_(api), connected_(api.Init(waitMs))
{
    if (!connected_) {
        return;
    }
    QStringList pending;
    {
        const std::lock_guard<std::mutex> guard(LeftoverLock());
        pending.swap(Leftovers());
    }
    QStringList kept;
    for (const QString& path : pending) {
        if (!DeleteDeviceFile(api_, path)) {
            kept << path;
        }
    }
    if (!kept.isEmpty()) {
        const std::lock_guard<std::mutex> guard(LeftoverLock());
        Leftovers() << kept;
    }
}

bool CopyFileToDevice(RemoteApi& api, const QString& source, const QString& target, uint32_t* error,
                      const DeviceCopy& how)
{
    const auto fail = [error](uint32_t code) {
        if (error != nullptr) {
            *error = code;
        }
        return false;
    };
    // A failed call always has a reason, even should the device not name one.
    const auto deviceError = [&api] { return api.LastError() != 0 ? api.LastError() : device_error::kWriteFault; };
    QFile file(source);
    if (!QFileInfo::exists(source)) {
        return fail(device_error::kFileNotFound);
    }
    if (QFileInfo(source).isDir() || !file.open(QIODevice::ReadOnly)) {
        return fail(device_error::kAccessDenied);
    }
    const uint32_t attributes = api.GetFileAttributes(target);
    if (attributes == kInvalidFileAttributes && api.LastError() != device_error::kFileNotFound &&
        api.LastError() != device_error::kPathNotFound) {
        return fail(deviceError());
    }
    if (attributes != kInvalidFileAttributes) {
        if ((attributes & kFileAttributeDirectory) != 0) {
            return fail(device_error::kAccessDenied);
        }
        if (!how.replace) {
            return fail(device_error::kAlreadyExists);
        }
    }
    const QString temporary = DeviceTemporaryName(target);
    const uint32_t handle = api.CreateFile(temporary);
    if (handle == kInvalidDeviceHandle) {
        return fail(deviceError());
    }
    // Blocks are read ahead in small batches so that the writes can be in flight together.
    constexpr size_t kBatch = 64;
    std::vector<QByteArray> batch;
    batch.reserve(kBatch);
    uint32_t failure = 0;
    qint64 sent = 0;
    for (bool end = false; failure == 0 && !end;) {
        if (Stopped(how)) {
            failure = device_error::kOperationAborted;
            break;
        }
        batch.clear();
        while (batch.size() < kBatch) {
            QByteArray block(kRemoteCopyBlock, Qt::Uninitialized);
            const qint64 n = file.read(block.data(), kRemoteCopyBlock);
            if (n < 0) {
                failure = device_error::kReadFault;
                break;
            }
            if (n == 0) {
                end = true;
                break;
            }
            block.truncate(n);
            batch.push_back(std::move(block));
        }
        if (failure == 0 && !batch.empty()) {
            if (!api.WriteBlocks(handle, batch)) {
                failure = deviceError();
            } else if (how.copied) {
                for (const QByteArray& block : batch) {
                    sent += block.size();
                }
                how.copied(sent);
            }
        }
    }
    if (!api.CloseHandle(handle) && failure == 0) {
        failure = deviceError();
    }
    if (failure == 0 && !api.MoveFile(temporary, target, how.replace)) {
        failure = deviceError();
    }
    if (failure != 0) {
        if (!RemoveDeviceLeftover(api, temporary)) {
            {
                const std::lock_guard<std::mutex> guard(LeftoverLock());
                Leftovers() << temporary;
            }
            if (how.leftBehind) {
                how.leftBehind(temporary);
            }
        }
        return fail(failure);
    }
    return true;
}

bool CopyFileFromDevice(RemoteApi& api, const QString& source, const QString& target, uint64_t listedSize,
                        uint32_t* error, const DeviceCopy& how)
{
    const auto fail = [error](uint32_t code) {
        if (error != nullptr) {
            *error = code;
        }
        return false;
    };
    if (!how.replace && QFileInfo::exists(target)) {
        return fail(device_error::kAlreadyExists);
    }
    const uint32_t handle = api.OpenFileForRead(source);
    if (handle == kInvalidDeviceHandle) {
        return fail(api.LastError() != 0 ? api.LastError() : device_error::kFileNotFound);
    }
    const qint64 limit = qint64(std::min<uint64_t>(listedSize, uint64_t{1} << 60)) + kDeviceFileGrowthMargin;
    // The bytes go to a temporary file beside the target, renamed over it once complete.
    QSaveFile file(target);
    uint32_t failure = file.open(QIODevice::WriteOnly) ? 0 : device_error::kAccessDenied;
    bool pcSide = failure != 0;
    qint64 total = 0;
    while (failure == 0) {
        if (Stopped(how)) {
            failure = device_error::kOperationAborted;
            break;
        }
        // One byte more than the limit allows is enough to tell a file that keeps growing.
        const int most = int(std::min<qint64>(kReadBlock, limit + 1 - total));
        QByteArray block;
        if (!api.ReadFile(handle, most, block)) {
            failure = api.LastError() != 0 ? api.LastError() : device_error::kReadFault;
        } else if (block.isEmpty()) {
            break;
        } else if (total + block.size() > limit) {
            failure = device_error::kFileTooLarge;
        } else if (file.write(block) != block.size()) {
            failure = device_error::kWriteFault;
            pcSide = true;
        } else {
            total += block.size();
            if (how.copied) {
                how.copied(total);
            }
        }
    }
    api.CloseHandle(handle);
    if (failure == 0 && !file.commit()) {
        failure = device_error::kWriteFault;
        pcSide = true;
    }
    if (failure != 0) {
        if (pcSide && how.pcFailure != nullptr) {
            *how.pcFailure = {file.error(), file.errorString()};
        }
        file.cancelWriting();
        return fail(failure);
    }
    return true;
}

bool StartDeviceProgram(RemoteApi& api, const QString& path, const QString& argument, uint32_t* processId)
{
    uint32_t started = 0;
    if (path.isEmpty() || !api.CreateProcess(path, argument, started)) {
        return false;
    }
    if (processId != nullptr) {
        *processId = started;
    }
    return true;
}

uint32_t AwaitDeviceProgram(RemoteApi& api, uint32_t processId, int limitMs, DeviceProcessEnd& end)
{
    // A twentieth of a second between looks, so that an interrupt is heard as soon as in a call.
    constexpr int kLookMs = 50;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (!api.ProcessResult(processId, end)) {
            return api.LastError() != 0 ? api.LastError() : device_error::kReadFault;
        }
        if (end.ended || waited.elapsed() >= limitMs) {
            return 0;
        }
        if (api.Interrupt() && api.Interrupt()()) {
            return device_error::kOperationAborted;
        }
        QThread::msleep(kLookMs);
    }
}

QString BridgeAddress()
{
    const QString configured = qEnvironmentVariable(kBridgeVariable).trimmed();
    return configured.isEmpty() ? QString::fromLatin1(kDefaultBridge) : configured;
}

std::unique_ptr<RemoteApi> CreateRemoteApi(int callTimeoutMs)
{
    const QString address = BridgeAddress();
    const qsizetype colon = address.lastIndexOf(u':');
    const QHostAddress host(colon < 0 ? address : address.left(colon));
    const quint16 port = colon < 0 ? 0 : quint16(address.mid(colon + 1).toUInt());
    return std::make_unique<BridgeClient>(host, port, callTimeoutMs);
}
