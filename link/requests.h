#pragma once
// Requests to the device agent: the message builders (pure, testable byte for byte) and the send
// routine with one sender per request kind. Every request leaves through SendRequest, which
// writes it to the first accepted data socket and notes it in the traffic log.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

class CListenSocket;

// A request: the 8-byte header (type code, payload length) and the payload.
QByteArray BuildRequest(uint32_t type, const QByteArray& payload = {});
// MouseDown / MouseUp: each coordinate as its low 16 bits, zero-extended.
QByteArray BuildMouse(uint32_t type, int x, int y);
// KeyDown / KeyUp.
QByteArray BuildKey(uint32_t type, uint32_t virtualKey);
QByteArray BuildTransSetting(int32_t imageType, int32_t quality, int32_t intervalMs);
// ActivateTask / KillTask.
QByteArray BuildTaskRequest(uint32_t type, uint32_t agentRef, uint32_t processId);
// Nothing when the number is not 1 to 30 characters of digits and "+".
std::optional<QByteArray> BuildSendSms(const QString& number, const QString& text, uint32_t index);
QByteArray BuildSmsAck(uint32_t receiveTimeLow, uint32_t receiveTimeHigh);
// Nothing for an empty text.
std::optional<QByteArray> BuildClipboardText(const QString& text);

bool IsValidSmsNumber(const QString& number);

// The listening socket whose first data socket carries the requests (the main frame sets it when
// it creates its listening socket, and clears it before destroying it).
void SetRequestTarget(CListenSocket* listenSocket);

// Writes the message to the first data socket and logs it. True also when nothing could be sent
// (no listening socket, not connected, no data socket); false only for an empty message. Called
// from another thread, the send is handed to the UI thread, where the sockets live.
bool SendRequest(const QByteArray& message);

bool SendMouseDown(int x, int y);
bool SendMouseUp(int x, int y);
// Sent only while connected; true when sent.
bool SendKeyDown(uint32_t virtualKey);
bool SendKeyUp(uint32_t virtualKey);
bool SendTransSetting(int32_t imageType, int32_t quality, int32_t intervalMs);
bool SendGetSystemInfo();
bool SendGetTaskList();
bool SendActivateTask(uint32_t agentRef, uint32_t processId);
bool SendKillTask(uint32_t agentRef, uint32_t processId);
// False, and nothing sent, for an invalid number.
bool SendSms(const QString& number, const QString& text, uint32_t index);
bool SendGetContacts();
bool SendSoftReset();
bool SendHardReset();
bool SendSmsAck(uint32_t receiveTimeLow, uint32_t receiveTimeHigh);
// False, and nothing sent, for an empty text.
bool SendClipboardText(const QString& text);
bool SendDisconnect(bool exitAgent);
bool SendStartDeviceCamera();
