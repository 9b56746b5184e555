/*
 * Watches the UI thread from a second thread. The UI thread stamps a beat counter and time on
 * every event and on each sleep and wake of the dispatcher. The watchdog polls them, notes the
 * cause once the beat has stood still past the threshold while not idle, and reports the full
 * length once the beat moves again. StallScope names the running command through two process-wide
 * atomics.
 */
#include "platform/stall_watch.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaEnum>

#include <cstdio>

namespace {

// The command in force on the UI thread (StallScope); read by the watchdog.
std::atomic<const char*> scopeWhat{nullptr};
std::atomic<int> scopeId{0};

// Uses the same steady clock as beatAt_, so differences are elapsed time whatever the wall clock
// does.
int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Keeps the outer scope's values so nested scopes restore it on exit. Scopes must therefore end in
// the reverse order of their start.
StallScope::StallScope(const char* what, int id)
    : previousWhat_(scopeWhat.exchange(what)), previousId_(scopeId.exchange(id))
{
}

StallScope::~StallScope()
{
    scopeWhat = previousWhat_;
    scopeId = previousId_;
}

// A zero or negative threshold becomes 1 ms.
StallWatch::StallWatch(std::chrono::milliseconds threshold, Reporter report)
    : threshold_(std::max(threshold, std::chrono::milliseconds(1))), report_(std::move(report))
{
    // Without this first beat, beatAt_ would be 0 and the first poll would see a stall lasting
    // since the clock's epoch.
    Beat(nullptr, 0);
    QCoreApplication::instance()->installEventFilter(this);
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance()) {
        // Asleep in the loop is not a stall; waking up starts the clock again.
        connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            Beat(nullptr, 0);
            // Set after Beat, which clears idle_.
            idle_ = true;
        }, Qt::DirectConnection);
        // Direct connections run inside the dispatcher's own call on the UI thread. A queued call
        // would have to wait for the loop it is reporting on.
        connect(loop, &QAbstractEventDispatcher::awake, this, [this] { Beat(nullptr, 0); }, Qt::DirectConnection);
    }
    watchdog_ = std::thread([this] { Watch(); });
}

// stopping_ is set under the mutex so the watchdog's wait predicate cannot miss it. The join comes
// before the members go, because the thread reads them. A stall still open at this point is never
// reported.
StallWatch::~StallWatch()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    watchdog_.join();
}

// Unset, not a number, or 0 and below all give null. "250" gives a 250 ms threshold.
std::unique_ptr<StallWatch> StallWatch::FromEnvironment()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("ORVANTA_STALL_MS", &ok);
    if (!ok || ms <= 0) {
        return nullptr;
    }
    return std::make_unique<StallWatch>(std::chrono::milliseconds(ms), [](const Stall& stall) {
        std::fprintf(stderr, "orvanta: UI thread stalled %.0f ms in %s\n", stall.milliseconds,
                     qPrintable(stall.cause));
    });
}

// Returns false, so the event is still delivered. The beat comes before delivery, so a slow
// handler leaves this receiver and type recorded.
bool StallWatch::eventFilter(QObject* receiver, QEvent* event)
{
    Beat(receiver->metaObject(), event->type());
    return false;
}

// The relaxed stores become visible to the watchdog through the release increment of beat_, which
// it reads with acquire.
void StallWatch::Beat(const QMetaObject* receiver, int eventType)
{
    receiver_.store(receiver, std::memory_order_relaxed);
    eventType_.store(eventType, std::memory_order_relaxed);
    idle_.store(false, std::memory_order_relaxed);
    beatAt_.store(Now(), std::memory_order_relaxed);
    beat_.fetch_add(1, std::memory_order_release);
}

// For example, StallScope("Save", 7) during a Timer event to a QTimer gives "Save 7, Timer to
// QTimer". Event types without an enum key show as numbers.
QString StallWatch::Cause() const
{
    QString cause;
    if (const char* what = scopeWhat.load()) {
        cause = QStringLiteral("%1 %2, ").arg(QString::fromLatin1(what)).arg(scopeId.load());
    }
    const QMetaObject* receiver = receiver_.load(std::memory_order_relaxed);
    if (receiver == nullptr) {
        return cause + QStringLiteral("the event loop");
    }
    const int type = eventType_.load(std::memory_order_relaxed);
    const char* name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    return cause + QStringLiteral("%1 to %2")
                       .arg(name != nullptr ? QString::fromLatin1(name) : QString::number(type),
                            QString::fromLatin1(receiver->className()));
}

// A 200 ms threshold polls every 50 ms, so a stall is noticed up to about 50 ms late. The mutex is
// held except while waiting, so report_ runs with it held and the destructor waits for it.
void StallWatch::Watch()
{
    const auto step = std::max(threshold_ / 4, std::chrono::milliseconds(1));
    const int64_t threshold = std::chrono::duration_cast<std::chrono::nanoseconds>(threshold_).count();
    uint64_t seen = beat_.load(std::memory_order_acquire);
    bool stalled = false;
    int64_t stallStart = 0;
    QString cause;
    std::unique_lock lock(mutex_);
    while (!stop_.wait_for(lock, step, [this] { return stopping_; })) {
        const uint64_t beat = beat_.load(std::memory_order_acquire);
        const int64_t at = beatAt_.load(std::memory_order_relaxed);
        // A last beat at 0 ms and a next beat at 730 ms report 730 ms. The cause comes from
        // detection time, while the UI thread was still stuck.
        if (beat != seen) {
            seen = beat;
            if (stalled) {
                stalled = false;
                report_({static_cast<double>(at - stallStart) / 1e6, cause});
            }
            continue;
        }
        // Asleep in the loop does not count. !stalled keeps the first cause noted.
        if (!stalled && !idle_.load(std::memory_order_relaxed) && Now() - at > threshold) {
            stalled = true;
            stallStart = at;
            cause = Cause();
        }
    }
}
