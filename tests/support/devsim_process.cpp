/*
 * Runs the simulated device as a child process and turns its standard output into whole lines.
 * Pump splits the output into lines, WaitFor consumes them in order through a cursor, and Saw
 * searches all lines kept so far. The free functions build the exact lines the device reports for
 * given requests, plus per-process loopback addresses.
 */
#include "support/devsim_process.h"

#include "support/temp_app_folder.h"

#include <QCoreApplication>
#include <QtEndian>
#include <QDeadlineTimer>
#include <QProcessEnvironment>

#include <csignal>

DevSimProcess::DevSimProcess(const QStringList& arguments, const QString& password)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The inherited variable is removed first, so an empty password leaves it unset even when the
    // test's own environment has it.
    environment.remove(QStringLiteral("ORVANTA_DEVSIM_PASSWORD"));
    if (!password.isEmpty())
        environment.insert(QStringLiteral("ORVANTA_DEVSIM_PASSWORD"), password);
    // The offscreen platform lets the child run without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process_.setProcessEnvironment(environment);
    process_.start(BuiltProgramFolder() + QStringLiteral("orvanta-devsim"), arguments);
    process_.waitForStarted(5000);
}

DevSimProcess::~DevSimProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        // A still-running child is killed and waited for, so it does not outlive the test.
        process_.kill();
        process_.waitForFinished(5000);
    }
}

void DevSimProcess::Pump(int timeoutMs)
{
    // The test's own sockets need the event loop while the device answers.
    QCoreApplication::processEvents(QEventLoop::AllEvents, timeoutMs);
    // Output without a trailing newline stays in partial_ until its newline arrives: "ab\nc" gives
    // the line "ab" and keeps "c".
    partial_ += process_.readAllStandardOutput();
    qsizetype end;
    while ((end = partial_.indexOf('\n')) >= 0) {
        lines_ << QString::fromUtf8(partial_.left(end));
        partial_.remove(0, end + 1);
    }
}

QString DevSimProcess::WaitFor(const QString& prefix, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // next_ advances past every line examined, matching or not, so a later WaitFor never
        // returns an earlier line; Saw still sees them all.
        while (next_ < lines_.size()) {
            const QString line = lines_[next_++];
            if (line.startsWith(prefix))
                return line;
        }
        // The deadline is checked only after buffered lines are scanned, so a timeout of 0 still
        // finds a line already read.
        if (deadline.hasExpired())
            return {};
        process_.waitForReadyRead(5);
        Pump(5);
    }
}

bool DevSimProcess::Saw(const QString& prefix) const
{
    for (const QString& line : lines_) {
        if (line.startsWith(prefix))
            return true;
    }
    return false;
}

void DevSimProcess::ForgetLines()
{
    // Output already in the pipe is read first, so it is dropped too.
    Pump(0);
    lines_.clear();
    next_ = 0;
}

void DevSimProcess::Control(const QString& line)
{
    process_.write((line + QLatin1Char('\n')).toUtf8());
    process_.waitForBytesWritten(1000);
}

void DevSimProcess::Freeze(bool frozen)
{
    ::kill(static_cast<pid_t>(process_.processId()), frozen ? SIGSTOP : SIGCONT);
}

int DevSimProcess::WaitForExit(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (process_.state() != QProcess::NotRunning) {
        if (deadline.hasExpired())
            return -1;
        process_.waitForFinished(5);
        Pump(5);
    }
    // A last Pump collects whatever the process wrote before it ended.
    Pump(0);
    return process_.exitCode();
}

QString DevSimProcess::ErrorOutput()
{
    return QString::fromUtf8(process_.readAllStandardError());
}

QString DeviceRequestLine(uint32_t type, uint32_t a, uint32_t b)
{
    // Example: a=1, b=2 give the bytes 01 00 00 00 02 00 00 00, so type 5 yields "request 5 8
    // 0100000002000000".
    QByteArray values(8, '\0');
    qToLittleEndian(a, values.data());
    qToLittleEndian(b, values.data() + 4);
    return QStringLiteral("request %1 8 %2").arg(type).arg(QString::fromLatin1(values.toHex()));
}

QString DeviceSmsLine(uint32_t index, const QString& number, const QString& text)
{
    QByteArray payload(4, '\0');
    qToLittleEndian(index, payload.data());
    const QString job = number + QLatin1Char('$') + text;
    // Each QChar is one UTF-16 code unit, written low byte first. Index 1 with "1" and "a" gives 4
    // + 3×2 + 2 = 12 bytes.
    for (QChar c : job) {
        payload.append(static_cast<char>(c.unicode() & 0xFF));
        payload.append(static_cast<char>(c.unicode() >> 8));
    }
    payload.append(2, '\0');
    return QStringLiteral("request 1004 %1 %2").arg(payload.size()).arg(QString::fromLatin1(payload.toHex()));
}

QHostAddress TestLoopbackAddress(int host)
{
    const auto pid = static_cast<quint32>(QCoreApplication::applicationPid());
    // Only the low 16 bits of the pid are used. For pid 0x1234 and host 2, the address is
    // 127.18.52.2.
    return QHostAddress((127u << 24) | (((pid >> 8) & 0xFFu) << 16) | ((pid & 0xFFu) << 8) |
                        static_cast<quint32>(host & 0xFF));
}
