/*
 * Holds the property grid's fixed row table and turns one system information reply into the value
 * texts of its slots. Layout hands out kLayout, whose rows give a text key, an indent depth and
 * either a value slot or kGroup. Format fills the slots from a reply, using FormatMemory for each
 * of the three memory groups. SetIdentity fills the identity slots separately from the
 * connection's device information, and any slot neither of them sets stays an empty optional.
 */
#include "tools/system_info_rows.h"

namespace sysinfo {

namespace {

// A depth 0 row is a top-level group, and deeper rows belong to the nearest shallower row above
// them. The three memory groups repeat the same four keys over consecutive slots starting at
// kPhysical, kStorage and kVirtual.
constexpr Row kLayout[] = {
    {"IDS_SYSTEMINFO_LST_NORMAL", 0, kGroup},
    {"IDS_SYSTEMINFO_LST_OEM", 1, kOem},
    {"IDS_SYSTEMINFO_LST_DEVICENAME", 1, kDeviceName},
    {"IDS_SYSTEMINFO_LST_OS", 1, kOs},
    {"IDS_SYSTEMINFO_LST_PLATFORM", 1, kPlatform},
    {"IDS_SYSTEMINFO_LST_CPU", 1, kCpu},
    {"IDS_SYSTEMINFO_LST_SCREEN", 0, kGroup},
    {"IDS_SYSTEMINFO_LST_WIDTH", 1, kWidth},
    {"IDS_SYSTEMINFO_LST_HEIGHT", 1, kHeight},
    {"IDS_SYSTEMINFO_LST_DEPTH", 1, kDepth},
    {"IDS_SYSTEMINFO_LST_COLOR", 1, kColours},
    {"IDS_SYSTEMINFO_LST_MEM", 0, kGroup},
    {"IDS_SYSTEMINFO_LST_MEM_PHY", 1, kGroup},
    {"IDS_SYSTEMINFO_LST_MEM_USEPECENT", 2, kPhysical},
    {"IDS_SYSTEMINFO_LST_MEM_USE", 2, kPhysical + 1},
    {"IDS_SYSTEMINFO_LST_MEM_FREE", 2, kPhysical + 2},
    {"IDS_SYSTEMINFO_LST_MEM_TOTAL", 2, kPhysical + 3},
    {"IDS_SYSTEMINFO_LST_MEM_ROM", 1, kGroup},
    {"IDS_SYSTEMINFO_LST_MEM_USEPECENT", 2, kStorage},
    {"IDS_SYSTEMINFO_LST_MEM_USE", 2, kStorage + 1},
    {"IDS_SYSTEMINFO_LST_MEM_FREE", 2, kStorage + 2},
    {"IDS_SYSTEMINFO_LST_MEM_TOTAL", 2, kStorage + 3},
    {"IDS_SYSTEMINFO_LST_MEM_VIRTUAL", 1, kGroup},
    {"IDS_SYSTEMINFO_LST_MEM_USEPECENT", 2, kVirtual},
    {"IDS_SYSTEMINFO_LST_MEM_USE", 2, kVirtual + 1},
    {"IDS_SYSTEMINFO_LST_MEM_FREE", 2, kVirtual + 2},
    {"IDS_SYSTEMINFO_LST_MEM_TOTAL", 2, kVirtual + 3},
    {"IDS_SYSTEMINFO_LST_MEM_PAGESIZE", 1, kPageSize},
    {"IDS_SYSTEMINFO_LST_MEM_APPADD", 1, kGroup},
    {"IDS_SYSTEMINFO_LST_MEM_APPADD_MIN", 2, kAddressMin},
    {"IDS_SYSTEMINFO_LST_MEM_APPADD_MAX", 2, kAddressMax},
    {"IDS_SYSTEMINFO_LST_BATTERY", 0, kGroup},
    {"IDS_SYSTEMINFO_LST_BATTERY_PRI", 1, kMainBattery},
    {"IDS_SYSTEMINFO_LST_BATTERY_BACK", 1, kBackupBattery},
};

struct Processor {
    uint32_t code;
    const char* name;
};

// ProcessorName searches this table by exact code.
constexpr Processor kProcessors[] = {
    {103, "SHx SH3"},      {104, "SHx SH4"},       {821, "MOTOROLA"},       {1824, "Arm720"},
    {2080, "Arm820"},      {2336, "Arm920"},       {2577, "StrongArm"},     {10003, "Hitachi SH3"},
    {10004, "Hitachi SH3E"}, {10005, "Hitachi SH4"}, {70001, "Arm 7TDMI"},
};

// The words are printed as the device's signed integers, as its own tools print them.
QString Signed(uint32_t word)
{
    // For example, 0xFFFFFFFF prints as -1.
    return QString::number(static_cast<int32_t>(word));
}

QString Megabytes(uint32_t bytes)
{
    // Divides by 2^20, so 3145728 bytes give "3.000 MB".
    return QString::asprintf("%.3f MB", static_cast<double>(bytes) / 1048576.0);
}

void FormatMemory(Values& values, int first, uint32_t total, uint32_t available)
{
    // A device that reports more free than there is has used nothing, not four gigabytes.
    const uint32_t used = total >= available ? total - available : 0;
    // With total 0 the percentage slot is left unset, and no division by zero happens.
    if (total != 0) {
        // Whole percent of the total divided by 100, rounded down; below 100 bytes that divisor
        // is 0 and the exact share is taken instead.
        const uint32_t divisor = total / 100;
        // For example, total 1000 and available 250 give used 750, divisor 10 and 75%. Total 50
        // with available 10 gives 40 * 100 / 50 = 80%, with the product done in 64 bits.
        const uint64_t percent = divisor != 0 ? used / divisor : uint64_t{used} * 100 / total;
        values[static_cast<std::size_t>(first)] = QString::number(percent) + QLatin1Char('%');
    }
    values[static_cast<std::size_t>(first + 1)] = Megabytes(used);
    values[static_cast<std::size_t>(first + 2)] = Megabytes(available);
    values[static_cast<std::size_t>(first + 3)] = Megabytes(total);
}

QString Battery(uint32_t level)
{
    // 255 is shown as Unknown, and any other level prints as a signed number.
    return level == 255 ? QStringLiteral("Unknown") : Signed(level);
}

}  // namespace

std::span<const Row> Layout()
{
    return kLayout;
}

QString ProcessorName(uint32_t code)
{
    for (const Processor& p : kProcessors) {
        if (p.code == code)
            return QString::fromLatin1(p.name);
    }
    return {};
}

Values Format(const wire::SystemInfoReply& r, const Units& units)
{
    Values v;
    // Only the slots named here are written; kOem, kDeviceName and kPlatform stay empty for
    // SetIdentity.
    const auto set = [&v](int slot, const QString& text) { v[static_cast<std::size_t>(slot)] = text; };
    set(kOs, QStringLiteral("Window CE %1.%2,Build %3").arg(Signed(r.osMajor), Signed(r.osMinor), Signed(r.osBuild)));
    set(kCpu, Signed(r.processors) + QStringLiteral(" X ") + ProcessorName(r.processorType));
    set(kWidth, Signed(r.screenWidth) + QLatin1Char(' ') + units.pixels);
    set(kHeight, Signed(r.screenHeight) + QLatin1Char(' ') + units.pixels);
    set(kDepth, Signed(r.colourDepth) + QLatin1Char(' ') + units.bits);
    set(kColours, QString::number(uint64_t{1} << (r.colourDepth % 32)) + QLatin1Char(' '));
    FormatMemory(v, kPhysical, r.physicalTotal, r.physicalAvailable);
    FormatMemory(v, kStorage, r.storageTotal, r.storageAvailable);
    FormatMemory(v, kVirtual, r.virtualTotal, r.virtualAvailable);
    set(kPageSize, Signed(r.pageSize) + QLatin1Char(' ') + units.bytes);
    set(kAddressMin, QStringLiteral("0x%1").arg(r.lowestAppAddress, 8, 16, QLatin1Char('0')));
    set(kAddressMax, QStringLiteral("0x%1").arg(r.highestAppAddress, 8, 16, QLatin1Char('0')));
    set(kMainBattery, Battery(r.mainBattery));
    set(kBackupBattery, Battery(r.backupBattery));
    return v;
}

void SetIdentity(Values& values, const wire::DeviceInfo& device)
{
    values[kOem] = wire::ReadText(device.oem);
    values[kDeviceName] = wire::ReadText(device.deviceName);
    values[kPlatform] = wire::ReadText(device.platform);
}

}  // namespace sysinfo
