#pragma once
// Notifications in the desktop's own notification area, through the notification service on the
// session bus (org.freedesktop.Notifications). The UI never waits on the bus: the connection is
// opened on a worker thread at the first notification and every call is asynchronous; the caller
// hears later whether a notification was shown and what became of it. It knows nothing of what it
// announces.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    struct Action {
        QString key;
        QString label;
    };
    // Why the service closed a notification.
    enum CloseReason : uint { Expired = 1, Dismissed = 2, ClosedByCall = 3, Undefined = 4 };

    explicit DesktopNotifier(QObject* parent = nullptr);

    // Shows `summary` and `body` (plain text: escaped where the service reads markup) with
    // `actions`, in place of the notification `replaces` while that is still shown. Afterwards, on
    // the UI thread and only while `context` lives, exactly one of `shown` (with the service's id)
    // or `failed` (no session bus, no service, or its error).
    void Notify(const QString& summary, const QString& body, const QList<Action>& actions, QObject* context,
                std::function<void(uint id)> shown, std::function<void()> failed, uint replaces = 0);
    // Withdraws a notification this notifier showed.
    void Close(uint id);

signals:
    // Only for the notifications of this notifier (the service tells every listener of all).
    void actionInvoked(uint id, const QString& key);
    void closed(uint id, uint reason);

private slots:
    void OnActionInvoked(uint id, const QString& key);
    void OnClosed(uint id, uint reason);

private:
    enum class Bus { Unopened, Opening, Open, Absent };
    struct Request {
        QString summary;
        QString body;
        QStringList actions;  // key, label, key, label, ...
        uint replaces = 0;
        QPointer<QObject> context;
        std::function<void(uint)> shown;
        std::function<void()> failed;
    };
    // Takes the waiting requests as far as the bus and the service allow.
    void Proceed();
    void OpenBus();
    void AskCapabilities();
    void Send(Request request);
    static void Fail(const Request& request);

    Bus bus_ = Bus::Unopened;
    // Requests wait here until the bus is open and the service has told its capabilities.
    bool capabilitiesKnown_ = false;
    bool capabilitiesAsked_ = false;
    bool bodyMarkup_ = false;
    QList<Request> pending_;
    QSet<uint> ours_;
};
