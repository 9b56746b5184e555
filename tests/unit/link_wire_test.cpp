/*
 * Checks the byte layout of requests built for the link, the rules that refuse SMS numbers,
 * fixed-size text fields in wire structures, and the traffic log's ring and text report. Expected
 * bytes are written as hex. The log runs on a tick clock that the fixture sets, so every timestamp
 * in the report is known in advance.
 */
#include "link/device_state.h"
#include "link/requests.h"
#include "link/tamro_log.h"
#include "link/wire.h"
#include "support/temp_app_folder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the blanks only group the
// expected bytes into 32-bit words.
QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

TEST(RequestBytes, MatchTheWireExamples)
{
    EXPECT_EQ(BuildTransSetting(1, 85, 200), Hex("e7030000 08000000 55000100 c8000000"));
    // Each value is stored least significant byte first: 240 becomes f0000000, and 320 (0x140)
    // becomes 40010000.
    EXPECT_EQ(BuildMouse(wire::request::MouseDown, 240, 320), Hex("02000000 08000000 f0000000 40010000"));
    // Coordinates travel as their low 16 bits, zero-extended.
    EXPECT_EQ(BuildMouse(wire::request::MouseUp, -1, 0x12345), Hex("04000000 08000000 ffff0000 45230000"));
    EXPECT_EQ(BuildKey(wire::request::KeyUp, 13), Hex("01010000 08000000 0d000000 00000000"));
    // Both arguments appear byte-reversed in the payload. The length word counts them plus the
    // trailing word: 4 + 4 + 4 = 12 (0c).
    EXPECT_EQ(BuildSmsAck(0x11223344, 0x55667788), Hex("f0030000 0c000000 44332211 88776655 01000000"));
    // A request with no payload is the header alone, with its length word zero.
    EXPECT_EQ(BuildRequest(wire::request::GetTaskList), Hex("e9030000 00000000"));
    // Text goes as UTF-16LE with a two-byte terminator: "ab" is 61 00 62 00 00 00, so the length
    // is 6.
    EXPECT_EQ(*BuildClipboardText(QStringLiteral("ab")), Hex("f2030000 06000000 61006200 0000"));
    // An empty string builds no request at all, and the optional is empty.
    EXPECT_FALSE(BuildClipboardText(QString()));
}

TEST(RequestBytes, SendSmsCarriesNumberDollarTextAndNul)
{
    const auto sms = BuildSendSms(QStringLiteral("+4477"), QStringLiteral("hi"), 0);
    ASSERT_TRUE(sms);
    const auto header = wire::FromBytes<wire::RequestHeader>(sms->constData());
    EXPECT_EQ(header.type, 1004u);
    EXPECT_EQ(header.length, 22u);  // index, 8 code units of "+4477$hi", NUL: 4 + 2 × 8 + 2
    // After the eight header bytes comes the index argument (0) as a 32-bit word, then the text.
    EXPECT_EQ(sms->mid(8), Hex("00000000 2b00 3400 3400 3700 3700 2400 6800 6900 0000"));
}

TEST(RequestBytes, SmsNumbersOutsideTheRuleSendNothing)
{
    // Each of these is refused: the empty number, 31 characters, one with a blank and one with a
    // letter.
    for (const QString& number :
         {QString(), QString(31, u'1'), QStringLiteral("12 34"), QStringLiteral("12a")})
        EXPECT_FALSE(BuildSendSms(number, QStringLiteral("x"), 0)) << number.toStdString();
    // Thirty characters are still accepted, and an empty message text is allowed.
    EXPECT_TRUE(BuildSendSms(QString(30, u'9'), QString(), 3));
    // SendSms refuses a number that BuildSendSms refuses.
    EXPECT_FALSE(SendSms(QStringLiteral("12 34"), QStringLiteral("x"), 0));
    // A sound message while the link is down is refused, never reported as sent.
    DeviceState.connected = false;
    // DeviceState is shared global state. With connected cleared, SendSms returns false even for a
    // number that BuildSendSms accepts.
    EXPECT_FALSE(SendSms(QStringLiteral("+4477"), QStringLiteral("x"), 0));
}

TEST(WireText, PasswordOfElevenCharactersEndsWithItsTerminator)
{
    wire::MeetInfo_Pass pass{};
    // Filling the field with 0xAB shows that WriteText writes the terminator itself rather than
    // relying on a zeroed field.
    std::memset(&pass, 0xAB, sizeof(pass));
    wire::WriteText(pass.password, QStringLiteral("abcdefghijk"));
    EXPECT_EQ(wire::ReadText(pass.password), "abcdefghijk");
    // Eleven characters fill indices 0 to 10, so index 11 holds the terminator.
    EXPECT_EQ(pass.password[11], 0);
    wire::WriteText(pass.password, QStringLiteral("abcdefghijklmn"));
    // Longer text is cut to eleven characters so that the terminator still fits.
    EXPECT_EQ(wire::ReadText(pass.password), "abcdefghijk");
    const QByteArray field = Hex("3100 3200 3300 0000 7800 7900");
    // The 12-byte field is read only up to its first zero code unit, so the "xy" after it is never
    // returned.
    EXPECT_EQ(wire::ReadTextBytes(field.constData(), 12), "123");
    EXPECT_EQ(wire::ReadTextBytes(field.constData(), 5), "12");  // an odd trailing byte is ignored
}

class TrafficLogTest : public ::testing::Test {
protected:
    TempAppFolder folder;
    CTamroLog log;
    uint32_t tick = 0;

    void SetUp() override
    {
        // Entries take their tick from the fixture's tick member, so each test sets timestamps by
        // plain assignment.
        log.SetTickSource([this] { return tick; });
    }
};

TEST_F(TrafficLogTest, RingWrapsAndPushesTheHead)
{
    for (int i = 0; i < 100; ++i)
        log.Add(CTamroLog::kSent, 1001, 0);
    // After 100 adds into the 100-slot ring, Tail has wrapped to 0 and Head sits one past it. One
    // more add moves both on by one.
    EXPECT_EQ(log.Tail(), 0);
    EXPECT_EQ(log.Head(), 1);
    log.Add(CTamroLog::kSent, 1001, 0);
    EXPECT_EQ(log.Tail(), 1);
    EXPECT_EQ(log.Head(), 2);
    log.Reset();
    // Reset clears slot 0 but leaves Tail where it was.
    EXPECT_EQ(log.Tail(), 1);
    EXPECT_EQ(log.At(0).commandId, 0);
}

TEST_F(TrafficLogTest, DumpWritesTheReportOncePerReset)
{
    DeviceState.device = {};
    wire::WriteText(DeviceState.device.oem, QStringLiteral("Tamro"));
    DeviceState.device.width = 240;
    DeviceState.device.height = 320;
    DeviceState.device.osMajor = 5;
    DeviceState.device.osMinor = 2;
    tick = 1234;
    log.Add(CTamroLog::kSent, 1001, 0);
    // Ticks are printed as signed numbers, so this value shows as -5 in the report.
    tick = static_cast<uint32_t>(-5);
    log.Add(CTamroLog::kReceived, 3, 4567);

    ASSERT_TRUE(log.Dump());
    const QByteArray bytes = folder.Read(QStringLiteral("ErrorLog.txt"));
    ASSERT_EQ(bytes.size() % 2, 0);
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    EXPECT_EQ(bytes.left(4), QByteArray("P\0h\0", 4));  // UTF-16LE, no byte-order mark
    EXPECT_FALSE(text.contains(u'\r'));
    const QStringList lines = text.split(u'\n');
    // The count is nine report lines, then the column header, then one line per slot of the
    // 100-slot ring, then an empty string after the final line feed.
    ASSERT_EQ(lines.size(), 10 + 100 + 1);
    EXPECT_EQ(lines.mid(0, 11).join(u'|'),
              "Phone:|OEM:Tamro|Width:240|Height:320|Version:5.2|OS:XP|Command Information:|Head:0|Tail:2|"
              "ID nCommandIn   CommandID   CommandSize   Tick|"
              "  0 0      1001         0      1234");
    // The second column is 1 for a received entry and 0 for a sent one.
    EXPECT_EQ(lines[11], "  1 1         3      4567        -5");
    // Slots never written print as zeros.
    EXPECT_EQ(lines[109], " 99 0         0         0         0");
    EXPECT_EQ(lines[110], "");

    folder.Write(QStringLiteral("ErrorLog.txt"), "old");
    // A second Dump before Reset returns false and leaves the existing file as it was. After
    // Reset, the next Dump replaces it.
    EXPECT_FALSE(log.Dump());
    EXPECT_EQ(folder.Read(QStringLiteral("ErrorLog.txt")), "old");
    log.Reset();
    EXPECT_TRUE(log.Dump());
    EXPECT_NE(folder.Read(QStringLiteral("ErrorLog.txt")), "old");
}

}  // namespace
