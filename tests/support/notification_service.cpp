/*
 * Provides a fake notification server on a private session bus for tests. Start launches its own
 * dbus-daemon with a generated config and points DBUS_SESSION_BUS_ADDRESS at it. Register then
 * exports a NotificationService under the standard name and path. The service records each Notify
 * and CloseNotification call and emits ActionInvoked and NotificationClosed on demand. Start must
 * succeed before Register, since both use the named connection Start opens.
 */
#include "support/notification_service.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>
#include <QtCore/qtestsupport_core.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kConnectionName = QStringLiteral("notification-service");
// The reason the service gives when a program closed its notification.
constexpr uint kClosedByCall = 3;

}  // namespace

// True once `window` loses activation to `elsewhere` within one second.
bool ActivateInstead(QWidget& elsewhere, const QWidget& window)
{
    elsewhere.show();
    elsewhere.activateWindow();
    return QTest::qWaitFor([&window] { return !window.isActiveWindow(); }, 1000);
}

void NotificationService::Invoke(uint id, const QString& key)
{
    Emit(QStringLiteral("ActionInvoked"), {id, key});
}

void NotificationService::Close(uint id, uint reason)
{
    // An id that is not open is still announced as closed.
    open.remove(id);
    Emit(QStringLiteral("NotificationClosed"), {id, reason});
}

uint NotificationService::Notify(const QString&, uint replaces, const QString&, const QString& summary,
                                 const QString& body, const QStringList& actions, const QVariantMap&, int)
{
    // One that is gone is not replaced: a new one takes its place.
    const uint id = open.contains(replaces) ? replaces : nextId_++;
    open.insert(id);
    // mostOpen keeps the largest number of notifications open at once.
    mostOpen = std::max(mostOpen, open.size());
    shown.append({id, summary, body, actions, replaces});
    return id;
}

void NotificationService::CloseNotification(uint id)
{
    closeCalls.append(id);
    Close(id, kClosedByCall);
}

QStringList NotificationService::GetCapabilities()
{
    return capabilities;
}

QString NotificationService::GetServerInformation(QString& vendor, QString& version, QString& specVersion)
{
    vendor = QStringLiteral("test");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("test service");
}

void NotificationService::Emit(const QString& name, const QVariantList& arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, name);
    signal.setArguments(arguments);
    // The signal goes over the private named connection, not the default session bus.
    QDBusConnection(connection_).send(signal);
}

PrivateSessionBus::~PrivateSessionBus()
{
    // The service and its name are removed before the connection is dropped and the daemon is
    // killed.
    Unregister();
    QDBusConnection::disconnectFromBus(kConnectionName);
    if (Running()) {
        daemon_.kill();
        daemon_.waitForFinished();
    }
}

bool PrivateSessionBus::Start()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    // False when no dbus-daemon is on the PATH or the temporary directory could not be made.
    if (program.isEmpty() || !dir_.isValid())
        return false;
    const QString config = dir_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The policy lets any client take any name, and the daemon listens on a socket inside the
    // temporary directory.
    file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                              "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                              "<auth>EXTERNAL</auth><policy context=\"default\">"
                              "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                              "<allow own=\"*\"/></policy></busconfig>\n")
                   .arg(dir_.path())
                   .toUtf8());
    file.close();
    // --nofork keeps the daemon as this child, so the destructor can kill it; --print-address=1
    // writes its address as a line on standard output.
    daemon_.start(program, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1")});
    if (!daemon_.waitForReadyRead(5000))
        return false;
    const QByteArray address = daemon_.readLine().trimmed();
    if (address.isEmpty())
        return false;
    // Set in this process, so later session-bus users in the test reach this daemon.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    return QDBusConnection::connectToBus(QString::fromUtf8(address), kConnectionName).isConnected();
}

NotificationService* PrivateSessionBus::Register()
{
    // Registering again first drops the earlier object and name, then replaces the earlier service
    // object.
    Unregister();
    QDBusConnection bus(kConnectionName);
    service_ = std::make_unique<NotificationService>(kConnectionName);
    // nullptr when the object cannot be exported or the name cannot be taken.
    if (!bus.registerObject(kPath, service_.get(), QDBusConnection::ExportAllSlots) || !bus.registerService(kService))
        return nullptr;
    return service_.get();
}

void PrivateSessionBus::Unregister()
{
    QDBusConnection bus(kConnectionName);
    bus.unregisterService(kService);
    bus.unregisterObject(kPath);
}
