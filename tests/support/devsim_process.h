#pragma once
// The simulated device (build/bin/orvanta-devsim) as a child process of a test: started with its
// own loopback addresses and a password in its environment, scripted through its control lines,
// and watched through the lines it reports.

#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>

class DevSimProcess {
public:
    // password: put into ORVANTA_DEVSIM_PASSWORD (empty: the variable is left unset).
    DevSimProcess(const QStringList& arguments, const QString& password);
    ~DevSimProcess();
    DevSimProcess(const DevSimProcess&) = delete;
    DevSimProcess& operator=(const DevSimProcess&) = delete;

    // Waits for the next reported line that starts with `prefix` (earlier lines are kept in
    // Lines()); empty when none comes in time.
    QString WaitFor(const QString& prefix, int timeoutMs = 5000);
    bool Saw(const QString& prefix) const;
    void Control(const QString& line);
    // Stops the process (SIGSTOP) or lets it go on (SIGCONT): its kernel keeps answering on its
    // sockets while the program itself does nothing, as a busy device would.
    void Freeze(bool frozen);
    const QStringList& Lines() const { return lines_; }
    // Drops every line reported so far, read or not: a long run would otherwise keep them all.
    void ForgetLines();
    // Waits for the process to end; its exit code, or -1 when it does not end in time.
    int WaitForExit(int timeoutMs = 5000);
    QString ErrorOutput();

private:
    void Pump(int timeoutMs);

    QProcess process_;
    QStringList lines_;
    qsizetype next_ = 0;
    QByteArray partial_;
};

// The line the device reports for a request with two 32-bit values (little-endian on the wire),
// as "request TYPE 8 HEX".
QString DeviceRequestLine(uint32_t type, uint32_t a, uint32_t b);

// The line the device reports for a SendSms request, built by hand as it must look on the wire:
// the index, then number "$" text as UTF-16LE with a terminating NUL.
QString DeviceSmsLine(uint32_t index, const QString& number, const QString& text);

// Loopback addresses of this test process: 127.A.B.host, with A.B taken from the process id, so
// that tests running at the same time never share an address (and thereby a port).
QHostAddress TestLoopbackAddress(int host);
