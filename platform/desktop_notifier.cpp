/*
 * Shows desktop notifications through the freedesktop Notifications service on the session bus
 * without blocking the UI thread. Notify only queues a request and schedules Proceed, which moves
 * through the bus states: it opens the bus on a pool thread and subscribes to ActionInvoked and
 * NotificationClosed, asks for the service's capabilities while they are unknown, and then sends
 * every queued request with an asynchronous Notify call. Each reply either records the returned id
 * in ours_ and calls shown, or calls failed; ours_ limits the service's signals and Close to this
 * object's own notifications.
 */
#include "platform/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The service's own time-out for how long a notification stays.
constexpr int kServiceDefaultTimeout = -1;

QDBusMessage Call(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

// Runs `done` with the finished call on the UI thread, once.
void WhenFinished(const QDBusPendingCall& call, QObject* owner,
                  std::function<void(QDBusPendingCallWatcher&)> done)
{
    // The watcher is a child of owner, so an owner destroyed before the reply takes it along and
    // done never runs; after finished it is deleted later.
    auto* watcher = new QDBusPendingCallWatcher(call, owner);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         done(*finished);
                     });
}

}  // namespace

DesktopNotifier::DesktopNotifier(QObject* parent) : QObject(parent) {}

void DesktopNotifier::Notify(const QString& summary, const QString& body, const QList<Action>& actions,
                             QObject* context, std::function<void(uint id)> shown,
                             std::function<void()> failed, uint replaces)
{
    // Actions go out flattened into key, label pairs.
    Request request{summary, body, {}, replaces, context, std::move(shown), std::move(failed)};
    for (const Action& action : actions)
        request.actions << action.key << action.label;
    pending_.append(std::move(request));
    // Never from inside the caller: it may be about to keep what it asked for.
    QMetaObject::invokeMethod(this, &DesktopNotifier::Proceed, Qt::QueuedConnection);
}

void DesktopNotifier::Proceed()
{
    switch (bus_) {
    case Bus::Unopened:
        OpenBus();
        return;
    case Bus::Opening:
        return;
    case Bus::Absent:
        // Nothing here sets bus_ back from Absent, so every later request fails the same way.
        for (const Request& request : std::exchange(pending_, {}))
            Fail(request);
        return;
    case Bus::Open:
        break;
    }
    if (capabilitiesKnown_) {
        for (const Request& request : std::exchange(pending_, {}))
            Send(request);
    } else if (!capabilitiesAsked_ && !pending_.isEmpty()) {
        AskCapabilities();
    }
}

void DesktopNotifier::OpenBus()
{
    bus_ = Bus::Opening;
    // Opening the connection waits for the bus's answer; a bus that hangs must not hang the UI.
    auto* opening = new QFutureWatcher<bool>(this);
    // The handler runs on this object's thread, with the result of the pool thread's sessionBus()
    // call.
    connect(opening, &QFutureWatcherBase::finished, this, [this, opening] {
        opening->deleteLater();
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Tied to the service's name: a sender that does not own it is not heard.
        const bool open = opening->result() &&
                          bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                      SLOT(OnActionInvoked(uint, QString))) &&
                          bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                                      SLOT(OnClosed(uint, uint)));
        // The bus counts as open only when connected and both signals were subscribed.
        bus_ = open ? Bus::Open : Bus::Absent;
        // Sends or fails whatever was queued while the bus was opening.
        Proceed();
    });
    opening->setFuture(QtConcurrent::run([] { return QDBusConnection::sessionBus().isConnected(); }));
}

void DesktopNotifier::AskCapabilities()
{
    capabilitiesAsked_ = true;
    WhenFinished(QDBusConnection::sessionBus().asyncCall(Call(QStringLiteral("GetCapabilities"))), this,
                 [this](QDBusPendingCallWatcher& finished) {
                     const QDBusPendingReply<QStringList> reply = finished;
                     // Cleared before either branch, so the next Proceed with pending requests
                     // asks again.
                     capabilitiesAsked_ = false;
                     if (reply.isError()) {
                         // Asked again next time: a service may have started by then.
                         for (const Request& request : std::exchange(pending_, {}))
                             Fail(request);
                         return;
                     }
                     capabilitiesKnown_ = true;
                     bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
                     Proceed();
                 });
}

void DesktopNotifier::Send(Request request)
{
    QVariantMap hints;
    if (!QGuiApplication::desktopFileName().isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName());
    // What the program shows is its own text or a stranger's: never markup.
    const QString body = bodyMarkup_ ? request.body.toHtmlEscaped() : request.body;
    QDBusMessage call = Call(QStringLiteral("Notify"));
    // Notify takes the application name, the id to replace, an empty icon, summary, body, actions,
    // hints and the time-out, in that order.
    call << QGuiApplication::applicationDisplayName() << request.replaces << QString() << request.summary
         << body << request.actions << hints << kServiceDefaultTimeout;
    WhenFinished(QDBusConnection::sessionBus().asyncCall(call), this,
                 [this, request = std::move(request)](QDBusPendingCallWatcher& finished) {
                     const QDBusPendingReply<uint> reply = finished;
                     if (reply.isError()) {
                         Fail(request);
                         return;
                     }
                     // The id is recorded before shown runs, so shown may already pass it to
                     // Close.
                     ours_.insert(reply.value());
                     // The callbacks run only while request.context tests true.
                     if (request.context && request.shown)
                         request.shown(reply.value());
                 });
}

void DesktopNotifier::Fail(const Request& request)
{
    if (request.context && request.failed)
        request.failed();
}

void DesktopNotifier::Close(uint id)
{
    if (!ours_.contains(id))
        return;
    // Sent without waiting for a reply.
    QDBusConnection::sessionBus().send(Call(QStringLiteral("CloseNotification")) << id);
}

void DesktopNotifier::OnActionInvoked(uint id, const QString& key)
{
    // The id stays in ours_, since an invoked action need not close the notification.
    if (ours_.contains(id))
        emit actionInvoked(id, key);
}

void DesktopNotifier::OnClosed(uint id, uint reason)
{
    // remove reports whether the id was ours, so closed is emitted at most once per id and later
    // signals for it are ignored.
    if (ours_.remove(id))
        emit closed(id, reason);
}
