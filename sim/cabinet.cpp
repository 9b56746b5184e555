/*
 * Parses a single-file cabinet of version 1.3 into named files held in memory. A bounds-checked
 * Cursor reads the header, then the folder records, then the file table at its own offset. Each
 * folder's data blocks are then checksum-verified and either copied or inflated as MSZIP, with all
 * folders drawing on one shared budget of unpacked bytes. Finally each file is cut from its
 * folder's unpacked data by offset and size.
 */
#include "sim/cabinet.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

#include <zlib.h>

namespace {

constexpr uint16_t kFlagPrevious = 0x0001;
constexpr uint16_t kFlagNext = 0x0002;
constexpr uint16_t kFlagReserve = 0x0004;
constexpr uint16_t kCompressNone = 0;
constexpr uint16_t kCompressMszip = 1;
constexpr uint16_t kNameIsUtf8 = 0x80;
// The largest unpacked size of one block, and also how much earlier output is given to zlib as
// history.
constexpr int kMaxBlock = 32768;
constexpr int kMaxName = 256;

// Reads little-endian fields; once a read passes the end, every later read fails.
class Cursor {
public:
    // Only a reference is kept, so the bytes must outlive the cursor.
    Cursor(const QByteArray& bytes, qint64 at) : bytes_(bytes), at_(at) {}
    bool Ok() const { return ok_; }
    qint64 At() const { return at_; }
    const uint8_t* Take(qint64 n)
    {
        // Comparing n with the remaining size, rather than at_ + n with the total, cannot
        // overflow. A take of 0 succeeds and returns the current position.
        if (!ok_ || n < 0 || at_ < 0 || n > bytes_.size() - at_) {
            ok_ = false;
            return nullptr;
        }
        const auto* p = reinterpret_cast<const uint8_t*>(bytes_.constData()) + at_;
        at_ += n;
        return p;
    }
    uint8_t U8()
    {
        const uint8_t* p = Take(1);
        // A failed read yields 0. Callers check Ok() after a group of reads instead of after each
        // one.
        return p ? *p : 0;
    }
    uint16_t U16()
    {
        const uint8_t* p = Take(2);
        return p ? qFromLittleEndian<uint16_t>(p) : 0;
    }
    uint32_t U32()
    {
        const uint8_t* p = Take(4);
        return p ? qFromLittleEndian<uint32_t>(p) : 0;
    }
    // A NUL-terminated string of at most kMaxName bytes.
    QByteArray Name()
    {
        QByteArray name;
        for (;;) {
            const uint8_t c = U8();
            if (!ok_ || c == 0) {
                break;
            }
            // 256 non-NUL bytes are allowed; a 257th fails the cursor.
            if (name.size() >= kMaxName) {
                ok_ = false;
                break;
            }
            name.append(char(c));
        }
        return name;
    }

private:
    const QByteArray& bytes_;
    qint64 at_;
    bool ok_ = true;
};

// The sum XORs each little-endian 32-bit word into the seed. Leftover bytes are packed with the
// first one highest, so the tail a, b, c gives a<<16 | b<<8 | c, and a 6-byte input gives one word
// plus a<<8 | b.
uint32_t Checksum(const uint8_t* p, size_t n, uint32_t seed)
{
    uint32_t sum = seed;
    for (size_t words = n / 4; words > 0; --words, p += 4) {
        sum ^= qFromLittleEndian<uint32_t>(p);
    }
    uint32_t rest = 0;
    switch (n % 4) {
    case 3:
        rest |= uint32_t(*p++) << 16;
        [[fallthrough]];
    case 2:
        rest |= uint32_t(*p++) << 8;
        [[fallthrough]];
    case 1:
        rest |= *p;
        break;
    default:
        break;
    }
    return sum ^ rest;
}

// One MSZIP block: "CK" and a deflate stream whose history is what the folder has so far.
bool Inflate(const uint8_t* data, int size, int expected, QByteArray& folder)
{
    if (size < 2 || data[0] != 'C' || data[1] != 'K') {
        return false;
    }
    z_stream z{};
    // A negative window size makes zlib read raw deflate with no zlib header, which is what
    // follows the "CK" marker.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
        return false;
    }
    bool ok = true;
    if (!folder.isEmpty()) {
        // The history is the last 32768 bytes of the folder at most, so a block can refer back
        // into earlier blocks.
        const qsizetype history = std::min<qsizetype>(folder.size(), kMaxBlock);
        ok = inflateSetDictionary(&z, reinterpret_cast<const Bytef*>(folder.constData() + folder.size() - history),
                                  uInt(history)) == Z_OK;
    }
    QByteArray out(expected, Qt::Uninitialized);
    z.next_in = const_cast<Bytef*>(data + 2);
    z.avail_in = uInt(size - 2);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(expected);
    // The block must end its deflate stream and produce exactly the expected size. Output that is
    // short or too long fails.
    ok = ok && inflate(&z, Z_FINISH) == Z_STREAM_END && z.total_out == uLong(expected);
    inflateEnd(&z);
    if (ok) {
        // Output is appended only on success, so a failed block leaves the folder as it was.
        folder += out;
    }
    return ok;
}

struct Folder {
    uint32_t start = 0;
    uint16_t blocks = 0;
    uint16_t compression = 0;
};

bool ReadFolder(const QByteArray& bytes, const Folder& f, int dataReserve, qint64& budget, QByteArray& out,
                QString& error)
{
    Cursor c(bytes, f.start);
    for (int i = 0; i < f.blocks; ++i) {
        const uint32_t sum = c.U32();
        // A zero-length take marks where the two size fields start, so the checksum can cover them
        // after the block body.
        const uint8_t* sizes = c.Take(0);
        const uint16_t packed = c.U16();
        const uint16_t unpacked = c.U16();
        const uint8_t* reserve = c.Take(dataReserve);
        const uint8_t* data = c.Take(packed);
        if (!c.Ok() || sizes == nullptr) {
            error = QStringLiteral("a data block lies outside the cabinet");
            return false;
        }
        // The budget is shared by all folders, which caps the total unpacked size as well as each
        // block's.
        if (unpacked > kMaxBlock || unpacked > budget) {
            error = QStringLiteral("a data block is larger than allowed");
            return false;
        }
        if (sum != 0) {
            // The reserve bytes and the data are contiguous, so one checksum over dataReserve +
            // packed bytes covers both. That result then seeds a checksum over the 4 size bytes.
            const uint8_t* body = reserve != nullptr ? reserve : data;
            const uint32_t computed = Checksum(sizes, 4, Checksum(body, size_t(dataReserve) + packed, 0));
            if (computed != sum) {
                error = QStringLiteral("a data block's checksum does not match");
                return false;
            }
        }
        if (f.compression == kCompressNone) {
            if (packed != unpacked) {
                error = QStringLiteral("a stored block's sizes disagree");
                return false;
            }
            out.append(reinterpret_cast<const char*>(data), packed);
        } else if (!Inflate(data, packed, unpacked, out)) {
            error = QStringLiteral("a compressed block does not unpack to its size");
            return false;
        }
        budget -= unpacked;
    }
    return true;
}

}  // namespace

bool ReadCabinet(const QByteArray& bytes, std::vector<CabinetFile>& files, QString& error)
{
    files.clear();
    if (bytes.size() > kMaxCabinetBytes) {
        error = QStringLiteral("the cabinet is too large");
        return false;
    }
    Cursor c(bytes, 0);
    // The header fields are read in the order they appear. Fields this code does not use are read
    // and dropped, to move the cursor past them.
    const uint8_t* signature = c.Take(4);
    c.U32();
    const uint32_t size = c.U32();
    c.U32();
    const uint32_t fileTable = c.U32();
    c.U32();
    const uint8_t minor = c.U8();
    const uint8_t major = c.U8();
    const uint16_t folderCount = c.U16();
    const uint16_t fileCount = c.U16();
    const uint16_t flags = c.U16();
    c.U16();
    c.U16();
    // The short-circuit matters: if the header was cut short, signature may be null and memcmp is
    // not reached.
    if (!c.Ok() || std::memcmp(signature, "MSCF", 4) != 0) {
        error = QStringLiteral("not a cabinet");
        return false;
    }
    if (major != 1 || minor != 3) {
        error = QStringLiteral("cabinet version %1.%2 is not supported").arg(major).arg(minor);
        return false;
    }
    // The stated size must equal the actual length exactly; trailing or missing bytes both refuse
    // the cabinet.
    if (size != uint32_t(bytes.size())) {
        error = QStringLiteral("the cabinet says it has %1 bytes but has %2").arg(size).arg(bytes.size());
        return false;
    }
    if ((flags & (kFlagPrevious | kFlagNext)) != 0) {
        error = QStringLiteral("cabinets spanning several files are not supported");
        return false;
    }
    int folderReserve = 0;
    int dataReserve = 0;
    // The reserve sizes exist only when this flag is set. The header's own reserve is skipped, and
    // the other two sizes are applied to every folder record and data block.
    if ((flags & kFlagReserve) != 0) {
        const uint16_t headerReserve = c.U16();
        folderReserve = c.U8();
        dataReserve = c.U8();
        c.Take(headerReserve);
    }
    if (folderCount == 0 || fileCount == 0 || fileCount > kMaxCabinetFiles) {
        error = QStringLiteral("the cabinet has %1 folders and %2 files").arg(folderCount).arg(fileCount);
        return false;
    }
    std::vector<Folder> folders(folderCount);
    for (Folder& f : folders) {
        f.start = c.U32();
        f.blocks = c.U16();
        f.compression = c.U16();
        c.Take(folderReserve);
        // Only the low four bits choose the method; the higher bits are dropped once the method is
        // accepted.
        if ((f.compression & 0x0F) != kCompressNone && (f.compression & 0x0F) != kCompressMszip) {
            error = QStringLiteral("compression type %1 is not supported").arg(f.compression & 0x0F);
            return false;
        }
        f.compression &= 0x0F;
    }
    if (!c.Ok()) {
        error = QStringLiteral("the cabinet's header is cut short");
        return false;
    }

    struct Entry {
        uint32_t size;
        uint32_t offset;
        uint16_t folder;
        uint16_t attributes;
        QString name;
    };
    std::vector<Entry> entries;
    // The file table is read with a second cursor from its stated offset, independent of where the
    // folder records ended.
    Cursor table(bytes, fileTable);
    for (int i = 0; i < fileCount; ++i) {
        Entry e{};
        e.size = table.U32();
        e.offset = table.U32();
        e.folder = table.U16();
        // The date and time fields are skipped.
        table.U16();
        table.U16();
        e.attributes = table.U16();
        const QByteArray name = table.Name();
        if (!table.Ok()) {
            error = QStringLiteral("the file table lies outside the cabinet");
            return false;
        }
        if (e.folder >= folderCount) {
            error = QStringLiteral("a file names folder %1, which the cabinet does not have").arg(e.folder);
            return false;
        }
        // Attribute 0x80 marks a UTF-8 name; other names are read as Latin-1.
        e.name = (e.attributes & kNameIsUtf8) != 0 ? QString::fromUtf8(name) : QString::fromLatin1(name);
        if (e.name.isEmpty()) {
            error = QStringLiteral("a file has no name");
            return false;
        }
        entries.push_back(e);
    }

    qint64 budget = kMaxCabinetContent;
    std::vector<QByteArray> contents(folderCount);
    for (int i = 0; i < folderCount; ++i) {
        if (!ReadFolder(bytes, folders[size_t(i)], dataReserve, budget, contents[size_t(i)], error)) {
            return false;
        }
    }
    for (const Entry& e : entries) {
        const QByteArray& folder = contents[e.folder];
        // The sum is computed in 64 bits so that a large offset plus size cannot wrap around past
        // the check.
        if (uint64_t(e.offset) + e.size > uint64_t(folder.size())) {
            error = QStringLiteral("%1 lies outside its folder's data").arg(e.name);
            return false;
        }
        // Each file gets its own copy of its bytes, so it does not depend on the folder buffer.
        files.push_back({e.name, folder.mid(e.offset, e.size), e.attributes});
    }
    return true;
}
