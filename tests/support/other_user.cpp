/*
 * Runs code as a second, unprivileged user in a forked child. StartAsOtherUser drops groups and
 * identity before the body runs, WaitForChild collects the exit code while the test's event loop
 * keeps turning, and CanActAsOtherUser tries this once. OtherUserListener builds on them: its
 * constructor prepares plain strings and two pipes, then the child creates the folders and files,
 * listens on a socket, signals readiness over one pipe and ends when the parent closes the other.
 * Stop returns the byte count, which the child carried out as its exit code.
 */
#include "support/other_user.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Exit code of a child whose identity change failed; the listener's own failures use 101 to 105,
// one per step.
constexpr int kCannotBecomeOther = 99;
constexpr int kListenerLifeMs = 30000;

// The listener's side, in the child: plain system calls only.
int Listen(const std::string& socketPath, const std::vector<std::string>& folders,
           const std::vector<std::pair<std::string, std::string>>& files, int readyFd, int stopFd)
{
    for (const std::string& folder : folders) {
        // mkdir fails when the path already exists, so every folder the listener reports as made
        // is new and owned by the other user.
        if (::mkdir(folder.c_str(), 0755) != 0) {
            return 101;
        }
    }
    const std::string pid = std::to_string(::getpid());
    for (const auto& [path, text] : files) {
        std::string content = text;
        // Every occurrence is replaced, e.g. "pid {pid}" in process 4242 becomes "pid 4242".
        for (std::size_t at; (at = content.find("{pid}")) != std::string::npos;) {
            content.replace(at, 5, pid);
        }
        // O_EXCL makes creation fail on an existing file, so nothing already there is overwritten.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 || ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
            return 102;
        }
        ::close(fd);
    }
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminating zero must both fit in sun_path, hence >= rather than >.
    if (server < 0 || socketPath.size() >= sizeof(address.sun_path)) {
        return 103;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // The chmod to 0777 lets any user connect to the socket.
    if (::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::chmod(socketPath.c_str(), 0777) != 0 || ::listen(server, 5) != 0) {
        return 104;
    }
    // Written only after listen succeeds, so a parent that has read this byte can connect at once.
    const char ready = 1;
    if (::write(readyFd, &ready, 1) != 1) {
        return 105;
    }
    int received = 0;
    std::vector<pollfd> watched{{stopFd, POLLIN, 0}, {server, POLLIN, 0}};
    // Ends when poll fails or finds nothing for 30 s; watched[0] is the stop pipe, watched[1] the
    // listening socket, and the rest are accepted connections.
    while (::poll(watched.data(), watched.size(), kListenerLifeMs) > 0) {
        // Any event on the stop pipe, such as the hangup when the parent closes its end, ends the
        // listener.
        if (watched[0].revents != 0) {
            break;
        }
        if (watched[1].revents != 0) {
            watched.push_back({::accept(server, nullptr, nullptr), POLLIN, 0});
        }
        for (std::size_t k = 2; k < watched.size(); ++k) {
            if (watched[k].revents != 0) {
                char buffer[256];
                const ssize_t n = ::read(watched[k].fd, buffer, sizeof(buffer));
                received += n > 0 ? static_cast<int>(n) : 0;
                // At end of input or on a read error, the connection is no longer watched for
                // reading.
                if (n <= 0) {
                    watched[k].events = 0;
                }
            }
            watched[k].revents = 0;
        }
        watched[1].revents = 0;
    }
    // Capped at 100 so the count stays below the error codes 101 to 105 and fits in an exit
    // status.
    return std::min(received, 100);
}

}  // namespace

bool CanActAsOtherUser()
{
    // Root of a user namespace that maps no other user cannot become one: try it once.
    static const bool can = ::geteuid() == 0 && [] {
        const pid_t child = StartAsOtherUser([] { return 0; });
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }();
    return can;
}

pid_t StartAsOtherUser(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    // Only the child runs the body, and it leaves with _exit so it never returns into the parent's
    // code. A failed fork returns -1 to the caller.
    if (child == 0) {
        // Supplementary groups first, then the group, then the user: after setuid the process
        // could no longer change the other two.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) {
            ::_exit(kCannotBecomeOther);
        }
        ::_exit(body());
    }
    return child;
}

int WaitForChild(pid_t child, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // On timeout the child is killed and reaped, so it does not outlive the test.
    while (clock.elapsed() < timeoutMs) {
        int status = 0;
        // WNOHANG checks without blocking; between checks the event loop runs for up to 10 ms.
        if (::waitpid(child, &status, WNOHANG) == child) {
            // A child ended by a signal also gives -1.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

OtherUserListener::OtherUserListener(const QString& socketPath, const QStringList& folders,
                                     const std::vector<std::pair<QString, QByteArray>>& files)
{
    // Everything the child needs is made before it starts.
    const std::string socket = QFile::encodeName(socketPath).toStdString();
    // Everything is converted to std::string before the fork, so the child body works only on
    // prepared data.
    std::vector<std::string> folderPaths;
    for (const QString& folder : folders) {
        folderPaths.push_back(QFile::encodeName(folder).toStdString());
    }
    std::vector<std::pair<std::string, std::string>> fileContents;
    for (const auto& [path, text] : files) {
        fileContents.emplace_back(QFile::encodeName(path).toStdString(), text.toStdString());
    }
    int ready[2];
    int stop[2];
    // O_CLOEXEC keeps these pipe ends out of any program that gets executed. If either call fails,
    // the child is never started and Stop returns -1.
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(stop, O_CLOEXEC) != 0) {
        return;
    }
    // The body captures by reference; it runs in the child's forked copy of this stack.
    child_ = StartAsOtherUser([&] {
        // Only the parent keeps these ends: a closed stop pipe is what ends the child.
        ::close(ready[0]);
        ::close(stop[1]);
        return Listen(socket, folderPaths, fileContents, ready[1], stop[0]);
    });
    ::close(ready[1]);
    ::close(stop[0]);
    // After the closes, the parent holds the only write end of stop, so closing stopPipe_ gives
    // the child's poll a hangup.
    stopPipe_ = stop[1];
    pollfd wait{ready[0], POLLIN, 0};
    char byte = 0;
    // A child that dies before listening closes its write end, so read returns 0 and Listening
    // stays false; the wait lasts at most 5 s.
    listening_ = child_ > 0 && ::poll(&wait, 1, 5000) == 1 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
}

OtherUserListener::~OtherUserListener()
{
    Stop();
}

int OtherUserListener::Stop()
{
    // Covers a listener that never started or was already stopped, since the destructor calls this
    // again after an explicit Stop.
    if (child_ <= 0) {
        return -1;
    }
    ::close(stopPipe_);
    const int received = WaitForChild(child_, 5000);
    child_ = -1;
    // Exit codes above 100 are the listener's failures and map to -1, as does a timeout.
    return received >= 0 && received <= 100 ? received : -1;
}
