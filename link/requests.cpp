/*
 * Builds agent requests as byte strings and sends them over the first data socket of the listening
 * socket set by SetRequestTarget. Every request is the header from BuildRequest plus a payload of
 * 32-bit words and, for texts, zero-terminated UTF-16. SendRequest is the only way out; called off
 * the socket's thread, it re-queues itself onto that thread, and it writes and logs under the
 * log's mutex.
 */
#include "link/requests.h"

#include "link/device_state.h"
#include "link/sockets.h"
#include "link/tamro_log.h"
#include "link/wire.h"

#include <QMetaObject>
#include <QThread>

#include <atomic>

namespace {

// Atomic because SetRequestTarget and SendRequest may run on different threads; each send loads it
// once.
std::atomic<CListenSocket*> requestTarget{nullptr};

// Appends each word as wire::ToBytes gives it, so n words make 4n bytes.
QByteArray Words(std::initializer_list<uint32_t> words)
{
    QByteArray bytes;
    for (uint32_t w : words)
        bytes += wire::ToBytes(w);
    return bytes;
}

// The string's UTF-16 code units as they lie in memory, then one zero code unit: "ab" gives 6
// bytes, an empty text 2.
QByteArray Utf16z(const QString& text)
{
    QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    bytes.append(2, '\0');
    return bytes;
}

}  // namespace

QByteArray BuildRequest(uint32_t type, const QByteArray& payload)
{
    return wire::ToBytes(wire::RequestHeader{type, static_cast<uint32_t>(payload.size())}) + payload;
}

QByteArray BuildMouse(uint32_t type, int x, int y)
{
    return BuildRequest(type,
                        Words({static_cast<uint32_t>(x) & 0xFFFFu, static_cast<uint32_t>(y) & 0xFFFFu}));
}

QByteArray BuildKey(uint32_t type, uint32_t virtualKey)
{
    return BuildRequest(type, Words({virtualKey, 0}));
}

// The image type goes to the high half and the low 16 bits of quality to the low half: type 1,
// quality 80 gives 0x00010050.
QByteArray BuildTransSetting(int32_t imageType, int32_t quality, int32_t intervalMs)
{
    const uint32_t packed =
        (static_cast<uint32_t>(imageType) << 16) | (static_cast<uint32_t>(quality) & 0xFFFFu);
    return BuildRequest(wire::request::TransSetting, Words({packed, static_cast<uint32_t>(intervalMs)}));
}

QByteArray BuildTaskRequest(uint32_t type, uint32_t agentRef, uint32_t processId)
{
    return BuildRequest(type, Words({agentRef, processId}));
}

// A '+' may stand anywhere and more than once; only length and characters are checked.
bool IsValidSmsNumber(const QString& number)
{
    if (number.isEmpty() || number.size() > 30)
        return false;
    for (QChar c : number) {
        if (!(c == u'+' || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

// The number's characters exclude '$', so the first '$' in the text ends the number: "+123" and
// "hi" travel as "+123$hi".
std::optional<QByteArray> BuildSendSms(const QString& number, const QString& text, uint32_t index)
{
    if (!IsValidSmsNumber(number))
        return std::nullopt;
    return BuildRequest(wire::request::SendSms, Words({index}) + Utf16z(number + QLatin1Char('$') + text));
}

QByteArray BuildSmsAck(uint32_t receiveTimeLow, uint32_t receiveTimeHigh)
{
    return BuildRequest(wire::request::SmsAck, Words({receiveTimeLow, receiveTimeHigh, 1}));
}

std::optional<QByteArray> BuildClipboardText(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return BuildRequest(wire::request::SetClipboardText, Utf16z(text));
}

void SetRequestTarget(CListenSocket* listenSocket)
{
    requestTarget.store(listenSocket);
}

// Queued sends return true before they run.
bool SendRequest(const QByteArray& message)
{
    // A message too short to hold a header is refused before anything else, so the header read
    // below stays inside the buffer.
    if (message.size() < static_cast<qsizetype>(sizeof(wire::RequestHeader)))
        return false;
    // Nothing can leave while the link is down; saying so spares a sender the wait for a reply
    // that cannot come.
    CListenSocket* listen = requestTarget.load();
    if (listen == nullptr || !DeviceState.connected)
        return false;
    // The lambda keeps its own copy of the message, and re-entering SendRequest on the UI thread
    // repeats every check there, because the link may have gone down or the socket closed while
    // the call waited in the queue.
    if (QThread::currentThread() != listen->thread()) {
        // The sockets belong to the UI thread; the send and its log entry happen there, in the
        // order the sends were asked for.
        QMetaObject::invokeMethod(
            listen, [message] { SendRequest(message); }, Qt::QueuedConnection);
        return true;
    }
    CPpcSocket* socket = listen->FirstSocket();
    if (!DeviceState.connected || socket == nullptr)
        return false;
    const auto header = wire::FromBytes<wire::RequestHeader>(message.constData());
    // Holding the log's mutex across the write and the log entry keeps the log's order the same as
    // the order of the writes.
    std::lock_guard lock(theTamroLog.Mutex());
    socket->Write(message);
    theTamroLog.AddLocked(CTamroLog::kSent, static_cast<int32_t>(header.type),
                          static_cast<int32_t>(header.length));
    return true;
}

bool SendMouseDown(int x, int y)
{
    return SendRequest(BuildMouse(wire::request::MouseDown, x, y));
}

bool SendMouseUp(int x, int y)
{
    return SendRequest(BuildMouse(wire::request::MouseUp, x, y));
}

bool SendKeyDown(uint32_t virtualKey)
{
    // Checks the link before building the message, so nothing is built while disconnected; the
    // result matches SendRequest's on this thread.
    return DeviceState.connected && SendRequest(BuildKey(wire::request::KeyDown, virtualKey));
}

bool SendKeyUp(uint32_t virtualKey)
{
    return DeviceState.connected && SendRequest(BuildKey(wire::request::KeyUp, virtualKey));
}

bool SendTransSetting(int32_t imageType, int32_t quality, int32_t intervalMs)
{
    return SendRequest(BuildTransSetting(imageType, quality, intervalMs));
}

bool SendGetSystemInfo()
{
    return SendRequest(BuildRequest(wire::request::GetSystemInfo));
}

bool SendGetTaskList()
{
    return SendRequest(BuildRequest(wire::request::GetTaskList));
}

bool SendActivateTask(uint32_t agentRef, uint32_t processId)
{
    return SendRequest(BuildTaskRequest(wire::request::ActivateTask, agentRef, processId));
}

bool SendKillTask(uint32_t agentRef, uint32_t processId)
{
    return SendRequest(BuildTaskRequest(wire::request::KillTask, agentRef, processId));
}

bool SendSms(const QString& number, const QString& text, uint32_t index)
{
    const auto message = BuildSendSms(number, text, index);
    return message && SendRequest(*message);
}

bool SendGetContacts()
{
    return SendRequest(BuildRequest(wire::request::GetContacts));
}

bool SendSoftReset()
{
    return SendRequest(BuildRequest(wire::request::SoftReset));
}

bool SendHardReset()
{
    return SendRequest(BuildRequest(wire::request::HardReset));
}

bool SendSmsAck(uint32_t receiveTimeLow, uint32_t receiveTimeHigh)
{
    return SendRequest(BuildSmsAck(receiveTimeLow, receiveTimeHigh));
}

bool SendClipboardText(const QString& text)
{
    const auto message = BuildClipboardText(text);
    return message && SendRequest(*message);
}

bool SendDisconnect(bool exitAgent)
{
    return SendRequest(
        BuildRequest(exitAgent ? wire::request::DisconnectAndExit : wire::request::Disconnect));
}

bool SendStartDeviceCamera()
{
    return SendRequest(BuildRequest(wire::request::StartDeviceCamera));
}
