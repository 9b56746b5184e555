// The single-instance channel: it lives only in a folder of the user's own, and only copies of the
// same user are heard or told anything.

#include "platform/single_instance.h"
#include "support/other_user.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <optional>

#include <gtest/gtest.h>

namespace {

QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "single_instance_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Sets an environment variable (unset for nullopt) for the object's life.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<QString>& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), previous_(qgetenv(name))
    {
        if (value) {
            qputenv(name, value->toUtf8());
        } else {
            qunsetenv(name);
        }
    }
    ~ScopedVariable()
    {
        if (had_) {
            qputenv(name_, previous_);
        } else {
            qunsetenv(name_);
        }
    }

private:
    const char* name_;
    bool had_;
    QByteArray previous_;
};

// A folder everybody may write into, as the temporary folder of the machine is.
class SharedFolder {
public:
    SharedFolder() { ::chmod(QFile::encodeName(dir_.path()).constData(), 01777); }
    QString Path() const { return dir_.path(); }

private:
    QTemporaryDir dir_{QStringLiteral("/tmp/orvanta-shared-XXXXXX")};
};

QString MakeFolder(const QString& path, mode_t mode)
{
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), mode);
    return path;
}

}  // namespace

TEST(PrivateFolder, OnlyAFolderOfTheUsersOwnWithMode0700Passes)
{
    QTemporaryDir dir;
    const QString own = MakeFolder(dir.filePath("own"), 0700);
    QFile::link(own, dir.filePath("link"));
    const struct {
        QString path;
        bool passes;
    } cases[] = {
        {own, true},
        {MakeFolder(dir.filePath("open"), 0755), false},
        {MakeFolder(dir.filePath("shared"), 01777), false},
        {dir.filePath("link"), false},
        {dir.filePath("missing"), false},
        {QStringLiteral("relative/own"), false},
    };
    for (const auto& c : cases) {
        QString problem;
        EXPECT_EQ(IsPrivateFolder(c.path, ::geteuid(), &problem), c.passes) << c.path.toStdString();
        EXPECT_EQ(problem.isEmpty(), c.passes) << problem.toStdString();
    }
    EXPECT_FALSE(IsPrivateFolder(own, ::geteuid() + 1));
}

TEST(PrivateChannelFolder, RuntimeFolderWhenPrivateElseTheUsersOwnCacheFolder)
{
    QTemporaryDir dir;
    const ScopedVariable cache("XDG_CACHE_HOME", dir.filePath("cache"));
    const QString fallback = dir.filePath("cache/orvanta-channels");
    SharedFolder shared;
    const QString runtime = MakeFolder(dir.filePath("runtime"), 0700);
    QString foreign;
    if (CanActAsOtherUser()) {
        foreign = MakeFolder(dir.filePath("foreign"), 0700);
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), kOtherUser, kOtherUser), 0);
    }
    const struct {
        const char* name;
        std::optional<QString> runtime;
        QString folder;
    } cases[] = {
        {"private runtime folder", runtime, runtime},
        {"no runtime folder", std::nullopt, fallback},
        {"world-writable runtime folder", shared.Path(), fallback},
        {"another user's runtime folder", foreign, fallback},
    };
    for (const auto& c : cases) {
        if (c.runtime && c.runtime->isEmpty()) {
            continue;  // not root: no other user to own a folder
        }
        const ScopedVariable variable("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(PrivateChannelFolder(), c.folder) << c.name;
    }
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fallback).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // A cache folder entry that is not private is refused, never repaired or followed.
    const ScopedVariable noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    QDir(fallback).removeRecursively();
    ASSERT_TRUE(QFile::link(runtime, fallback));
    QString problem;
    EXPECT_EQ(PrivateChannelFolder(&problem), QString());
    EXPECT_FALSE(problem.isEmpty());
    QFile::remove(fallback);
    MakeFolder(fallback, 0755);
    EXPECT_EQ(PrivateChannelFolder(), QString());
}

TEST(SingleInstance, LaterCopyHandsItsCommandsToTheFirst)
{
    App();
    QTemporaryDir dir;
    const QString folder = MakeFolder(dir.filePath("channel"), 0700);
    SingleInstance first(QStringLiteral("prog"), folder);
    ASSERT_TRUE(first.Claim());
    QSignalSpy commands(&first, &SingleInstance::commandReceived);
    SingleInstance second(QStringLiteral("prog"), folder);
    EXPECT_FALSE(second.Claim());
    EXPECT_TRUE(second.Send("status one\nstatus two"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return commands.size() == 3; }, 3000));
    ASSERT_EQ(commands.size(), 3);
    EXPECT_EQ(commands[0][0].toByteArray(), SingleInstance::kActivate);
    EXPECT_EQ(commands[1][0].toByteArray(), "status one");
    EXPECT_EQ(commands[2][0].toByteArray(), "status two");

    // Another name is another program.
    SingleInstance other(QStringLiteral("prog2"), folder);
    EXPECT_TRUE(other.Claim());
}

TEST(SingleInstance, AskWaitsForTheFirstCopysAnswer)
{
    App();
    QTemporaryDir dir;
    const QString folder = MakeFolder(dir.filePath("channel"), 0700);
    bool listening = true;
    EXPECT_FALSE(SingleInstance(QStringLiteral("prog"), folder).Ask("status", 1000, &listening).has_value());
    EXPECT_FALSE(listening);

    SingleInstance first(QStringLiteral("prog"), folder);
    ASSERT_TRUE(first.Claim());
    // The asker blocks, so it runs beside the first copy's event loop.
    const auto ask = [&](const QByteArray& command, int waitMs) {
        std::optional<QByteArray> answer;
        std::atomic<bool> done{false};
        std::thread asker([&] {
            answer = SingleInstance(QStringLiteral("prog"), folder).Ask(command, waitMs, &listening);
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, waitMs + 3000));
        asker.join();
        return answer;
    };
    // Still starting: nothing takes requests yet, and the asker is not kept waiting.
    const std::optional<QByteArray> early = ask("status", 60000);
    ASSERT_TRUE(early.has_value());
    EXPECT_TRUE(early->startsWith("error ")) << early->constData();

    QObject::connect(&first, &SingleInstance::commandReceived, &first,
                     [&first](const QByteArray& command, quint64 requester) {
                         if (command != "stay silent") {
                             first.Answer(requester, "answer to " + command);
                         }
                     });
    EXPECT_EQ(ask("status", 3000), QByteArray("answer to status"));
    EXPECT_TRUE(listening);
    EXPECT_FALSE(ask("stay silent", 300).has_value());
    EXPECT_TRUE(listening);
    first.Answer(12345, "nobody asked");  // a gone or unknown asker is no fault
}

// Even where another user can reach the socket, neither end talks to the other user.
TEST(SingleInstance, AnotherUserIsNeitherHeardNorTold)
{
    if (!CanActAsOtherUser()) {
        GTEST_SKIP() << "only root can act as another user";
    }
    App();
    SharedFolder shared;

    // The first copy's socket, opened to everybody by mistake: another user's command goes unheard.
    SingleInstance first(QStringLiteral("prog"), shared.Path());
    ASSERT_TRUE(first.Claim());
    const QByteArray socketPath = QFile::encodeName(shared.Path() + QStringLiteral("/prog.sock"));
    ASSERT_EQ(::chmod(socketPath.constData(), 0777), 0);
    QSignalSpy commands(&first, &SingleInstance::commandReceived);
    const pid_t intruder = StartAsOtherUser([&socketPath] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.constData(), socketPath.size() + 1);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            return 2;
        }
        (void)!::write(fd, "activate\n", 9);
        char byte;
        // Closed by the first copy: 0; anything else: 3.
        return ::read(fd, &byte, 1) <= 0 ? 0 : 3;
    });
    EXPECT_EQ(WaitForChild(intruder, 5000), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(commands.size(), 0);

    // A socket of another user where a copy of this user would listen hears nothing.
    OtherUserListener squatter(shared.Path() + QStringLiteral("/taken.sock"));
    ASSERT_TRUE(squatter.Listening());
    EXPECT_FALSE(SingleInstance(QStringLiteral("taken"), shared.Path()).Send(SingleInstance::kActivate));
    EXPECT_EQ(squatter.Stop(), 0);
}

// The check behind both ends, where no second user is at hand: a peer counts only with its own uid.
TEST(SingleInstance, PeerCredentialsDecide)
{
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    EXPECT_TRUE(PeerRunsAs(ends[0], ::getuid()));
    EXPECT_FALSE(PeerRunsAs(ends[0], ::getuid() + 1));
    EXPECT_FALSE(PeerRunsAs(ends[0], kOtherUser));
    ::close(ends[1]);
    ::close(ends[0]);
    // No socket, or not a connected one.
    EXPECT_FALSE(PeerRunsAs(-1, ::getuid()));
    const int file = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    EXPECT_FALSE(PeerRunsAs(file, ::getuid()));
    ::close(file);
}
