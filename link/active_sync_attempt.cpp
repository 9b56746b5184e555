/*
 * Runs ActiveSyncConnect on a thread-pool worker while the real ActiveSyncUi stays on the thread
 * of `context`. The flow is given a Forwarder, which posts each UI call as a queued lambda. Calls
 * that need a result block the worker on Shared's mutex and condition variable until the UI thread
 * answers. Shared is held through shared_ptr by the attempt, the worker and every posted lambda,
 * so it outlives whichever ends last. Cancel wakes a waiting call with -1, makes pending UI calls
 * and the finished callback skip, and interrupts remote API calls through the hook set in the
 * constructor.
 */
#include "link/active_sync_attempt.h"

#include "platform/ui_queue.h"

#include <QHostAddress>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <mutex>

struct ActiveSyncAttempt::Shared {
    Shared(ActiveSyncUi& target, QObject* uiContext, std::function<void(bool)> whenFinished)
        : ui(target), context(uiContext), finished(std::move(whenFinished))
    {
    }

    ActiveSyncUi& ui;
    QObject* context;
    std::function<void(bool)> finished;  // UI thread only
    // Read on the worker, on the UI thread and from the remote API's interrupt hook, hence atomic.
    std::atomic<bool> cancelled{false};

    // The gate of the one call waiting for an answer.
    std::mutex mutex;
    std::condition_variable answered;
    // The flow on the worker makes one call at a time, so one slot is enough; Wait clears it for
    // the next call.
    bool hasAnswer = false;
    int answer = 0;

    void Answer(int value)
    {
        {
            // Set under the lock that Wait's predicate reads, so the worker sees the answer and
            // the flag together; notify_all runs after the lock is released.
            const std::lock_guard<std::mutex> lock(mutex);
            answer = value;
            hasAnswer = true;
        }
        answered.notify_all();
    }

    // The answer, or -1 once the attempt is cancelled.
    int Wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate guards against spurious wakeups. A cancel wins even over an answer already
        // stored, giving -1.
        answered.wait(lock, [this] { return hasAnswer || cancelled; });
        const bool got = hasAnswer && !cancelled;
        hasAnswer = false;
        return got ? answer : -1;
    }
};

namespace {

using Shared = ActiveSyncAttempt::Shared;
using UiCall = std::function<void(ActiveSyncUi&)>;

// Runs `call` on the UI thread unless the attempt is cancelled by then; `queued`: behind any box
// the UI queue has open, never inside the event that carried it.
void Post(const std::shared_ptr<Shared>& shared, UiCall call, bool queued = false)
{
    // The functor runs later on the thread of `context`. The copied shared_ptr keeps Shared alive
    // until then, and cancellation is checked at delivery, not at posting.
    QMetaObject::invokeMethod(
        shared->context,
        [shared, call = std::move(call), queued] {
            if (shared->cancelled) {
                return;
            }
            if (!queued) {
                call(shared->ui);
                return;
            }
            QueueToUi(shared->context, [shared, call] {
                if (!shared->cancelled) {
                    call(shared->ui);
                }
            });
        },
        Qt::QueuedConnection);
}

// The flow's side, on the worker.
class Forwarder : public ActiveSyncUi {
public:
    explicit Forwarder(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    void StatusLine(int line, const QString& text) override
    {
        Post(shared_, [line, text](ActiveSyncUi& ui) { ui.StatusLine(line, text); });
    }
    void Progress(int percent) override
    {
        Post(shared_, [percent](ActiveSyncUi& ui) { ui.Progress(percent); });
    }
    void Message(const QString& text, bool frameOwned) override
    {
        // Queued and not awaited, so the worker goes on at once while the box waits its turn.
        Post(shared_, [text, frameOwned](ActiveSyncUi& ui) { ui.Message(text, frameOwned); }, true);
    }
    bool Ask(const QString& text) override
    {
        // A cancelled wait returns -1, which counts as no.
        return Await([text](ActiveSyncUi& ui) { return ui.Ask(text) ? 1 : 0; }, true) == 1;
    }
    void ExpectAgent(const QHostAddress& device) override
    {
        // Before the agent starts: its connection may come back at once.
        Await(
            [device](ActiveSyncUi& ui) {
                ui.ExpectAgent(device);
                return 1;
            },
            false);
    }
    void Disconnect() override
    {
        Post(shared_, [](ActiveSyncUi& ui) { ui.Disconnect(); });
    }
    void DrawStartScreen() override
    {
        Post(shared_, [](ActiveSyncUi& ui) { ui.DrawStartScreen(); });
    }
    CabRun RunCabTransfer(const QString& cabinet, const QString& title, const QString& question) override
    {
        const int run = Await(
            [cabinet, title, question](ActiveSyncUi& ui) {
                return static_cast<int>(ui.RunCabTransfer(cabinet, title, question));
            },
            true);
        // -1 from a cancelled wait maps to Cancelled; other values are the UI's own CabRun
        // converted back.
        return run < 0 ? CabRun::Cancelled : static_cast<CabRun>(run);
    }

private:
    int Await(std::function<int(ActiveSyncUi&)> call, bool queued)
    {
        const std::shared_ptr<Shared> shared = shared_;
        Post(shared, [shared, call = std::move(call)](ActiveSyncUi& ui) { shared->Answer(call(ui)); }, queued);
        return shared->Wait();
    }

    std::shared_ptr<Shared> shared_;
};

}  // namespace

ActiveSyncAttempt::ActiveSyncAttempt(QThreadPool& pool, ActiveSyncSetup setup, ActiveSyncUi& ui, QObject* context,
                                     std::function<void(bool started)> finished)
    : shared_(std::make_shared<Shared>(ui, context, std::move(finished)))
{
    const std::shared_ptr<Shared> shared = shared_;
    // Every API the flow creates, in ActiveSyncConnect and InstallAgent alike, polls `cancelled`
    // through this hook.
    setup.remoteApi = [make = std::move(setup.remoteApi), shared] {
        std::unique_ptr<RemoteApi> api = make();
        api->SetInterrupt([shared] { return shared->cancelled.load(); });
        return api;
    };
    // The worker owns its setup and its own Shared reference; the Forwarder lives on the worker's
    // stack for the flow's duration.
    pool.start([shared, setup = std::move(setup)] {
        Forwarder forwarder(shared);
        const bool started = ActiveSyncConnect(setup, forwarder);
        // The result goes back to the UI thread and is dropped if the attempt was cancelled by the
        // time it arrives.
        QMetaObject::invokeMethod(
            shared->context,
            [shared, started] {
                if (!shared->cancelled) {
                    shared->finished(started);
                }
            },
            Qt::QueuedConnection);
    });
}

// Destroying the attempt does not cancel it; the worker keeps Shared alive through its own copy.
ActiveSyncAttempt::~ActiveSyncAttempt() = default;

void ActiveSyncAttempt::Cancel()
{
    {
        // The flag is set under the mutex Wait uses, so a worker that has just checked the
        // predicate cannot miss this wakeup.
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->cancelled = true;
    }
    shared_->answered.notify_all();
}
