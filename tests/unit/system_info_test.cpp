// The system information window's rows: layout, and the texts of one reply's values.

#include "app/language.h"
#include "support/temp_app_folder.h"
#include "tools/system_info_rows.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using namespace sysinfo;

// Unit words the formatter appends: the pixel, bit and byte rows end in these, and the colour
// count's expected text ends in a bare space.
const Units kUnits{QStringLiteral("pixels"), QStringLiteral("bits"), QStringLiteral("bytes")};
// One MB is 2^20 bytes, so sizes set as whole multiples of it print with ".000" (70 * kMB prints
// "70.000 MB").
constexpr uint32_t kMB = 1048576;

// A reply as the device sends it: a 240 x 320 screen in 16 bits, 100 MB of working memory with
// 30 MB free, 96 MB of storage with 41 MB free, 32 MB of address space with 29 MB free.
wire::SystemInfoReply Recorded()
{
    // Value-initialisation zeroes every field the lines below leave unset.
    wire::SystemInfoReply r{};
    r.screenWidth = 240;
    r.screenHeight = 320;
    r.colourDepth = 16;
    r.storageTotal = 96 * kMB;
    r.storageAvailable = 41 * kMB;
    r.osMajor = 5;
    r.osMinor = 2;
    r.osBuild = 15341;
    r.pageSize = 4096;
    r.lowestAppAddress = 0x00010000;
    r.highestAppAddress = 0x7fffffff;
    r.processors = 1;
    r.processorType = 2577;
    r.unused52 = 0xdeadbeef;
    r.physicalTotal = 100 * kMB;
    r.physicalAvailable = 30 * kMB;
    r.virtualTotal = 32 * kMB;
    r.virtualAvailable = 29 * kMB;
    r.mainBattery = 87;
    // The expected texts show 255 as "Unknown", while 87 and 100 print as plain numbers.
    r.backupBattery = 255;
    return r;
}

// Reads one slot of the formatted values; a slot Format did not fill shows as "(unchanged)", so
// absent and empty texts stay distinguishable.
std::string At(const Values& v, int slot)
{
    // Slots are int constants, while the container indexes by std::size_t.
    const auto& value = v[static_cast<std::size_t>(slot)];
    return value ? value->toStdString() : "(unchanged)";
}

}  // namespace

// Formats the recorded reply once and checks every slot, then checks that identity rows are filled
// separately, from the device information.
TEST(SystemInfoRows, OneRecordedReplyInEveryUnit)
{
    Values v = Format(Recorded(), kUnits);
    // Worked numbers: used memory is 100 - 30 = 70 MB, shown as 70%; virtual used is 3 MB, and
    // 3145728 / (33554432 / 100 = 335544) = 9 after truncation; colours are 2^16.
    const std::pair<int, const char*> expected[] = {
        {kOs, "Window CE 5.2,Build 15341"},
        {kCpu, "1 X StrongArm"},
        {kWidth, "240 pixels"},
        {kHeight, "320 pixels"},
        {kDepth, "16 bits"},
        {kColours, "65536 "},
        {kPhysical, "70%"},
        {kPhysical + 1, "70.000 MB"},
        {kPhysical + 2, "30.000 MB"},
        {kPhysical + 3, "100.000 MB"},
        {kStorage, "57%"},  // 55 MB / (96 MB / 100)
        {kStorage + 1, "55.000 MB"},
        {kStorage + 2, "41.000 MB"},
        {kStorage + 3, "96.000 MB"},
        {kVirtual, "9%"},
        {kVirtual + 1, "3.000 MB"},
        {kVirtual + 2, "29.000 MB"},
        {kVirtual + 3, "32.000 MB"},
        {kPageSize, "4096 bytes"},
        {kAddressMin, "0x00010000"},
        {kAddressMax, "0x7fffffff"},
        {kMainBattery, "87"},
        {kBackupBattery, "Unknown"},
        {kOem, "(unchanged)"},  // identity comes from the device information
    };
    // The slot number in the failure message tells which of the table's rows failed.
    for (const auto& [slot, text] : expected)
        EXPECT_EQ(At(v, slot), text) << "slot " << slot;

    wire::DeviceInfo device{};
    wire::WriteText(device.oem, QStringLiteral("Tamro Handheld T2"));
    wire::WriteText(device.deviceName, QStringLiteral("OrvantaSim"));
    // With no terminator the platform text must stop at the end of its array, which the
    // expectation below puts at 128 characters.
    std::fill(std::begin(device.platform), std::end(device.platform), u'P');  // no terminator
    // SetIdentity fills the identity slots in the same Values that Format returned.
    SetIdentity(v, device);
    EXPECT_EQ(At(v, kOem), "Tamro Handheld T2");
    EXPECT_EQ(At(v, kDeviceName), "OrvantaSim");
    EXPECT_EQ(At(v, kPlatform), std::string(128, 'P'));
}

// Each case changes one field of the recorded reply and checks one slot.
TEST(SystemInfoRows, EdgeValues)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because none of the lambdas capture anything.
        void (*change)(wire::SystemInfoReply&);
        int slot;
        const char* text;
    };
    // Worked cases: depth 33 is taken modulo 32 as 1, giving 2 colours; 1050 total with 50 free
    // uses divisor 10, so 1000 used gives 100%; a total of 50 has divisor 0 and falls back to
    // exact division, 25 / 50 = 50%; 0xffffffff bytes rounds to 4096.000 MB.
    const Case cases[] = {
        {"24-bit colour", [](wire::SystemInfoReply& r) { r.colourDepth = 24; }, kColours, "16777216 "},
        {"depth taken modulo 32", [](wire::SystemInfoReply& r) { r.colourDepth = 33; }, kColours, "2 "},
        {"depth 31 counts unsigned", [](wire::SystemInfoReply& r) { r.colourDepth = 31; }, kColours, "2147483648 "},
        {"unknown processor: count and separator", [](wire::SystemInfoReply& r) { r.processorType = 5; r.processors = 2; },
         kCpu, "2 X "},
        {"every named processor", [](wire::SystemInfoReply& r) { r.processorType = 70001; }, kCpu, "1 X Arm 7TDMI"},
        {"a total of 0 leaves the percentage", [](wire::SystemInfoReply& r) { r.physicalTotal = 0; r.physicalAvailable = 0; },
         kPhysical, "(unchanged)"},
        {"a total of 0 still gives the sizes", [](wire::SystemInfoReply& r) { r.physicalTotal = 0; r.physicalAvailable = 0; },
         kPhysical + 3, "0.000 MB"},
        {"a total below 100 bytes divides exactly", [](wire::SystemInfoReply& r) { r.storageTotal = 50; r.storageAvailable = 25; },
         kStorage, "50%"},
        {"the divisor is the total / 100 rounded down", [](wire::SystemInfoReply& r) { r.virtualTotal = 1050; r.virtualAvailable = 50; },
         kVirtual, "100%"},
        {"more free than total: nothing used", [](wire::SystemInfoReply& r) { r.physicalAvailable = 200 * kMB; },
         kPhysical, "0%"},
        {"more free than total: 0 MB used", [](wire::SystemInfoReply& r) { r.physicalAvailable = 200 * kMB; },
         kPhysical + 1, "0.000 MB"},
        {"full unsigned sizes", [](wire::SystemInfoReply& r) { r.storageTotal = 0xffffffff; r.storageAvailable = 0; },
         kStorage + 3, "4096.000 MB"},
        {"addresses in eight lower-case digits", [](wire::SystemInfoReply& r) { r.lowestAppAddress = 0xABCDEF; },
         kAddressMin, "0x00abcdef"},
        {"signed words print as the device's", [](wire::SystemInfoReply& r) { r.osBuild = 0xffffffff; }, kOs,
         "Window CE 5.2,Build -1"},
        {"an empty battery", [](wire::SystemInfoReply& r) { r.mainBattery = 0; }, kMainBattery, "0"},
        {"a known backup battery", [](wire::SystemInfoReply& r) { r.backupBattery = 100; }, kBackupBattery, "100"},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh copy, so one case's change never leaks into the next.
        wire::SystemInfoReply r = Recorded();
        c.change(r);
        EXPECT_EQ(At(Format(r, kUnits), c.slot), c.text) << c.what;
    }
}

// Needs the language files loaded, because every layout key must resolve to a text and a
// description.
TEST(SystemInfoRows, LayoutFillsEverySlotOnceAndEveryKeyHasItsTexts)
{
    TempAppFolder folder(true);
    CMultiLanguage language;
    ASSERT_TRUE(language.LoadLanguages());
    QSet<int> filled;
    QSet<QString> keys;
    for (const Row& row : Layout()) {
        // Group header rows all share kGroup, so only the other rows take part in the duplicate
        // check.
        if (row.slot != kGroup) {
            EXPECT_FALSE(filled.contains(row.slot)) << row.key;
            filled.insert(row.slot);
        }
        keys.insert(QLatin1String(row.key));
    }
    // Together with the duplicate check, this means the layout fills each slot exactly once.
    EXPECT_EQ(filled.size(), kSlotCount);
    // Counts distinct keys, including group headers, so a repeated key would lower the count.
    EXPECT_EQ(keys.size(), 26);
    for (const QString& key : keys) {
        // A key passes only if both its own text and its "_DES" description differ from "None",
        // which the test treats as the answer for a missing text.
        for (const QString& k : {key, key + QStringLiteral("_DES")})
            EXPECT_NE(language.GetString(k), QStringLiteral("None")) << k.toStdString();
    }
}
