#pragma once
// CTamroLog: the ring of the last 100 messages sent to and received from the device, written to
// ErrorLog.txt in the program folder when the link fails (a read time-out or a protocol error).
//
// One lock serialises every log operation and, through Mutex(), the socket write of the send
// routine together with its log entry, because the SMS worker sends from its own thread.

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

class CTamroLog {
public:
    static constexpr int kEntries = 100;
    static constexpr int32_t kSent = 0;
    static constexpr int32_t kReceived = 1;
    // Command ids the receiver writes besides the type codes.
    static constexpr int32_t kUnknownType = 12345678;   // size 0
    static constexpr int32_t kReadTimeout = 87654321;   // size: the socket's last error code
    static constexpr int32_t kFrameHeaderLost = 10003;  // size kFrameHeaderLostSize
    static constexpr int32_t kFrameHeaderLostSize = 888888;
    static constexpr int32_t kScreenSizeRefused = 10004;  // size: the refused width or height

    struct Entry {
        int32_t direction = 0;
        int32_t commandId = 0;
        int32_t size = 0;
        uint32_t tick = 0;
    };

    bool Add(int32_t direction, int32_t commandId, int32_t size);
    // Clears the entries (head and tail stay) and allows the next dump.
    void Reset();
    // Writes the report to AppFolder() + "ErrorLog.txt" once per reset; false when already dumped.
    // A file that cannot be written still counts as dumped.
    bool Dump();
    // The report text as Dump writes it.
    QString Report() const;

    int Head() const;
    int Tail() const;
    Entry At(int index) const;

    // The one lock of the send routine; hold it around the socket write and AddLocked.
    std::mutex& Mutex() { return mutex_; }
    void AddLocked(int32_t direction, int32_t commandId, int32_t size);

    // Where the entries' ticks come from (tests fix it).
    void SetTickSource(std::function<uint32_t()> tick) { tick_ = std::move(tick); }

private:
    QString ReportLocked() const;

    mutable std::mutex mutex_;
    std::array<Entry, kEntries> entries_{};
    int tail_ = 0;
    int head_ = 0;
    bool dumped_ = false;
    std::function<uint32_t()> tick_;
};

extern CTamroLog theTamroLog;
