// libFuzzer target for the device side of the bridge protocol: any bytes, cut into frames as the
// simulated device's connection cuts them, each answered by one bridge session over a device
// folder of its own. Besides the sanitizers it checks that nothing ever appears beside the device
// folder, which is where a path that escaped the device root would land first.
//
// Every input meets the same fresh device, so that an input always does the same thing. Making
// a device costs more than most inputs, so only an input that changed it (a request that changes
// files, the registry or starts a program, answered with success) pays for the next one, and
// mostly only by having what it added removed.

#include "link/bridge_protocol.h"
#include "sim/device_bridge.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

const QString kPictures = QStringLiteral("\\My Documents\\My Pictures");

bool Changes(uint16_t op)
{
    switch (static_cast<bridge::Op>(op)) {
    case bridge::Op::CreateProcess:
    case bridge::Op::CreateFile:
    case bridge::Op::DeleteFile:
    case bridge::Op::CreateFolder:
    case bridge::Op::RemoveFolder:
    case bridge::Op::MoveFile:
        return true;
    default:
        return false;
    }
}

// A folder's path ends in "/", so that a file in place of a folder (or the other way) differs.
QString Key(const QFileInfo& entry, bool folder)
{
    return folder ? entry.filePath() + u'/' : entry.filePath();
}

QSet<QString> Tree(const QString& root)
{
    QSet<QString> paths;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        paths.insert(Key(entry, entry.isDir() && !entry.isSymLink()));
    }
    return paths;
}

// Removes what is not part of the fresh device and empties its files; counts what of it is left.
void Restore(const QString& dir, const QSet<QString>& fresh, qsizetype& kept)
{
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const bool folder = entry.isDir() && !entry.isSymLink();
        if (!fresh.contains(Key(entry, folder))) {
            if (!(folder ? QDir(entry.filePath()).removeRecursively() : QFile::remove(entry.filePath()))) {
                std::abort();
            }
            continue;
        }
        ++kept;
        if (folder) {
            Restore(entry.filePath(), fresh, kept);
        } else if (entry.size() != 0 && !QFile::resize(entry.filePath(), 0)) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // On a memory file system: on a disk, creating and removing files was most of every run.
    static QTemporaryDir place(QStringLiteral("/dev/shm/orvanta-fuzz-bridge-XXXXXX"));
    static const QString root = place.path() + QStringLiteral("/device");
    static std::unique_ptr<DeviceBridge> bridge;
    static QSet<QString> fresh;
    if (!bridge) {
        bridge = std::make_unique<DeviceBridge>(root, kPictures, BridgeIdentity{});
        fresh = Tree(root);
    }

    bool changed = false;
    {
        BridgeSession session(*bridge, QHostAddress::LocalHost);
        QByteArray inbox(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
        QByteArray payload;
        while (bridge::TakeFrame(inbox, payload) == bridge::FrameResult::Complete) {
            const QByteArray reply = session.Handle(payload);
            bridge::Reader head(reply);
            head.U16();
            const uint16_t op = head.U16();
            const uint32_t status = head.U32();
            if (!head.Ok()) {
                std::abort();  // every request gets at least a whole reply head
            }
            changed = changed || (status == 0 && Changes(op));
        }
    }
    if (changed) {
        if (QDir(place.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size() != 1) {
            std::abort();
        }
        qsizetype kept = 0;
        Restore(root, fresh, kept);
        if (kept == fresh.size()) {
            bridge->Registry() = DeviceRegistry();
        } else {  // part of the fresh device was moved or removed
            bridge.reset();
            QDir(root).removeRecursively();
        }
    }
    return 0;
}
