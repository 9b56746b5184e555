#pragma once
// The device bridge protocol: how the remote API reaches the device (the simulated device serves
// it). A small request/response protocol over one stream connection (loopback TCP).
//
// Frame: a 32-bit little-endian length of the payload that follows, then the payload. The length
// is checked against kMaxFrame before anything is allocated.
// Request payload: version (u16), operation (u16), the operation's fields.
// Reply payload:   version (u16), operation (u16, as asked), status (u32: 0 or a device error
//                  code), the operation's result fields (only when the status is 0).
// Fields: u16 / u32 / u64 little-endian; a string is a u32 count of UTF-16 code units followed by
// the units (little-endian, as the device keeps them), at most kMaxString units; a block is a u32
// byte count followed by the bytes, at most kMaxBlock.
// A peer answers a request of another version with status kNotSupported and its own version.
//
// Operations and their fields (request → reply):
//   Hello              → platform name (string)       the use begins; checks the versions agree
//   SpecialFolder      id (u32) → path (string)
//   ShortcutTarget     path (string) → target (string)
//   RegOpenKey         root (u32), sub-key (string) → key (u32)
//   RegQueryValue      key (u32), name (string) → type (u32), data (block)
//   RegCloseKey        key (u32) →
//   CreateProcess      program (string), argument (string) → process id (u32)
//   FileAttributes     path (string) → attributes (u32)
//   CreateFile         path (string), mode (u32: 1 write/always create, 2 read/existing) → handle (u32)
//   WriteFile          handle (u32), data (block) → written (u32)
//   ReadFile           handle (u32), most (u32) → data (block)
//   CloseHandle        handle (u32) →
//   Version            → major, minor, build, platform id (u32 each), service pack (string)
//   SystemInfo         → architecture (u16), processor type, page size, processors (u32 each)
//   ListFolder         path (string) → count (u32), count × (name (string), attributes (u32),
//                      size (u64), modified (u64, 100 ns steps since 1601-01-01 UTC))
//   DeleteFile / CreateFolder / RemoveFolder   path (string) →
//   MoveFile           from (string), to (string), flags (u32: 1 replace an existing `to`) →
//   ProcessResult      process id (u32) → ended (u32: 0 still running, 1 ended), exit code (u32),
//                      what the program said about its end (string, may be empty)

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace bridge {

inline constexpr uint16_t kVersion = 1;
inline constexpr uint32_t kMaxBlock = 64 * 1024;
inline constexpr uint32_t kMaxString = 4096;
inline constexpr uint32_t kMaxFrame = kMaxBlock + 64;
// A folder listing is sent in one frame of its own size limit: the most entries, each with the
// longest name a device folder holds.
inline constexpr uint32_t kMaxListing = 32768;
inline constexpr uint32_t kMaxListingName = 255;
inline constexpr uint32_t kMaxListingFrame = 64 + kMaxListing * (4 + 2 * kMaxListingName + 4 + 8 + 8);

enum class Op : uint16_t {
    Hello = 1,
    SpecialFolder = 2,
    ShortcutTarget = 3,
    RegOpenKey = 4,
    RegQueryValue = 5,
    RegCloseKey = 6,
    CreateProcess = 7,
    FileAttributes = 8,
    CreateFile = 9,
    WriteFile = 10,
    ReadFile = 11,
    CloseHandle = 12,
    Version = 13,
    SystemInfo = 14,
    ListFolder = 15,
    DeleteFile = 16,
    CreateFolder = 17,
    RemoveFolder = 18,
    MoveFile = 19,
    ProcessResult = 20,
};

inline constexpr uint32_t kMoveReplace = 1;

inline constexpr uint32_t kOpenWrite = 1;
inline constexpr uint32_t kOpenRead = 2;

// Builds one payload (without the frame length). A string or block over its limit is refused,
// never cut: the writer is then not Ok() and its payload must not be sent.
class Writer {
public:
    Writer& U16(uint16_t v);
    Writer& U32(uint32_t v);
    Writer& U64(uint64_t v);
    Writer& Str(const QString& s);
    Writer& Block(const char* data, uint32_t size);
    Writer& Block(const QByteArray& data) { return Block(data.constData(), static_cast<uint32_t>(data.size())); }
    bool Ok() const { return ok_; }
    const QByteArray& Bytes() const { return bytes_; }
    // The payload with its length in front.
    QByteArray Frame() const;

private:
    QByteArray bytes_;
    bool ok_ = true;
};

// Reads one payload; every read checks the bytes left, and a failed read poisons the reader, so a
// parser checks Ok() once at the end.
class Reader {
public:
    Reader(const char* data, qsizetype size) : p_(data), left_(size) {}
    explicit Reader(const QByteArray& bytes) : Reader(bytes.constData(), bytes.size()) {}
    uint16_t U16();
    uint32_t U32();
    uint64_t U64();
    QString Str();
    QByteArray Block();
    bool Ok() const { return ok_; }
    bool AtEnd() const { return ok_ && left_ == 0; }

private:
    bool Take(qsizetype n, const char*& at);

    const char* p_;
    qsizetype left_;
    bool ok_ = true;
};

enum class FrameResult { Incomplete, Complete, Invalid };
// Takes the first whole frame off the front of `buffer` into `payload`. Invalid when the length
// is above `limit` (nothing is allocated for it); Incomplete while bytes are missing.
FrameResult TakeFrame(QByteArray& buffer, QByteArray& payload, uint32_t limit = kMaxFrame);

// A payload with its length in front.
QByteArray Framed(const QByteArray& payload);

// Request and reply heads.
Writer Request(Op op);
Writer Reply(Op op, uint32_t status);

// Device file times: 100-nanosecond steps since 1601-01-01 UTC.
uint64_t ToFileTime(int64_t msecsSinceEpoch);
int64_t FromFileTime(uint64_t fileTime);

}  // namespace bridge
