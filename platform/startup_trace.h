#pragma once
// Start-up timing for development and bench/startup_bench: with ORVANTA_STARTUP_TRACE set, each
// step of start-up and the end of the main window's first paint are written to standard error
// with the milliseconds since the program was loaded. Header only, on QtCore alone, so that the
// bare reference window of the bench measures itself the same way without linking anything else.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstdio>

namespace startup_trace {

inline bool On()
{
    static const bool on = qEnvironmentVariableIsSet("ORVANTA_STARTUP_TRACE");
    return on;
}

inline QElapsedTimer& Clock()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock;
}
// Started while the program is loaded, before main.
inline const bool kClockStarted = (Clock(), true);

inline void Mark(const char* step)
{
    if (On()) {
        std::fprintf(stderr, "startup: %s %.1f ms\n", step, static_cast<double>(Clock().nsecsElapsed()) / 1e6);
        std::fflush(stderr);
    }
}

// Marks "first-paint" once the first paint of `window` has been delivered and flushed.
inline void MarkFirstPaint(QObject* window)
{
    class Watcher : public QObject {
    public:
        using QObject::QObject;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && !marked_) {
                marked_ = true;
                // The paint is still under way; the mark comes once it has reached the screen.
                QTimer::singleShot(0, [] { Mark("first-paint"); });
                deleteLater();
            }
            return false;
        }

    private:
        bool marked_ = false;
    };
    if (On()) {
        window->installEventFilter(new Watcher(window));
    }
}

}  // namespace startup_trace
