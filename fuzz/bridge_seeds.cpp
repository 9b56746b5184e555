// Writes seed inputs for fuzz_bridge_device (request streams) and fuzz_bridge_client (call lists
// with the bridge's replies) into <folder>/device and <folder>/client.

#include "link/bridge_protocol.h"
#include "link/remote_api.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using bridge::Op;
using bridge::Reply;
using bridge::Request;

namespace {

// True only when the file opened and every byte was written; opening WriteOnly truncates an
// existing seed, so a rerun replaces the files.
bool Save(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray Requests(std::initializer_list<bridge::Writer> requests)
{
    // Concatenates the frames of the requests in order, the stream of frames the device target
    // cuts apart again with TakeFrame.
    QByteArray stream;
    for (const bridge::Writer& w : requests) {
        stream += w.Frame();
    }
    return stream;
}

// The reply a well-behaved bridge gives to the client target's call number `which`.
QByteArray ReplyFor(int which)
{
    // The cases follow the client target's Call switch one by one. Case 8 answers OpenFileForRead
    // with a CreateFile reply carrying handle 0x101, and the default case (18, WriteBlocks) gives
    // three WriteFile replies whose counts 10, 4096 and 1 match the sizes of the three blocks Call
    // writes, one reply per block.
    switch (which) {
    case 0: return Reply(Op::SpecialFolder, 0).Str(QStringLiteral("\\Windows\\Start Menu\\Programs")).Frame();
    case 1: return Reply(Op::ShortcutTarget, 0).Str(QStringLiteral("\"\\Program Files\\Orvanta\\OvEntry.exe\"")).Frame();
    case 2: return Reply(Op::RegOpenKey, 0).U32(0x100).Frame();
    case 3: return Reply(Op::RegQueryValue, 0).U32(4).Block(QByteArray("\x46\0\0\0", 4)).Frame();
    case 4: return Reply(Op::RegCloseKey, 0).Frame();
    case 5: return Reply(Op::CreateProcess, 0).U32(0x200).Frame();
    case 6: return Reply(Op::FileAttributes, 0).U32(kFileAttributeDirectory).Frame();
    case 7: return Reply(Op::CreateFile, 0).U32(0x100).Frame();
    case 8: return Reply(Op::CreateFile, 0).U32(0x101).Frame();
    case 9: return Reply(Op::WriteFile, 0).U32(4).Frame();
    case 10: return Reply(Op::ReadFile, 0).Block(QByteArray("data")).Frame();
    case 11: return Reply(Op::CloseHandle, 0).Frame();
    case 12: return Reply(Op::Version, 0).U32(5).U32(2).U32(1236).U32(3).Str({}).Frame();
    case 13: return Reply(Op::SystemInfo, 0).U16(5).U32(2577).U32(4096).U32(1).Frame();
    case 14:
        // A count of 2, then each entry as name, attributes, size and a time made by ToFileTime.
        return Reply(Op::ListFolder, 0)
            .U32(2)
            .Str(QStringLiteral("Windows")).U32(kFileAttributeDirectory).U64(0).U64(bridge::ToFileTime(0))
            .Str(QStringLiteral("a.txt")).U32(32).U64(5).U64(bridge::ToFileTime(86400000))
            .Frame();
    case 15: return Reply(Op::DeleteFile, 0).Frame();
    case 16: return Reply(Op::CreateFolder, 0).Frame();
    case 17: return Reply(Op::RemoveFolder, 0).Frame();
    default: {
        QByteArray three;
        for (uint32_t n : {10u, 4096u, 1u}) {
            three += Reply(Op::WriteFile, 0).U32(n).Frame();
        }
        return three;
    }
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    // Exits 2 on wrong usage, 1 when any seed could not be saved, 0 otherwise.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_bridge_seeds <folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(root + "/device");
    QDir().mkpath(root + "/client");
    bool ok = true;

    // Save comes first in each && so that one failed seed does not stop the rest from being
    // written. A seed cannot read replies, so the later requests name the handles 0x100 and 0x101
    // fixed in advance for the file opened for writing and then for reading.
    ok = Save(root + "/device/session", Requests({Request(Op::Hello), Request(Op::SpecialFolder).U32(2),
                                                   Request(Op::FileAttributes).Str("\\Temp"),
                                                   Request(Op::CreateFile).Str("\\Temp\\a.txt").U32(bridge::kOpenWrite),
                                                   Request(Op::WriteFile).U32(0x100).Block(QByteArray(100, 'x')),
                                                   Request(Op::CloseHandle).U32(0x100),
                                                   Request(Op::CreateFile).Str("\\Temp\\a.txt").U32(bridge::kOpenRead),
                                                   Request(Op::ReadFile).U32(0x101).U32(64),
                                                   Request(Op::CloseHandle).U32(0x101),
                                                   Request(Op::ListFolder).Str("\\"),
                                                   Request(Op::DeleteFile).Str("\\Temp\\a.txt")})) && ok;
    ok = Save(root + "/device/registry", Requests({Request(Op::RegOpenKey).U32(kHkeyLocalMachine).Str("Software"),
                                                    Request(Op::RegQueryValue).U32(0x100).Str("VerMax"),
                                                    Request(Op::RegCloseKey).U32(0x100), Request(Op::Version),
                                                    Request(Op::SystemInfo)})) && ok;
    // Lists the new folder's parent in other letter case than it was created in.
    ok = Save(root + "/device/folders", Requests({Request(Op::CreateFolder).Str("\\Temp\\new"),
                                                   Request(Op::ListFolder).Str("\\temp"),
                                                   Request(Op::RemoveFolder).Str("\\Temp\\new"),
                                                   Request(Op::ShortcutTarget).Str("\\Windows\\StartUp\\x.lnk"),
                                                   Request(Op::CreateProcess).Str("\\Windows\\wceload.exe").Str("/delete 1 \"\\a.cab\"")})) && ok;
    // Paths that climb above the root, start with a drive letter or are a Unix absolute path, for
    // the device target's check that nothing lands beside the device folder.
    ok = Save(root + "/device/escapes", Requests({Request(Op::ListFolder).Str("\\..\\.."),
                                                   Request(Op::CreateFile).Str("\\..\\escape").U32(bridge::kOpenWrite),
                                                   Request(Op::CreateFolder).Str("C:\\x"),
                                                   Request(Op::FileAttributes).Str("/etc/passwd")})) && ok;

    // Client: every call once, each with the reply a good bridge gives.
    QByteArray all;
    // The first byte is the call count; the client target takes it modulo 25, so 19 stays 19 and
    // all 19 call bytes that follow are used, each picking its own case.
    all += char(19);
    for (int i = 0; i < 19; ++i) {
        all += char(i);
    }
    // The greeting reply comes first, as the client target takes it before any call, then one
    // reply per call in call order.
    all += Reply(Op::Hello, 0).Str(QStringLiteral("PocketPC")).Frame();
    for (int i = 0; i < 19; ++i) {
        all += ReplyFor(i);
    }
    ok = Save(root + "/client/every-call", all) && ok;
    // One seed per call as well: count 1, the call's number, the greeting and that call's reply.
    for (int i = 0; i < 19; ++i) {
        QByteArray one;
        one += char(1);
        one += char(i);
        one += Reply(Op::Hello, 0).Str(QStringLiteral("PocketPC")).Frame();
        one += ReplyFor(i);
        ok = Save(root + QStringLiteral("/client/call-%1").arg(i), one) && ok;
    }
    return ok ? 0 : 1;
}
