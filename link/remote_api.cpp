#include "link/remote_api.h"

#include "link/bridge_client.h"

#include <QFile>
#include <QFileInfo>

bool RemoteApi::WriteBlocks(uint32_t handle, const std::vector<QByteArray>& blocks)
{
    for (const QByteArray& block : blocks) {
        if (!WriteFile(handle, block.constData(), int(block.size()))) {
            return false;
        }
    }
    return true;
}

bool CopyFileToDevice(RemoteApi& api, const QString& source, const QString& target, uint32_t* error,
                      const CopyProgress& copied)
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
    if (attributes != kInvalidFileAttributes && (attributes & kFileAttributeDirectory) != 0) {
        return fail(device_error::kAccessDenied);
    }
    const uint32_t handle = api.CreateFile(target);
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
            } else if (copied) {
                for (const QByteArray& block : batch) {
                    sent += block.size();
                }
                copied(sent);
            }
        }
    }
    if (!api.CloseHandle(handle) && failure == 0) {
        failure = deviceError();
    }
    if (failure != 0) {
        // A half-written file on the device would look like a good one.
        api.DeleteFile(target);
        return fail(failure);
    }
    return true;
}

bool CopyFileFromDevice(RemoteApi& api, const QString& source, const QString& target, const CopyProgress& copied)
{
    const uint32_t handle = api.OpenFileForRead(source);
    if (handle == kInvalidDeviceHandle) {
        return false;
    }
    QFile file(target);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    while (ok) {
        QByteArray block;
        if (!api.ReadFile(handle, 64 * 1024, block)) {
            ok = false;
        } else if (block.isEmpty()) {
            break;
        } else if (file.write(block) != block.size()) {
            ok = false;
        } else if (copied) {
            copied(file.pos());
        }
    }
    api.CloseHandle(handle);
    if (file.isOpen()) {
        file.close();
        ok = ok && file.error() == QFileDevice::NoError;
    }
    if (!ok) {
        file.remove();
    }
    return ok;
}

bool StartDeviceProgram(RemoteApi& api, const QString& path, const QString& argument)
{
    return !path.isEmpty() && api.CreateProcess(path, argument);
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
