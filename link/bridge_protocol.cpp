/*
 * Encodes and decodes bridge protocol payloads. Writer appends little-endian fields through Append
 * and remembers, in ok_, a string or block it refused. Reader consumes fields through Take, which
 * checks every length against the bytes left. TakeFrame cuts length-prefixed frames off the front
 * of a stream buffer, and the file-time helpers convert between device times and Unix
 * milliseconds.
 */
#include "link/bridge_protocol.h"

#include <QtEndian>

#include <cstring>

namespace bridge {

namespace {

template <typename T>
void Append(QByteArray& bytes, T v)
{
    // The value is converted to little-endian first, so its raw bytes can be appended the same way
    // on any host.
    const T le = qToLittleEndian(v);
    bytes.append(reinterpret_cast<const char*>(&le), sizeof(le));
}

// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDifferenceSeconds = 11644473600;

}  // namespace

Writer& Writer::U16(uint16_t v)
{
    Append(bytes_, v);
    return *this;
}

Writer& Writer::U32(uint32_t v)
{
    Append(bytes_, v);
    return *this;
}

Writer& Writer::U64(uint64_t v)
{
    Append(bytes_, v);
    return *this;
}

Writer& Writer::Str(const QString& s)
{
    // QString::size() counts UTF-16 code units, so the limit is in the same units the protocol
    // counts. When refused, nothing is appended and ok_ stays false.
    if (s.size() > qsizetype(kMaxString)) {
        ok_ = false;
        return *this;
    }
    U32(static_cast<uint32_t>(s.size()));
    for (const QChar c : s) {
        Append(bytes_, c.unicode());
    }
    return *this;
}

Writer& Writer::Block(const char* data, uint32_t size)
{
    if (size > kMaxBlock) {
        ok_ = false;
        return *this;
    }
    U32(size);
    bytes_.append(data, size);
    return *this;
}

QByteArray Writer::Frame() const
{
    return Framed(bytes_);
}

QByteArray Framed(const QByteArray& payload)
{
    QByteArray frame;
    // The length prefix counts only the payload, not its own four bytes.
    frame.reserve(payload.size() + 4);
    Append(frame, static_cast<uint32_t>(payload.size()));
    frame.append(payload);
    return frame;
}

bool Reader::Take(qsizetype n, const char*& at)
{
    // Once ok_ is false, every later read fails, so the U16, U32 and U64 callers return 0.
    if (!ok_ || n < 0 || n > left_) {
        ok_ = false;
        return false;
    }
    at = p_;
    p_ += n;
    left_ -= n;
    return true;
}

uint16_t Reader::U16()
{
    const char* at = nullptr;
    return Take(2, at) ? qFromLittleEndian<uint16_t>(at) : 0;
}

uint32_t Reader::U32()
{
    const char* at = nullptr;
    return Take(4, at) ? qFromLittleEndian<uint32_t>(at) : 0;
}

uint64_t Reader::U64()
{
    const char* at = nullptr;
    return Take(8, at) ? qFromLittleEndian<uint64_t>(at) : 0;
}

QString Reader::Str()
{
    const uint32_t units = U32();
    const char* at = nullptr;
    // The count is checked before it is doubled, so the byte count stays small (at most 8192
    // bytes).
    if (units > kMaxString) {
        ok_ = false;
        return {};
    }
    if (!Take(qsizetype(units) * 2, at)) {
        return {};
    }
    QString s(units, Qt::Uninitialized);
    for (uint32_t i = 0; i < units; ++i) {
        s[i] = QChar(qFromLittleEndian<uint16_t>(at + 2 * i));
    }
    return s;
}

QByteArray Reader::Block()
{
    const uint32_t size = U32();
    const char* at = nullptr;
    if (size > kMaxBlock) {
        ok_ = false;
        return {};
    }
    if (!Take(size, at)) {
        return {};
    }
    return QByteArray(at, size);
}

FrameResult TakeFrame(QByteArray& buffer, QByteArray& payload, uint32_t limit)
{
    if (buffer.size() < 4) {
        return FrameResult::Incomplete;
    }
    const uint32_t length = qFromLittleEndian<uint32_t>(buffer.constData());
    // A payload under 4 bytes can't hold version and op, so it is rejected. For example, a buffer
    // with a 10-byte frame plus 3 stray bytes yields the 10-byte payload and keeps the 3.
    if (length > limit || length < 4) {
        return FrameResult::Invalid;
    }
    if (buffer.size() - 4 < qsizetype(length)) {
        return FrameResult::Incomplete;
    }
    payload = buffer.mid(4, length);
    buffer.remove(0, 4 + qsizetype(length));
    return FrameResult::Complete;
}

Writer Request(Op op)
{
    Writer w;
    w.U16(kVersion).U16(static_cast<uint16_t>(op));
    return w;
}

Writer Reply(Op op, uint32_t status)
{
    Writer w;
    w.U16(kVersion).U16(static_cast<uint16_t>(op)).U32(status);
    return w;
}

uint64_t ToFileTime(int64_t msecsSinceEpoch)
{
    // For example, 0 ms (1970-01-01) becomes 11644473600000 ms, times 10000 gives
    // 116444736000000000. Times before 1601 clamp to 0.
    const int64_t ms = msecsSinceEpoch + kEpochDifferenceSeconds * 1000;
    return ms < 0 ? 0 : uint64_t(ms) * 10000;
}

int64_t FromFileTime(uint64_t fileTime)
{
    // Integer division drops any part below a millisecond, so round trips are exact only to the
    // millisecond.
    return int64_t(fileTime / 10000) - kEpochDifferenceSeconds * 1000;
}

}  // namespace bridge
