#pragma once
// The texts the device's system gives for its error codes, for messages that pass a device error
// on to the user.

#include <QString>

#include <cstdint>

// The system's text for a Windows error code; for a code without a known text, a line that names
// the code, so that the user still has something to report.
QString SystemErrorText(uint32_t code);

// This PC's own text for an errno value, in the user's language where the system has one.
QString ErrnoText(int error);
