#include "platform/ui_queue.h"

#include <QCoreApplication>
#include <QPointer>

#include <deque>

namespace {

struct Pending {
    QPointer<QObject> context;
    std::function<void()> action;
};

struct UiQueue {
    std::deque<Pending> pending;
    bool scheduled = false;  // a drain is posted
    bool running = false;    // an action is running (possibly with a box open)
};

UiQueue& Queue()
{
    static UiQueue queue;
    return queue;
}

void Drain()
{
    UiQueue& queue = Queue();
    queue.scheduled = false;
    if (queue.running)
        return;  // the drain under way takes it when the running action returns
    queue.running = true;
    while (!queue.pending.empty()) {
        Pending next = std::move(queue.pending.front());
        queue.pending.pop_front();
        if (next.context)
            next.action();
    }
    queue.running = false;
}

}  // namespace

void QueueToUi(QObject* context, std::function<void()> action)
{
    UiQueue& queue = Queue();
    queue.pending.push_back({context, std::move(action)});
    if (queue.scheduled || queue.running)
        return;
    queue.scheduled = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &Drain, Qt::QueuedConnection);
}
