#pragma once
// One USB connect attempt on a worker thread, so that the remote API's waits on the device never
// hold up the window. The flow's ActiveSyncUi calls reach the UI thread in the order made: status
// lines, progress, the start screen and the disconnect at once; boxes, questions and the cabinet
// run through the UI queue. A call that needs an answer waits for it at a gate.
//
// Cancel() ends the attempt for the UI at once: the remote API call under way gives up within a
// twentieth of a second, a waiting question counts as no, and nothing the worker still reports
// reaches the UI.

#include "link/active_sync.h"

#include <functional>
#include <memory>

class QObject;
class QThreadPool;

class ActiveSyncAttempt {
public:
    // Starts ActiveSyncConnect on `pool`. `ui` and `context` belong to the UI thread and must stay
    // until the pool has finished the work; `finished` hears there whether the agent was started,
    // unless the attempt was cancelled first.
    ActiveSyncAttempt(QThreadPool& pool, ActiveSyncSetup setup, ActiveSyncUi& ui, QObject* context,
                      std::function<void(bool started)> finished);
    // The work goes on to its end, and what it still shows reaches `ui`: use Cancel() to stop it.
    ~ActiveSyncAttempt();
    ActiveSyncAttempt(const ActiveSyncAttempt&) = delete;
    ActiveSyncAttempt& operator=(const ActiveSyncAttempt&) = delete;

    // From the UI thread.
    void Cancel();

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};
