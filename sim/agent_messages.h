#pragma once
// The device agent's side of the data and meet connections: the messages the agent sends,
// byte for byte as the PC reads them. Used by the simulated device and by the link's tests.

#include "link/wire.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace agent {

QByteArray DeviceInfoMessage(const wire::DeviceInfo& info);
// The header's size field is set from the data.
QByteArray ScreenFrameMessage(wire::ScreenFrameHeader header, std::span<const uint8_t> jpeg);
QByteArray SmsSendResultMessage(int32_t result);
QByteArray ContactsMessage(const std::vector<wire::ContactRecord>& contacts);
// A ContactsReply with a status that carries nothing more (3: no contacts; others: errors).
QByteArray ContactsStatusMessage(uint32_t status);
QByteArray SystemInfoMessage(const wire::SystemInfoReply& info);
QByteArray TaskListMessage(const std::vector<wire::TaskRecord>& tasks);
QByteArray TaskListFailedMessage(uint32_t errorCode);
// KillDone, KillFailed, ActivateDone, ActivateFailed.
// The first word, which the PC does not read, carries the device's error code of a refusal.
QByteArray TaskResultMessage(uint32_t subCode, uint32_t processId, uint32_t error = 0);
QByteArray SmsArrivedMessage(uint32_t smsType, const uint32_t (&receiveTime)[2], const QString& sender,
                             const QString& text);
// A message that is only its type code (AgentClose, KeepAlive).
QByteArray BareMessage(uint32_t type);
QByteArray PassResultMessage(bool accepted);

// Text as UTF-16LE bytes, without a terminator.
QByteArray Utf16Bytes(const QString& text);

}  // namespace agent
