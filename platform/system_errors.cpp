/*
 * Looks a Windows error code up in a fixed table and returns its text. For a code without one, it
 * returns a line that names the code. Errno values go to the C library's own text instead.
 */
#include "platform/system_errors.h"

#include <cstring>

namespace {

struct ErrorText {
    uint32_t code;
    const char* text;
};

constexpr ErrorText kTexts[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough storage is available to process this command."},
    {14, "Not enough storage is available to complete this operation."},
    {31, "A device attached to the system is not functioning."},
    {50, "The request is not supported."},
    {87, "The parameter is incorrect."},
    {120, "This function is not supported on this system."},
    {122, "The data area passed to a system call is too small."},
    {1460, "This operation returned because the timeout period expired."},
};

}  // namespace

QString SystemErrorText(uint32_t code)
{
    for (const ErrorText& e : kTexts) {
        if (e.code == code)
            return QString::fromLatin1(e.text);
    }
    // Decimal, then hexadecimal padded to 8 digits: 1359 gives "Unknown error 1359 (0x0000054f).".
    return QStringLiteral("Unknown error %1 (0x%2).").arg(code).arg(code, 8, 16, QLatin1Char('0'));
}

QString ErrnoText(int error)
{
    // strerror's text is in the locale's 8-bit encoding, hence fromLocal8Bit.
    return QString::fromLocal8Bit(std::strerror(error));
}
