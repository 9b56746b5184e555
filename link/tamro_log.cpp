/*
 * Keeps a ring of the last 100 message entries under one mutex and turns it into a text report,
 * which Dump writes to ErrorLog.txt once until Reset. Add and the send routine's AddLocked fill
 * the ring, and Report and Dump both use ReportLocked, so the file holds the same text Report
 * returns.
 */
#include "link/tamro_log.h"

#include "app/profile.h"
#include "link/device_state.h"
#include "platform/tick_count.h"

#include <QFile>

CTamroLog theTamroLog;

bool CTamroLog::Add(int32_t direction, int32_t commandId, int32_t size)
{
    std::lock_guard lock(mutex_);
    AddLocked(direction, commandId, size);
    return true;
}

// Callers must hold mutex_: Add takes it here, and the send routine takes it through Mutex().
// Without a tick source, the entry's tick comes from TickCount().
void CTamroLog::AddLocked(int32_t direction, int32_t commandId, int32_t size)
{
    entries_[static_cast<std::size_t>(tail_)] =
        Entry{direction, commandId, size, tick_ ? tick_() : TickCount()};
    // When tail_ reaches head_, the ring is full and head_ moves on. Starting from 0 and 0, the
    // 100th add writes slot 99, wraps tail_ to 0 and pushes head_ to 1; the 101st add overwrites
    // slot 0 and makes head_ 2.
    tail_ = (tail_ + 1) % kEntries;
    if (tail_ == head_)
        head_ = (head_ + 1) % kEntries;
}

void CTamroLog::Reset()
{
    std::lock_guard lock(mutex_);
    entries_.fill(Entry{});
    dumped_ = false;
}

int CTamroLog::Head() const
{
    std::lock_guard lock(mutex_);
    return head_;
}

int CTamroLog::Tail() const
{
    std::lock_guard lock(mutex_);
    return tail_;
}

CTamroLog::Entry CTamroLog::At(int index) const
{
    std::lock_guard lock(mutex_);
    return entries_.at(static_cast<std::size_t>(index));
}

QString CTamroLog::Report() const
{
    std::lock_guard lock(mutex_);
    return ReportLocked();
}

QString CTamroLog::ReportLocked() const
{
    const wire::DeviceInfo& device = DeviceState.device;
    // The report tells only Windows 6.0 apart ("OS:Vista"); every other system, this one
    // included, is reported as "OS:XP".
    QString text = QStringLiteral("Phone:\nOEM:") + wire::ReadText(device.oem) +
                   QString::asprintf("\nWidth:%d\nHeight:%d\nVersion:%d.%d\n", device.width, device.height,
                                     device.osMajor, device.osMinor) +
                   QStringLiteral("OS:XP\n") +
                   QString::asprintf(
                       "Command Information:\nHead:%d\nTail:%d\n"
                       "ID nCommandIn   CommandID   CommandSize   Tick\n",
                       head_, tail_);
    // All 100 slots print in index order, not from head_; the Head and Tail lines show where the
    // ring's ends lie.
    for (int i = 0; i < kEntries; ++i) {
        const Entry& e = entries_[static_cast<std::size_t>(i)];
        text += QString::asprintf("%3d%2d%10d%10d%10d\n", i, e.direction, e.commandId, e.size,
                                  static_cast<int32_t>(e.tick));
    }
    return text;
}

bool CTamroLog::Dump()
{
    std::lock_guard lock(mutex_);
    if (dumped_)
        return false;
    // The flag is set before the file is opened, so a failed open still blocks further dumps until
    // Reset.
    dumped_ = true;
    CreateFolderTree(AppFolder());
    QFile file(AppFolder() + QStringLiteral("ErrorLog.txt"));
    // The report is only written out when the file can be had.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString text = ReportLocked();
        // UTF-16LE code units as they lie in memory on this little-endian host, no byte-order mark.
        file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    return true;
}
