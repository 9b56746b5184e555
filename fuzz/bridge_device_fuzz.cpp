// libFuzzer target for the device side of the bridge protocol: any bytes, cut into frames as the
// simulated device's connection cuts them, each answered by one bridge session over a device
// folder of its own. Besides the sanitizers it checks that nothing ever appears beside the device
// folder, which is where a path that escaped the device root would land first.

#include "link/bridge_protocol.h"
#include "sim/device_bridge.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QString kPictures = QStringLiteral("\\My Documents\\My Pictures");
// Inputs between two fresh device folders, so that what earlier inputs created stays small.
constexpr int kRunsPerFolder = 2000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static QTemporaryDir place;
    static DeviceBridge bridge(place.path() + QStringLiteral("/device"), kPictures, BridgeIdentity{});
    static int runs = 0;
    if (++runs % kRunsPerFolder == 0) {
        QDir(bridge.Files().Root()).removeRecursively();
        QDir().mkpath(bridge.Files().Root());
        bridge.Files().Prepare(kPictures);
    }

    BridgeSession session(bridge, QHostAddress::LocalHost);
    QByteArray inbox(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QByteArray payload;
    while (bridge::TakeFrame(inbox, payload) == bridge::FrameResult::Complete) {
        const QByteArray reply = session.Handle(payload);
        bridge::Reader head(reply);
        head.U16();
        head.U16();
        head.U32();
        if (!head.Ok()) {
            std::abort();  // every request gets at least a whole reply head
        }
    }
    if (QDir(place.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size() != 1) {
        std::abort();
    }
    return 0;
}
