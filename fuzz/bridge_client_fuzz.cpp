// libFuzzer target for the PC side of the bridge protocol: the remote API's reply parsers. The
// first input byte gives the number of calls (at most 24), the next bytes pick them; the rest is
// the bridge's side of the conversation, cut into frames, one taken per reply the client waits for
// (the greeting first).

#include "link/bridge_client.h"

#include <cstddef>
#include <cstdint>

namespace {

// A transport that plays the bridge from the fuzz input.
class ScriptedClient : public BridgeClient {
public:
    explicit ScriptedClient(QByteArray replies)
        : BridgeClient(QHostAddress::LocalHost, 1, 100), replies_(std::move(replies))
    {
    }

protected:
    bool Open(int) override { return true; }
    bool Send(const QByteArray&, int) override { return true; }
    bool Receive(QByteArray& payload, uint32_t limit, int) override
    {
        return bridge::TakeFrame(replies_, payload, limit) == bridge::FrameResult::Complete;
    }

private:
    QByteArray replies_;
};

void Call(ScriptedClient& client, uint8_t which)
{
    QString text;
    uint32_t value = 0;
    QByteArray block;
    std::vector<DeviceFileEntry> entries;
    DeviceVersion version;
    DeviceSystemInfo system;
    switch (which % 19) {
    case 0: client.GetSpecialFolderPath(kCsidlPrograms, text); break;
    case 1: client.GetShortcutTarget(QStringLiteral("\\Windows\\StartUp\\a.lnk"), text); break;
    case 2: client.RegOpenKey(kHkeyLocalMachine, QStringLiteral("Software\\Tamro\\Orvanta"), value); break;
    case 3: client.RegQueryDword(0x100, QStringLiteral("VerMax"), value); break;
    case 4: client.RegCloseKey(0x100); break;
    case 5: client.CreateProcess(QStringLiteral("\\Windows\\wceload.exe"), QStringLiteral("/delete 1 \"\\a.cab\""), value); break;
    case 6: client.GetFileAttributes(QStringLiteral("\\Temp")); break;
    case 7: client.CreateFile(QStringLiteral("\\Temp\\a")); break;
    case 8: client.OpenFileForRead(QStringLiteral("\\Temp\\a")); break;
    case 9: client.WriteFile(0x100, "abcd", 4); break;
    case 10: client.ReadFile(0x100, 4096, block); break;
    case 11: client.CloseHandle(0x100); break;
    case 12: client.GetVersion(version); break;
    case 13: client.GetSystemInfo(system); break;
    case 14: client.ListFolder(QStringLiteral("\\"), entries); break;
    case 15: client.DeleteFile(QStringLiteral("\\Temp\\a")); break;
    case 16: client.CreateFolder(QStringLiteral("\\Temp\\b")); break;
    case 17: client.RemoveFolder(QStringLiteral("\\Temp\\b")); break;
    default: client.WriteBlocks(0x100, {QByteArray(10, 'a'), QByteArray(4096, 'b'), QByteArray(1, 'c')}); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    const std::size_t calls = std::min<std::size_t>(data[0] % 25, size - 1);
    ScriptedClient client(QByteArray(reinterpret_cast<const char*>(data + 1 + calls),
                                     static_cast<qsizetype>(size - 1 - calls)));
    if (client.Init()) {
        for (std::size_t i = 0; i < calls; ++i) {
            Call(client, data[1 + i]);
        }
    }
    client.Uninit();
    return 0;
}
