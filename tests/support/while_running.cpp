/*
 * Drives test steps from a parentless 10 ms timer, which fires in whatever event loop runs, modal
 * ones included.
 */
#include "support/while_running.h"

#include <QObject>
#include <QTimer>

void WhileRunning(std::function<bool()> step)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    // The timer is the connection's context, so deleting it also ends the connection; it deletes
    // itself once step returns true.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step = std::move(step)] {
        if (step()) {
            timer->deleteLater();
        }
    });
    timer->start();
}
