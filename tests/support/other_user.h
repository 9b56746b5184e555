#pragma once
// Another user of the machine, for tests of what other users can do to the program: a child
// process that runs as the unprivileged user 65534. Only a process running as root can start one.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <functional>
#include <utility>
#include <vector>

inline constexpr uid_t kOtherUser = 65534;

// Whether this process may act as another user (it runs as root, and the user exists for it).
bool CanActAsOtherUser();

// Starts `body` in a child process running as kOtherUser; the child's exit code is body's result
// (99 when it could not become that user). The body makes plain system calls only.
pid_t StartAsOtherUser(const std::function<int()>& body);
// Waits up to timeoutMs for the child while this process handles its events; its exit code, or -1.
int WaitForChild(pid_t child, int timeoutMs);

// A squatter: as the other user it makes `folders` (mode 0755), then `files` (the text "{pid}" in
// them replaced by its process id), then listens on a local socket at `socketPath` that everybody
// may connect to, counting the bytes that reach it.
class OtherUserListener {
public:
    OtherUserListener(const QString& socketPath, const QStringList& folders = {},
                      const std::vector<std::pair<QString, QByteArray>>& files = {});
    ~OtherUserListener();
    OtherUserListener(const OtherUserListener&) = delete;
    OtherUserListener& operator=(const OtherUserListener&) = delete;

    // True once it listens.
    bool Listening() const { return listening_; }
    // Stops it: the number of bytes that reached it (at most 100), or -1 when it failed.
    int Stop();

private:
    pid_t child_ = -1;
    int stopPipe_ = -1;
    bool listening_ = false;
};
