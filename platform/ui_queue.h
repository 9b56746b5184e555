#pragma once
// Work that can run a nested event loop (a message box, a dialog) must not run inside a socket,
// timer or receiver callback: the loop delivers further notifications, and whatever they delete
// may still be on the callback's stack. QueueToUi runs such work later, from the top of the UI
// thread's event loop.
//
// Queued actions run one at a time in the order they were queued: an action queued while another
// one has a box open waits until that box is closed, so the user sees them in order.

#include <QObject>

#include <functional>

// Runs `action` on the UI thread once the current callback has returned, unless `context` has been
// destroyed by then. Call it on the UI thread.
void QueueToUi(QObject* context, std::function<void()> action);
