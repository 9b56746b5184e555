#pragma once
// The rows of the system information window and the texts of their values: the layout of the
// property grid (groups and rows in display order) and the formatting of a SystemInfoReply.

#include "link/wire.h"

#include <QString>

#include <array>
#include <optional>
#include <span>

namespace sysinfo {

// The value slots of the grid. The four rows of a memory group follow its first slot in the order
// use percentage, used, free, total.
enum Slot : int {
    kOem,
    kDeviceName,
    kOs,
    kPlatform,
    kCpu,
    kWidth,
    kHeight,
    kDepth,
    kColours,
    kPhysical,
    kStorage = kPhysical + 4,
    kVirtual = kStorage + 4,
    kPageSize = kVirtual + 4,
    kAddressMin,
    kAddressMax,
    kMainBattery,
    kBackupBattery,
    kSlotCount,
    kGroup = -1,  // a group row: no value
};

struct Row {
    const char* key;  // the name's text key; the description is key + "_DES"
    int depth;        // 0 for the top-level groups
    int slot;         // Slot, or kGroup
};

// Every group and row in display order.
std::span<const Row> Layout();

// The words of the units the values carry (IDS_SYSTEMINFO_LST_Pixcel, _BIT, _MEM_UNIT).
struct Units {
    QString pixels;
    QString bits;
    QString bytes;
};

// The values one reply gives; the identity slots are left empty, and so is a memory group's
// use percentage when its total is 0 (the row keeps what it showed).
using Values = std::array<std::optional<QString>, kSlotCount>;
Values Format(const wire::SystemInfoReply& reply, const Units& units);

// The identity slots, from the connection's device information.
void SetIdentity(Values& values, const wire::DeviceInfo& device);

// The name of a Windows CE processor type code; empty for a code without one.
QString ProcessorName(uint32_t code);

}  // namespace sysinfo
