#pragma once
// Every byte that crosses the two connections to the device agent: the meet connection of the
// TCP/IP path (port 1604 on the device) and the data connection (port 1603 on the PC).
//
// All integers are 32-bit little-endian unless a field says otherwise; text is UTF-16LE in fixed,
// NUL-terminated fields. There is no magic number, version or checksum: message boundaries follow
// only from the type word and these layouts, so each struct below matches the wire exactly and is
// copied to and from the wire with memcpy (the host is little-endian, checked below).
//
// Requests (PC to agent) carry an 8-byte header: type code, payload length. Replies and events
// (agent to PC) carry a 4-byte type code and a body whose layout the code fixes; the first message
// on a data connection, DeviceInfo, has no type code at all.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

static_assert(std::endian::native == std::endian::little,
              "the wire layouts are copied as they lie in memory");

namespace wire {

// TCP ports of the two connections.
inline constexpr uint16_t kDataPort = 1603;  // the PC listens, the agent connects
inline constexpr uint16_t kMeetPort = 1604;  // the agent listens; the PC binds its own end here too

// Meet connection type codes.
namespace meet {
inline constexpr uint32_t Pass = 10;
inline constexpr uint32_t PassResult = 11;
inline constexpr uint32_t StartAgent = 12;
}  // namespace meet

// Request type codes (PC to agent). 1009 is not used.
namespace request {
inline constexpr uint32_t MouseDown = 2;
inline constexpr uint32_t MouseUp = 4;
inline constexpr uint32_t KeyDown = 256;
inline constexpr uint32_t KeyUp = 257;
inline constexpr uint32_t TransSetting = 999;
inline constexpr uint32_t GetSystemInfo = 1000;
inline constexpr uint32_t GetTaskList = 1001;
inline constexpr uint32_t ActivateTask = 1002;
inline constexpr uint32_t KillTask = 1003;
inline constexpr uint32_t SendSms = 1004;
inline constexpr uint32_t GetContacts = 1005;
inline constexpr uint32_t SoftReset = 1006;
inline constexpr uint32_t HardReset = 1007;
inline constexpr uint32_t SmsAck = 1008;
inline constexpr uint32_t SetClipboardText = 1010;
inline constexpr uint32_t Disconnect = 1011;
inline constexpr uint32_t DisconnectAndExit = 1012;
inline constexpr uint32_t StartDeviceCamera = 1013;
}  // namespace request

// Reply and event type codes (agent to PC).
namespace reply {
inline constexpr uint32_t ScreenFrame = 3;
inline constexpr uint32_t SmsSendResult = 4;
inline constexpr uint32_t ContactsReply = 5;
inline constexpr uint32_t SystemInfoReply = 6;
inline constexpr uint32_t TaskReply = 7;
inline constexpr uint32_t SmsArrived = 8;
inline constexpr uint32_t AgentClose = 9;
inline constexpr uint32_t KeepAlive = 10;
}  // namespace reply

// Sub-codes of a TaskReply.
namespace task {
inline constexpr uint32_t TaskList = 1;
inline constexpr uint32_t TaskListFailed = 2;
inline constexpr uint32_t KillDone = 3;
inline constexpr uint32_t KillFailed = 4;
inline constexpr uint32_t ActivateDone = 5;
inline constexpr uint32_t ActivateFailed = 6;
}  // namespace task

// Status words of a ContactsReply.
namespace contacts {
inline constexpr uint32_t Listed = 1;
inline constexpr uint32_t NoContacts = 3;
}  // namespace contacts

// SmsSendResult codes.
namespace sms {
inline constexpr int32_t Sent = 1;
inline constexpr int32_t SendFailed = 2;
inline constexpr int32_t ServiceUnavailable = 3;
}  // namespace sms

// Display orientation codes of DeviceInfo and the ScreenFrame header (3 counts as 4).
namespace orientation {
inline constexpr int32_t Upright = 0;
inline constexpr int32_t Turned90 = 1;
inline constexpr int32_t Turned180 = 2;
inline constexpr int32_t Turned270 = 4;
}  // namespace orientation

// Limits the PC holds to.
inline constexpr uint32_t kMaxJpegSize = 600000;
inline constexpr uint32_t kMaxContacts = 10000;
inline constexpr uint32_t kMaxTasks = 32;
inline constexpr int kPasswordUnits = 12;  // 11 characters and the terminator
// The sender and message texts of an SmsArrived are bounded here; a larger size field is taken
// as a broken stream.
inline constexpr uint32_t kMaxSmsFieldSize = 64 * 1024;

struct RequestHeader {
    uint32_t type;
    uint32_t length;  // payload bytes after this header
};

struct MeetInfo_Pass {
    uint32_t type;  // meet::Pass
    uint32_t zero;
    char16_t password[kPasswordUnits];
};

struct MeetInfo_PassResult {
    uint32_t type;  // meet::PassResult
    uint32_t unused;
    uint32_t result;  // non-zero: password accepted
};

struct MeetInfo_StartAgent {
    uint32_t type;  // meet::StartAgent
    uint32_t zero;
};

struct DeviceInfo {
    uint32_t unused0;
    uint32_t unused4;
    int32_t width;
    int32_t height;
    uint32_t unused16;
    int32_t osMajor;  // 4: Windows Mobile 2003, 5: Windows Mobile 5 or later
    int32_t osMinor;
    char16_t platform[128];
    char16_t oem[128];
    char16_t deviceName[32];
    char16_t pictureFolder[128];
    int32_t smsCapable;  // 0: the device cannot send SMS
    int32_t orientation;
};

struct ScreenFrameHeader {
    uint32_t jpegSize;
    uint32_t x;  // left column of the region
    uint32_t y;  // bottom row of the region, rows counted from the bottom edge upward
    uint32_t unused12;
    uint32_t unused16;
    int32_t orientation;
    int16_t width;
    int16_t height;
};

struct ContactRecord {
    char16_t name[36];
    char16_t phone[20];
    int32_t flag;  // non-zero: the second icon in the contact picker
};

struct SystemInfoReply {
    uint32_t screenWidth;
    uint32_t screenHeight;
    uint32_t colourDepth;
    uint32_t storageTotal;
    uint32_t storageAvailable;
    uint32_t osMajor;
    uint32_t osMinor;
    uint32_t osBuild;
    uint32_t pageSize;
    uint32_t lowestAppAddress;
    uint32_t highestAppAddress;
    uint32_t processors;
    uint32_t processorType;
    uint32_t unused52;
    uint32_t physicalTotal;
    uint32_t physicalAvailable;
    uint32_t virtualTotal;
    uint32_t virtualAvailable;
    uint32_t mainBattery;    // percent, 255 unknown
    uint32_t backupBattery;  // percent, 255 unknown
};

// The record handed to the system information window: the type word and the body.
struct SystemInfoRecord {
    uint32_t type;  // reply::SystemInfoReply
    SystemInfoReply body;
};

struct TaskRecord {
    uint32_t processId;
    uint32_t threads;
    uint32_t agentRef;  // returned unchanged in ActivateTask and KillTask
    char16_t name[64];
    char16_t title[64];  // empty for a process without a window
};

// The fixed part of an SmsArrived body; the sender and message texts follow.
struct SmsArrivedHead {
    uint32_t nSmsType;
    uint32_t ReceiveTime[2];  // identifies the message; returned in SmsAck
    uint32_t dwSizeReciever;
    uint32_t dwSizeSmsContent;
};

// The fixed part of a TaskReply KillDone (and the other two-word bodies).
struct TaskPair {
    uint32_t unused;
    uint32_t processId;
};

#define ORVANTA_WIRE_FIELD(type, field, offset) \
    static_assert(offsetof(type, field) == (offset), #type "." #field)

static_assert(sizeof(RequestHeader) == 8);
static_assert(sizeof(MeetInfo_Pass) == 32);
ORVANTA_WIRE_FIELD(MeetInfo_Pass, password, 8);
static_assert(sizeof(MeetInfo_PassResult) == 12);
ORVANTA_WIRE_FIELD(MeetInfo_PassResult, result, 8);
static_assert(sizeof(MeetInfo_StartAgent) == 8);
static_assert(sizeof(DeviceInfo) == 868);
ORVANTA_WIRE_FIELD(DeviceInfo, width, 8);
ORVANTA_WIRE_FIELD(DeviceInfo, height, 12);
ORVANTA_WIRE_FIELD(DeviceInfo, osMajor, 20);
ORVANTA_WIRE_FIELD(DeviceInfo, osMinor, 24);
ORVANTA_WIRE_FIELD(DeviceInfo, platform, 28);
ORVANTA_WIRE_FIELD(DeviceInfo, oem, 284);
ORVANTA_WIRE_FIELD(DeviceInfo, deviceName, 540);
ORVANTA_WIRE_FIELD(DeviceInfo, pictureFolder, 604);
ORVANTA_WIRE_FIELD(DeviceInfo, smsCapable, 860);
ORVANTA_WIRE_FIELD(DeviceInfo, orientation, 864);
static_assert(sizeof(ScreenFrameHeader) == 28);
ORVANTA_WIRE_FIELD(ScreenFrameHeader, x, 4);
ORVANTA_WIRE_FIELD(ScreenFrameHeader, y, 8);
ORVANTA_WIRE_FIELD(ScreenFrameHeader, orientation, 20);
ORVANTA_WIRE_FIELD(ScreenFrameHeader, width, 24);
ORVANTA_WIRE_FIELD(ScreenFrameHeader, height, 26);
static_assert(sizeof(ContactRecord) == 116);
ORVANTA_WIRE_FIELD(ContactRecord, phone, 72);
ORVANTA_WIRE_FIELD(ContactRecord, flag, 112);
static_assert(sizeof(SystemInfoReply) == 80);
ORVANTA_WIRE_FIELD(SystemInfoReply, storageTotal, 12);
ORVANTA_WIRE_FIELD(SystemInfoReply, osMajor, 20);
ORVANTA_WIRE_FIELD(SystemInfoReply, highestAppAddress, 40);
ORVANTA_WIRE_FIELD(SystemInfoReply, processorType, 48);
ORVANTA_WIRE_FIELD(SystemInfoReply, physicalTotal, 56);
ORVANTA_WIRE_FIELD(SystemInfoReply, mainBattery, 72);
ORVANTA_WIRE_FIELD(SystemInfoReply, backupBattery, 76);
static_assert(sizeof(SystemInfoRecord) == 84);
static_assert(sizeof(TaskRecord) == 268);
ORVANTA_WIRE_FIELD(TaskRecord, agentRef, 8);
ORVANTA_WIRE_FIELD(TaskRecord, name, 12);
ORVANTA_WIRE_FIELD(TaskRecord, title, 140);
static_assert(sizeof(SmsArrivedHead) == 20);
ORVANTA_WIRE_FIELD(SmsArrivedHead, ReceiveTime, 4);
ORVANTA_WIRE_FIELD(SmsArrivedHead, dwSizeReciever, 12);
ORVANTA_WIRE_FIELD(SmsArrivedHead, dwSizeSmsContent, 16);
static_assert(sizeof(TaskPair) == 8);

#undef ORVANTA_WIRE_FIELD

inline constexpr uint32_t kMaxContactBytes = kMaxContacts * sizeof(ContactRecord);  // 1160000
inline constexpr uint32_t kMaxTaskBytes = kMaxTasks * sizeof(TaskRecord);           // 8576

// The bytes of a layout, and a layout from its bytes (the caller has checked the length).
template <class T>
QByteArray ToBytes(const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    QByteArray bytes(static_cast<qsizetype>(sizeof(T)), Qt::Uninitialized);
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

template <class T>
T FromBytes(const void* bytes)
{
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// A fixed text field read up to its first NUL or its end, and written with the rest zeroed
// (the text cut so that the terminator always fits).
template <std::size_t N>
QString ReadText(const char16_t (&field)[N])
{
    std::size_t n = 0;
    while (n < N && field[n] != 0)
        ++n;
    return QString::fromUtf16(field, static_cast<qsizetype>(n));
}

template <std::size_t N>
void WriteText(char16_t (&field)[N], const QString& text)
{
    std::memset(field, 0, sizeof(field));
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(text.size()), N - 1);
    std::memcpy(field, text.utf16(), n * sizeof(char16_t));
}

// Text of a variable-length UTF-16LE field: its code units up to the first NUL or the end (an odd
// trailing byte is ignored).
QString ReadTextBytes(const char* bytes, std::size_t size);

}  // namespace wire
