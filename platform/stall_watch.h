#pragma once
// A watch over the UI thread for development and tests: every stretch longer than a threshold in
// which the UI thread neither finished an event nor went idle is reported with what it was doing
// (the command running, else the event being delivered and its receiver's class).
//
// The UI thread beats a heartbeat from the event loop (an application event filter and the event
// dispatcher's wake and sleep); a watchdog thread looks at the beat and, when it stays still past
// the threshold, notes the cause; once the beat moves again it reports the whole stall. The beat is
// two atomic stores per event, so the watch costs nothing noticeable while on.
//
// ORVANTA_STALL_MS=N turns it on in the program, logging to standard error.

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct Stall {
    double milliseconds = 0;
    QString cause;
};

class StallWatch : public QObject {
    Q_OBJECT
public:
    using Reporter = std::function<void(const Stall&)>;

    // Watches the UI thread from now on; create it on the UI thread once the application exists.
    // `report` runs on the watchdog thread after each stall longer than `threshold`.
    StallWatch(std::chrono::milliseconds threshold, Reporter report);
    ~StallWatch() override;

    // The watch that ORVANTA_STALL_MS asks for, logging to standard error; null when it is unset.
    static std::unique_ptr<StallWatch> FromEnvironment();

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    void Beat(const QMetaObject* receiver, int eventType);
    void Watch();
    QString Cause() const;

    const std::chrono::milliseconds threshold_;
    const Reporter report_;
    std::atomic<uint64_t> beat_{0};
    std::atomic<int64_t> beatAt_{0};  // steady clock, nanoseconds
    std::atomic<bool> idle_{false};
    std::atomic<const QMetaObject*> receiver_{nullptr};
    std::atomic<int> eventType_{0};
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread watchdog_;
};

// Names the command the UI thread is running for the stall watch's reports, for the scope's life.
class StallScope {
public:
    StallScope(const char* what, int id);
    ~StallScope();
    StallScope(const StallScope&) = delete;
    StallScope& operator=(const StallScope&) = delete;

private:
    const char* previousWhat_;
    int previousId_;
};
