#pragma once
// The simulated device's processes: the system's background processes, a few programs with
// windows, and programs that the user of the device starts and closes now and then. Ending the
// kernel is refused, as a real device refuses it; any other process ends when killed.

#include "link/wire.h"

#include <QString>

#include <cstdint>
#include <vector>

class DeviceProcesses {
public:
    DeviceProcesses();

    const std::vector<wire::TaskRecord>& Table() const { return table_; }

    // One step of the device's life: a program starts, or the oldest started one closes; thread
    // counts move a little.
    void Step();

    // Ends the process; 0 when it ended, else the device's error code (5: access denied, 87: no
    // such process).
    uint32_t Kill(uint32_t agentRef, uint32_t processId);
    // The window caption of the process brought to the front; empty when it has no window or is
    // not running.
    QString Activate(uint32_t agentRef, uint32_t processId);
    // The device's user starts a program (empty caption: one without a window).
    void Start(const QString& name, const QString& caption, uint32_t threads);
    // The name of a running process, or empty.
    QString NameOf(uint32_t processId) const;
    // Bytes of working memory that the running processes take.
    uint32_t MemoryInUse() const;
    // "name:pid-in-hex" of every process, for the control channel.
    QString Report() const;

private:
    std::vector<wire::TaskRecord>::iterator Find(uint32_t agentRef, uint32_t processId);

    std::vector<wire::TaskRecord> table_;
    std::vector<uint32_t> started_;  // process ids of the programs the device's user started, oldest first
    uint32_t nextProcessId_ = 0x2e7f1a02;
    std::size_t nextProgram_ = 0;
    uint32_t steps_ = 0;
};
