#pragma once
// A session bus of the test's own (its own dbus-daemon: no service is started on demand, none of
// the desktop's is seen) with a desktop notification service of the test's own on it, which
// records what it was asked and plays the user's clicks.

#include <QList>
#include <QObject>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

class QWidget;

// Makes `elsewhere` the active window instead of `window`, as when the user works in another
// program; false when that has not happened within a second.
bool ActivateInstead(QWidget& elsewhere, const QWidget& window);

class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        uint id;
        QString summary;
        QString body;
        QStringList actions;
        uint replaces;
    };
    QList<Shown> shown;
    // The notifications on the desktop now, and the most there were at once.
    QSet<uint> open;
    qsizetype mostOpen = 0;
    QList<uint> closeCalls;
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};

    // `connection`: the name of the test's own connection to the bus, on which it is registered.
    explicit NotificationService(QString connection) : connection_(std::move(connection)) {}
    // As the user's click on an action or on the notification's close button would.
    void Invoke(uint id, const QString& key);
    void Close(uint id, uint reason);

public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

private:
    void Emit(const QString& name, const QVariantList& arguments);

    QString connection_;
    uint nextId_ = 41;
};

class PrivateSessionBus {
public:
    PrivateSessionBus() = default;
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Starts the bus and points DBUS_SESSION_BUS_ADDRESS at it; call it before anything of the
    // program opens the session bus. False when dbus-daemon is not installed or does not start.
    bool Start();
    bool Running() const { return daemon_.state() == QProcess::Running; }
    // The notification service on the bus, new, or taken off it again.
    NotificationService* Register();
    void Unregister();
    NotificationService* Service() const { return service_.get(); }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    std::unique_ptr<NotificationService> service_;
};
