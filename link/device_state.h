#pragma once
// DeviceState: the one record of the device connection. The receiver fills it, the disconnect
// routine clears the connected flag, and the view, the tools and the frame read it.
//
// Everything is written on the UI thread. The two flags are atomic because the send routine and
// the workers read them from other threads; a store is always written before the event or
// message that announces it, so a reader woken by the event sees the whole store.

#include "link/wire.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <vector>

// How the current or last connection was made; kept in the settings field LastConn.
enum class ConnectionKind : int32_t { None = 0, ActiveSync = 1, TcpIp = 2 };

struct DeviceStateRecord {
    std::atomic<bool> connected{false};
    // Set whenever bytes arrive on the data connection; cleared by the silence check.
    std::atomic<bool> trafficSeen{false};
    // The link has failed and its disconnect is queued: jobs stop waiting on the device now, even
    // while the disconnect still waits behind the window they run in.
    std::atomic<bool> linkEnding{false};
    ConnectionKind connectionKind = ConnectionKind::None;
    // As received; width, height and orientation follow every ScreenFrame header.
    wire::DeviceInfo device{};
    int32_t smsResult = 0;
    std::vector<wire::ContactRecord> contacts;  // at most wire::kMaxContacts
    bool contactsLoaded = false;
    std::vector<wire::TaskRecord> tasks;  // at most wire::kMaxTasks
    wire::SystemInfoRecord systemInfo{};
};

extern DeviceStateRecord DeviceState;

// Connected, and the link not ending: what a job that waits on the device checks.
inline bool DeviceLinkUp()
{
    return DeviceState.connected && !DeviceState.linkEnding;
}

// Names of the events that announce a stored SMS result and a stored contact list.
inline const QString kEventSms = QStringLiteral("g_hEventSMS");
inline const QString kEventContact = QStringLiteral("g_hEventContact");

// Tells whatever waits on the device that the connection ended, so that no wait runs on into a
// time-out. Emitted on the UI thread by the disconnect routine, after the connected flag is
// cleared; workers on other threads read the flag instead. `lost`: the link failed or the device
// left, rather than the user or the program ending the connection.
class ConnectionEvents : public QObject {
    Q_OBJECT
signals:
    void connectionEnded(bool lost);
};
ConnectionEvents& TheConnectionEvents();
