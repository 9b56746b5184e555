// libFuzzer target for the data connection's receiver: any bytes after a valid DeviceInfo, fed in
// pieces whose size the input chooses, with the real screen surface and JPEG decoder behind it.
// The first input byte picks the Rotation, the second the piece size. What the device's replies
// left in the device state then goes through the tools that show it.

#include "app/profile.h"
#include "app/settings.h"
#include "link/device_state.h"
#include "link/receiver.h"
#include "link/screen_surface.h"
#include "tools/contact_list.h"
#include "tools/system_info_rows.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

class QuietClient : public ReceiverClient {
public:
    void ConnectionStarted() override {}
    void ScreenImageReplaced() override {}
    void ScreenAreaChanged(const QRect&) override {}
    void ReplyStored(LinkReply, uint32_t) override {}
    void SmsArrived(const QString&, const QString&, const uint32_t (&)[2]) override {}
    void DisconnectWanted() override {}
    void ShowLinkMessage(const QString&, bool) override {}
};

wire::DeviceInfo Device()
{
    wire::DeviceInfo info{};
    info.width = 240;
    info.height = 320;
    info.osMajor = 5;
    return info;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        ResetSettings();
        // Log dumps go nowhere: the folder cannot be created, and that is skipped silently.
        OverrideAppFolder(QStringLiteral("/dev/null/orvanta-fuzz/"));
        return true;
    }();
    (void)ready;
    static QuietClient client;
    static ScreenSurface surface;
    if (size < 2)
        return 0;
    AppSettings.Rotation = data[0] % 3;
    const std::size_t piece = data[1] + 1u;
    data += 2;
    size -= 2;

    DataReceiver receiver(client, surface, [] { return int64_t{0}; });
    const wire::DeviceInfo info = Device();
    receiver.Feed(reinterpret_cast<const char*>(&info), sizeof(info));
    for (std::size_t at = 0; at < size; at += piece)
        receiver.Feed(reinterpret_cast<const char*>(data + at), std::min(piece, size - at));
    receiver.Closed();
    ContactRows(DeviceState.contacts);
    sysinfo::Format(DeviceState.systemInfo.body, sysinfo::Units{});
    DeviceState.connected = false;
    DeviceState.contacts.clear();
    DeviceState.systemInfo = {};
    return 0;
}
