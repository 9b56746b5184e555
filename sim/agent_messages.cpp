/*
 * Builds the agent's messages as raw byte arrays. Most start with a 32-bit reply type from
 * wire::ToBytes, then carry a fixed wire struct and any variable payload, whose byte count is
 * written ahead of it. DeviceInfoMessage and PassResultMessage are the two exceptions: they are
 * only the serialised struct, with no type word in front.
 */
#include "sim/agent_messages.h"

namespace agent {

namespace {

QByteArray Word(uint32_t value)
{
    return wire::ToBytes(value);
}

}  // namespace

QByteArray Utf16Bytes(const QString& text)
{
    // The bytes are copied straight from the string's UTF-16 storage, two per code unit, with no
    // terminator.
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QByteArray DeviceInfoMessage(const wire::DeviceInfo& info)
{
    return wire::ToBytes(info);
}

QByteArray ScreenFrameMessage(wire::ScreenFrameHeader header, std::span<const uint8_t> jpeg)
{
    // The header is taken by value, so setting jpegSize does not touch the caller's copy.
    header.jpegSize = static_cast<uint32_t>(jpeg.size());
    return Word(wire::reply::ScreenFrame) + wire::ToBytes(header) +
           QByteArray(reinterpret_cast<const char*>(jpeg.data()), static_cast<qsizetype>(jpeg.size()));
}

QByteArray SmsSendResultMessage(int32_t result)
{
    return Word(wire::reply::SmsSendResult) + wire::ToBytes(result);
}

QByteArray ContactsMessage(const std::vector<wire::ContactRecord>& contacts)
{
    // The count field holds bytes, not records: the record count times
    // sizeof(wire::ContactRecord). An empty list gives 0 and no record bytes.
    const auto size = static_cast<qsizetype>(contacts.size() * sizeof(wire::ContactRecord));
    // The layout is reply type, the Listed sub-code, the byte count, then the raw records.
    return Word(wire::reply::ContactsReply) + Word(wire::contacts::Listed) +
           Word(static_cast<uint32_t>(size)) +
           QByteArray(reinterpret_cast<const char*>(contacts.data()), size);
}

QByteArray ContactsStatusMessage(uint32_t status)
{
    return Word(wire::reply::ContactsReply) + Word(status);
}

QByteArray SystemInfoMessage(const wire::SystemInfoReply& info)
{
    return Word(wire::reply::SystemInfoReply) + wire::ToBytes(info);
}

QByteArray TaskListMessage(const std::vector<wire::TaskRecord>& tasks)
{
    const auto size = static_cast<qsizetype>(tasks.size() * sizeof(wire::TaskRecord));
    return Word(wire::reply::TaskReply) + Word(wire::task::TaskList) + Word(static_cast<uint32_t>(size)) +
           QByteArray(reinterpret_cast<const char*>(tasks.data()), size);
}

QByteArray TaskListFailedMessage(uint32_t errorCode)
{
    return Word(wire::reply::TaskReply) + Word(wire::task::TaskListFailed) + Word(errorCode);
}

QByteArray TaskResultMessage(uint32_t subCode, uint32_t processId, uint32_t error)
{
    // TaskPair carries the error first and the process ID second.
    return Word(wire::reply::TaskReply) + Word(subCode) + wire::ToBytes(wire::TaskPair{error, processId});
}

QByteArray SmsArrivedMessage(uint32_t smsType, const uint32_t (&receiveTime)[2], const QString& sender,
                             const QString& text)
{
    const QByteArray from = Utf16Bytes(sender);
    const QByteArray body = Utf16Bytes(text);
    // The head is zero-filled first. Both size fields are byte counts, so a 5-character sender
    // gives dwSizeReciever 10.
    wire::SmsArrivedHead head{};
    head.nSmsType = smsType;
    head.ReceiveTime[0] = receiveTime[0];
    head.ReceiveTime[1] = receiveTime[1];
    head.dwSizeReciever = static_cast<uint32_t>(from.size());
    head.dwSizeSmsContent = static_cast<uint32_t>(body.size());
    return Word(wire::reply::SmsArrived) + wire::ToBytes(head) + from + body;
}

QByteArray BareMessage(uint32_t type)
{
    return Word(type);
}

QByteArray PassResultMessage(bool accepted)
{
    // The PassResult code, a 0, then 1 or 0 for accepted.
    return wire::ToBytes(wire::MeetInfo_PassResult{wire::meet::PassResult, 0, accepted ? 1u : 0u});
}

}  // namespace agent
