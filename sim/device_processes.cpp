/*
 * Keeps the device's process table as wire::TaskRecord values. The constructor fills it with fixed
 * system processes, and Start adds programs whose ids queue in started_, oldest first. Step starts
 * a program from kPrograms while fewer than two are queued and otherwise closes the oldest; it
 * then varies the thread counts of two system records. Kill and Activate find a record only when
 * both agentRef and processId match, so callers must pass back the agentRef taken from Table().
 * NameOf, MemoryInUse and Report only read the table.
 */
#include "sim/device_processes.h"

#include <QStringList>

#include <algorithm>

namespace {

// Id of the first system record, the only one Kill refuses to end.
constexpr uint32_t kKernelId = 0x00ff7e02;
constexpr uint32_t kAccessDenied = 5;
constexpr uint32_t kInvalidParameter = 87;
// With this limit, Step alternates from two started programs onward: start, start, close, start,
// close, and so on.
constexpr std::size_t kMostStarted = 2;

struct Program {
    const char* name;
    const char* caption;
    uint32_t threads;
};

// What the device's user opens and closes in turn.
constexpr Program kPrograms[] = {
    {"calc.exe", "Calculator", 2},       {"pword.exe", "Word Mobile", 4}, {"iexplore.exe", "Internet Explorer", 7},
    {"solitare.exe", "Solitaire", 1},    {"pimg.exe", "Pictures & Videos", 3}, {"notes.exe", "Notes", 2},
    {"wmplayer.exe", "Windows Media", 6},
};

wire::TaskRecord Record(uint32_t processId, uint32_t threads, const QString& name, const QString& caption)
{
    wire::TaskRecord t{};
    t.processId = processId;
    t.threads = threads;
    // The agent's own reference to the process; the PC hands it back unchanged.
    t.agentRef = processId ^ 0x5a000000u;
    wire::WriteText(t.name, name);
    wire::WriteText(t.title, caption);
    return t;
}

}  // namespace

DeviceProcesses::DeviceProcesses()
{
    // Report lists processes in table order: these first, then started programs in start order.
    table_ = {
        Record(kKernelId, 14, "nk.exe", ""),
        Record(0x00fe8e3a, 11, "filesys.exe", ""),
        Record(0x0206, 21, "device.exe", ""),
        Record(0x03b2c8f6, 26, "gwes.exe", ""),
        Record(0x0c08, 12, "services.exe", ""),
        Record(0x0412, 9, "shell32.exe", "Desktop"),
        Record(0x05a4e91e, 3, "connmgr.exe", ""),
        Record(0x1a20, 3, "tmail.exe", "Messaging"),
        Record(0x1b34, 4, "poutlook.exe", "Contacts"),
    };
}

void DeviceProcesses::Start(const QString& name, const QString& caption, uint32_t threads)
{
    const uint32_t id = nextProcessId_;
    // Each new id is the previous one plus a fixed stride. The first program gets 0x2e7f1a02 and
    // the second 0x2f801c06; the sum wraps in uint32_t.
    nextProcessId_ += 0x01010204;
    table_.push_back(Record(id, threads, name, caption));
    // Programs started from outside are queued too, so they count toward kMostStarted and Step can
    // close them.
    started_.push_back(id);
}

void DeviceProcesses::Step()
{
    ++steps_;
    if (started_.size() < kMostStarted) {
        // The counter runs modulo the seven entries, so calc.exe follows wmplayer.exe again.
        const Program& p = kPrograms[nextProgram_++ % std::size(kPrograms)];
        Start(QString::fromLatin1(p.name), QString::fromUtf8(p.caption), p.threads);
    } else {
        const uint32_t oldest = started_.front();
        started_.erase(started_.begin());
        // Removal is by id, so only the closed program's record goes.
        std::erase_if(table_, [oldest](const wire::TaskRecord& t) { return t.processId == oldest; });
    }
    // The shell and the graphics system start and end worker threads as the user works.
    for (wire::TaskRecord& t : table_) {
        // The shell's threads cycle 10, 11, 9 over steps 1, 2, 3. The graphics system shows 26,
        // 27, 27, 26 over steps 1 to 4.
        if (t.processId == 0x0412)
            t.threads = 9 + steps_ % 3;
        else if (t.processId == 0x03b2c8f6)
            t.threads = 26 + (steps_ / 2) % 2;
    }
}

std::vector<wire::TaskRecord>::iterator DeviceProcesses::Find(uint32_t agentRef, uint32_t processId)
{
    return std::find_if(table_.begin(), table_.end(), [&](const wire::TaskRecord& t) {
        return t.agentRef == agentRef && t.processId == processId;
    });
}

uint32_t DeviceProcesses::Kill(uint32_t agentRef, uint32_t processId)
{
    const auto it = Find(agentRef, processId);
    if (it == table_.end())
        return kInvalidParameter;
    // The lookup comes first, so a wrong agentRef gets 87 even for the kernel id; only a matching
    // pair gets 5.
    if (processId == kKernelId)
        return kAccessDenied;
    table_.erase(it);
    // Dropped from the queue as well, so Step never tries to close a process that is already gone.
    std::erase(started_, processId);
    return 0;
}

QString DeviceProcesses::Activate(uint32_t agentRef, uint32_t processId)
{
    const auto it = Find(agentRef, processId);
    // System processes have empty titles, so activating them also returns empty.
    return it == table_.end() ? QString() : wire::ReadText(it->title);
}

QString DeviceProcesses::NameOf(uint32_t processId) const
{
    for (const wire::TaskRecord& t : table_) {
        if (t.processId == processId)
            return wire::ReadText(t.name);
    }
    return {};
}

uint32_t DeviceProcesses::MemoryInUse() const
{
    // The kernel's share and about 380 KB for each thread.
    uint32_t bytes = 18u << 20;
    for (const wire::TaskRecord& t : table_)
        bytes += t.threads * 380u * 1024u;
    return bytes;
}

QString DeviceProcesses::Report() const
{
    QStringList entries;
    for (const wire::TaskRecord& t : table_)
        entries << wire::ReadText(t.name) + u':' + QString::number(t.processId, 16);
    return entries.join(u',');
}
