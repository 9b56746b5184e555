#pragma once
// The program's options for scripts: each one becomes a request to the running copy of this user
// over the single-instance channel, and its answer becomes the output and the exit code.

#include <QString>
#include <QStringList>

#include <cstdio>

class SingleInstance;

// The device's buttons by name, in the order of the frame's device-key commands.
inline constexpr const char* kDeviceKeyNames[] = {"soft1", "soft2",  "talk", "end",   "home",        "back",
                                                  "action", "record", "flip", "power", "volume-down", "volume-up"};

// The longest SMS text a scripted call takes, in characters as the composer counts them (UTF-16
// code units), whatever their script.
inline constexpr int kMaxSmsTextLength = 4000;

// Exit codes of a scripted call.
enum ScriptExit : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitNotRunning = 3 };

struct CommandLine {
    enum class Kind { Window, Help, Version, Request, Usage };
    Kind kind = Kind::Window;
    QStringList request;  // Request: the words sent to the running copy
    QString problem;      // Usage: what is wrong
};

// Reads the arguments after the program name. Without an option of ours the program opens its
// window; file names are made absolute against `workingFolder`, since the running copy has its own.
// `environmentPassword` (ORVANTA_PASSWORD) goes with --connect.
CommandLine ParseCommandLine(const QStringList& arguments, const QString& workingFolder,
                             const QString& environmentPassword);

QString CommandLineHelp();

// Sends the request to the running copy, prints the answer (or why there is none) and returns the
// exit code.
int RunRequest(const SingleInstance& instance, const QStringList& request, std::FILE* out, std::FILE* err);
