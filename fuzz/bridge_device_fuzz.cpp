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

#include <QFile>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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

// The harness's own code stays out of the coverage the fuzzer steers by.
#define NOT_COVERED __attribute__((no_sanitize("coverage")))

// One entry of a folder: its name and whether it is a folder (a link to one is not).
struct Entry {
    std::string name;
    bool folder;
};

// The entries of a folder, read with the system call itself: listing the ten folders of the
// device through QDir after every changing request was a third of the run, most of it the
// memory a directory stream and a QFileInfo for every entry take under the sanitizers.
NOT_COVERED std::vector<Entry> List(const std::string& dir)
{
    std::vector<Entry> entries;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) {
            std::abort();
        }
        return entries;
    }
    alignas(struct dirent64) char buffer[8192];
    ssize_t length = 0;
    while ((length = ::getdents64(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < length;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..") {
                continue;
            }
            bool folder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat st {};
                folder = ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
            }
            entries.push_back({std::string(name), folder});
        }
    }
    ::close(fd);
    if (length < 0) {
        std::abort();
    }
    return entries;
}

// Every path under `dir`, relative to it; a folder's ends in "/", so that a file in place of a
// folder (or the other way) differs.
NOT_COVERED void Tree(const std::string& dir, const std::string& relative, std::set<std::string>& paths)
{
    for (const Entry& entry : List(dir)) {
        const std::string path = relative + entry.name;
        paths.insert(entry.folder ? path + '/' : path);
        if (entry.folder) {
            Tree(dir + '/' + entry.name, path + '/', paths);
        }
    }
}

NOT_COVERED void Remove(const std::string& path, bool folder)
{
    if (folder) {
        for (const Entry& entry : List(path)) {
            Remove(path + '/' + entry.name, entry.folder);
        }
    }
    if ((folder ? ::rmdir(path.c_str()) : ::unlink(path.c_str())) != 0) {
        std::abort();
    }
}

// Removes what is not part of the fresh device and empties its files; counts what of it is left.
NOT_COVERED void Restore(const std::string& dir, const std::string& relative,
                         const std::set<std::string>& fresh, std::size_t& kept)
{
    for (const Entry& entry : List(dir)) {
        const std::string path = dir + '/' + entry.name;
        const std::string key = relative + entry.name + (entry.folder ? "/" : "");
        if (fresh.count(key) == 0) {
            Remove(path, entry.folder);
            continue;
        }
        ++kept;
        if (entry.folder) {
            Restore(path, key, fresh, kept);
        } else {
            struct stat st {};
            if (::stat(path.c_str(), &st) != 0 || (st.st_size != 0 && ::truncate(path.c_str(), 0) != 0)) {
                std::abort();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // On a memory file system: on a disk, creating and removing files was most of every run.
    static QTemporaryDir place(QStringLiteral("/dev/shm/orvanta-fuzz-bridge-XXXXXX"));
    static const QString root = place.path() + QStringLiteral("/device");
    static const std::string placePath = QFile::encodeName(place.path()).toStdString();
    static const std::string rootPath = QFile::encodeName(root).toStdString();
    static std::unique_ptr<DeviceBridge> bridge;
    static std::set<std::string> fresh;
    if (!bridge) {
        bridge = std::make_unique<DeviceBridge>(root, kPictures, BridgeIdentity{});
        fresh.clear();
        Tree(rootPath, std::string(), fresh);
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
        if (List(placePath).size() != 1) {
            std::abort();
        }
        std::size_t kept = 0;
        Restore(rootPath, std::string(), fresh, kept);
        if (kept == fresh.size()) {
            bridge->Registry() = DeviceRegistry();
        } else {  // part of the fresh device was moved or removed
            bridge.reset();
            if (::access(rootPath.c_str(), F_OK) == 0) {
                Remove(rootPath, true);
            }
        }
    }
    return 0;
}
