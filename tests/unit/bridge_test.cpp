// The device bridge: the remote API against the simulated device's bridge over loopback, the
// device paths it refuses, frames that lie about their length, and a stalled bridge.

#include "link/bridge_client.h"
#include "link/bridge_protocol.h"
#include "link/remote_api.h"
#include "sim/device_bridge.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <thread>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Creates the process's one QCoreApplication on the first call and returns it afterwards. argc and
// argv are static because Qt keeps referring to them for the application's whole life, and every
// test can call this without making a second application.
QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "bridge_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs `client` on a thread of its own while this thread serves the bridge.
void WithClient(const std::function<void()>& client)
{
    // The client's calls block until the bridge answers, and the bridge answers only while this
    // thread runs Qt events, so running `client` here directly would hang. done is atomic because
    // the worker sets it while this thread polls it.
    std::atomic<bool> done{false};
    std::thread thread([&] {
        client();
        done = true;
    });
    // Each pass handles pending events for at most 10 ms, then checks done again. The locals that
    // `client` captures by reference stay alive because the thread is joined before returning.
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    thread.join();
}

QByteArray Bytes(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        // The i / 251 term adds one more to each byte every 251 bytes, so the pattern does not
        // repeat every 256 bytes and a block written at the wrong offset cannot match by chance.
        b[i] = char(i * 7 + i / 251);
    }
    return b;
}

// Each test gets a device bridge rooted in a fresh temporary folder and listening on loopback,
// plus helpers for a client to it and for host paths inside the device.
class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        bridge_ = std::make_unique<DeviceBridge>(root_.path() + "/device", "\\My Documents\\My Pictures", identity_);
        // Port 0 lets the system pick a free port, which Client() reads back through Port().
        ASSERT_TRUE(bridge_->Listen(QHostAddress::LocalHost, 0));
    }
    std::unique_ptr<BridgeClient> Client(int timeoutMs = 5000)
    {
        return std::make_unique<BridgeClient>(QHostAddress::LocalHost, bridge_->Port(), timeoutMs);
    }
    // Maps a forward-slash path relative to the device root onto the host, so
    // Host("Temp/kept.bin") is the file the device calls \Temp\kept.bin.
    QString Host(const QString& relative) const { return bridge_->Files().Root() + "/" + relative; }

    // Declared before bridge_ so it is destroyed after it, since the bridge's files live inside
    // this folder.
    QTemporaryDir root_;
    BridgeIdentity identity_;
    std::unique_ptr<DeviceBridge> bridge_;
};

TEST_F(BridgeTest, OperationsRoundTrip)
{
    // The values are set directly on the bridge's registry before any client connects, so the
    // remote reads below find them.
    bridge_->Registry().SetDword(kHkeyLocalMachine, "Software\\Tamro\\Orvanta", "VerMax", 1);
    bridge_->Registry().SetDword(kHkeyLocalMachine, "Software\\Tamro\\Orvanta", "VerMin", 70);
    QFile shortcut(Host("Windows/Start Menu/Programs/Orvanta.lnk"));
    ASSERT_TRUE(shortcut.open(QIODevice::WriteOnly));
    // The shortcut body holds its target after the '#', and GetShortcutTarget below must return
    // that quoted path.
    shortcut.write("38#\"\\Program Files\\Orvanta\\OvEntry.exe\"\r\n");
    shortcut.close();
    // Three full copy blocks plus 123 bytes, so each copy ends with a short final block.
    const QByteArray content = Bytes(3 * kRemoteCopyBlock + 123);
    QTemporaryDir pc;
    QFile source(pc.path() + "/photo.jpg");
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(content);
    source.close();

    // The steps run on the client thread, so each failure is recorded by name and the whole list
    // is checked once on the test thread. Later steps still run after one fails.
    QStringList failures;
    auto check = [&](bool ok, const char* what) {
        if (!ok) {
            failures << what;
        }
    };
    WithClient([&] {
        auto api = Client();
        RemoteApiSession session(*api);
        check(session.Connected(), "init");
        QString text;
        check(api->FirstDevicePlatform(text) == 0 && text == "PocketPC", "platform");
        check(api->GetSpecialFolderPath(kCsidlPrograms, text) && text == "\\Windows\\Start Menu\\Programs", "folder 2");
        check(api->GetSpecialFolderPath(kCsidlStartup, text) && text == "\\Windows\\StartUp", "folder 7");
        // Only some special-folder ids are served, and id 5 yields false.
        check(!api->GetSpecialFolderPath(5, text), "folder 5 refused");
        // Case does not matter on the device.
        check(api->GetShortcutTarget("\\WINDOWS\\start menu\\programs\\orvanta.LNK", text) &&
                  text == "\"\\Program Files\\Orvanta\\OvEntry.exe\"",
              "shortcut");
        uint32_t key = 0, major = 0, minor = 0;
        // The key path is lower case here and the value names below are in mixed case, yet the
        // values set above are still found.
        check(api->RegOpenKey(kHkeyLocalMachine, "software\\tamro\\orvanta", key) == 0, "reg open");
        check(api->RegQueryDword(key, "VerMax", major) == 0 && major == 1, "VerMax");
        check(api->RegQueryDword(key, "verMIN", minor) == 0 && minor == 70, "VerMin");
        check(api->RegQueryDword(key, "Other", minor) == device_error::kFileNotFound, "absent value");
        check(api->RegCloseKey(key) == 0, "reg close");
        check(api->RegOpenKey(kHkeyLocalMachine, "Software\\Nobody", key) == device_error::kFileNotFound, "absent key");
        DeviceVersion version;
        DeviceSystemInfo system;
        check(api->GetVersion(version) && version.major == 5 && version.minor == 2, "version");
        check(api->GetSystemInfo(system) && system.processorArchitecture == kProcessorArchitectureArm, "system");

        const QString target = "\\My Documents\\My Pictures\\photo.jpg";
        check(CopyFileToDevice(*api, source.fileName(), target), "copy to device");
        // A second copy to the same target succeeds because the default copy replaces an existing
        // file.
        check(CopyFileToDevice(*api, source.fileName(), target), "copy again replaces");
        // A target naming an existing folder, a missing host source and a target whose folder does
        // not exist each make the copy return false.
        check(!CopyFileToDevice(*api, source.fileName(), "\\My Documents"), "copy onto a folder");
        check(!CopyFileToDevice(*api, pc.path() + "/missing.jpg", "\\x.jpg"), "missing source");
        check(!CopyFileToDevice(*api, source.fileName(), "\\No Folder\\x.jpg"), "no target folder");
        check(api->GetFileAttributes(target) != kInvalidFileAttributes, "attributes");
        check(api->GetFileAttributes("\\My Documents") == kFileAttributeDirectory, "folder attributes");
        check(api->GetFileAttributes("\\nothing") == kInvalidFileAttributes, "absent");
        std::vector<DeviceFileEntry> entries;
        // The folder path is lower case, and the listing reports the one file with its full byte
        // count.
        check(api->ListFolder("\\my documents\\my pictures", entries) && entries.size() == 1 &&
                  entries[0].name == "photo.jpg" && entries[0].size == uint64_t(content.size()),
              "list");
        // The last argument is the size the file is expected to have, here the size the listing
        // reported.
        check(CopyFileFromDevice(*api, target, pc.path() + "/back.jpg", uint64_t(content.size())), "copy from device");
        // A failed copy of an absent device file leaves no host file behind, which the check after
        // the client finishes confirms.
        check(!CopyFileFromDevice(*api, "\\absent.jpg", pc.path() + "/absent.jpg", 0), "copy absent");

        check(CopyFileToDevice(*api, source.fileName(), "\\setup.cab"), "cab");
        check(StartDeviceProgram(*api, "\\Windows\\wceload.exe", "/delete 1 \"\\setup.cab\""), "installer");
        check(!StartDeviceProgram(*api, "\\Windows\\wceload.exe", "/delete 1 \"\\none.cab\""), "installer without cab");
        check(!StartDeviceProgram(*api, "", "x"), "empty program");
        check(!StartDeviceProgram(*api, "\\Windows\\nothing.exe", ""), "absent program");

        check(api->CreateFolder("\\New"), "mkdir");
        // A failed call leaves its reason in LastError, read right after the call.
        check(!api->CreateFolder("\\New") && api->LastError() == device_error::kAlreadyExists, "mkdir twice");
        check(api->DeleteFile("\\setup.cab"), "delete");
        check(!api->DeleteFile("\\setup.cab") && api->LastError() == device_error::kFileNotFound, "delete twice");
        check(CopyFileToDevice(*api, source.fileName(), "\\New\\a.bin"), "file to move");
        // These moves depend on their order. a.bin becomes b.bin, a.bin is copied again, and then
        // a.bin is moved onto b.bin first without and then with replacing. The target in a
        // different case still counts as the same file.
        check(api->MoveFile("\\New\\a.bin", "\\New\\b.bin", false), "move");
        check(CopyFileToDevice(*api, source.fileName(), "\\New\\a.bin"), "another file to move");
        check(!api->MoveFile("\\New\\a.bin", "\\new\\B.BIN", false) && api->LastError() == device_error::kAlreadyExists,
              "move onto a file");
        check(api->MoveFile("\\New\\a.bin", "\\new\\B.BIN", true), "move replacing");
        // a.bin is gone after the replacing move, so this move fails as not found.
        check(!api->MoveFile("\\New\\a.bin", "\\New\\c.bin", false) && api->LastError() == device_error::kFileNotFound,
              "move the absent");
        // Replacing never lets a file overwrite a folder, so moving onto \My Documents fails with
        // access denied.
        check(!api->MoveFile("\\New\\b.bin", "\\My Documents", true) && api->LastError() == device_error::kAccessDenied,
              "move onto a folder");
        check(api->DeleteFile("\\New\\b.bin"), "delete moved");
        // \New is empty only because b.bin was deleted just before, while \My Documents still
        // holds the copied photo.
        check(api->RemoveFolder("\\New"), "rmdir");
        check(!api->RemoveFolder("\\My Documents") && api->LastError() == device_error::kDirNotEmpty, "rmdir full");
    });
    EXPECT_EQ(failures.join(", ").toStdString(), "");
    QFile written(Host("My Documents/My Pictures/photo.jpg"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The photo was copied twice, and the second copy must leave exactly the same bytes.
    EXPECT_EQ(written.readAll(), content);
    QFile back(pc.path() + "/back.jpg");
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), content);
    EXPECT_FALSE(QFile::exists(pc.path() + "/absent.jpg"));
}

// Paths that would leave the device root end in the device's error and touch nothing outside.
TEST_F(BridgeTest, PathsOutsideTheDeviceAreRefused)
{
    QTemporaryDir outside;
    // A symbolic link inside the device root points to a folder outside it. Paths through it must
    // be refused as access denied, not followed.
    ASSERT_TRUE(QFile::link(outside.path(), Host("escape")));
    // A link to nothing yet: a file created through it would appear outside.
    ASSERT_TRUE(QFile::link(outside.path() + "/made", Host("dangling")));
    struct Case {
        QString path;
        uint32_t error;
    };
    const Case cases[] = {
        {"..\\secret", device_error::kInvalidName},
        {"\\..\\secret", device_error::kInvalidName},
        {"\\Windows\\..\\..\\secret", device_error::kInvalidName},
        {"\\.\\x", device_error::kInvalidName},
        {"C:\\secret", device_error::kInvalidName},
        {"/etc/passwd", device_error::kInvalidName},
        {"\\a/../../b", device_error::kInvalidName},
        {"\\a\u0001b", device_error::kInvalidName},
        {"\\" + QString(300, 'a'), device_error::kFilenameTooLong},
        {"relative.txt", device_error::kInvalidName},
        {"\\escape\\x.txt", device_error::kAccessDenied},
        {"\\ESCAPE", device_error::kAccessDenied},
        {"\\dangling", device_error::kAccessDenied},
        {"\\DANGLING", device_error::kAccessDenied},
    };
    // BridgeSession handles raw request bytes on this thread without a socket, so each case gets
    // its reply directly.
    BridgeSession session(*bridge_, QHostAddress::LocalHost);
    for (const Case& c : cases) {
        // Each bad path goes through three operations that take one string, and each must give the
        // same error.
        for (const bridge::Op op : {bridge::Op::CreateFolder, bridge::Op::FileAttributes, bridge::Op::ListFolder}) {
            const QByteArray reply = session.Handle(bridge::Request(op).Str(c.path).Bytes());
            bridge::Reader r(reply);
            // The first two 16-bit fields of the reply are skipped, and the 32-bit field after
            // them carries the error code.
            r.U16();
            r.U16();
            EXPECT_EQ(r.U32(), c.error) << c.path.toStdString() << " op " << int(op);
        }
        // Opening for writing is the case where the dangling link would create a file outside the
        // device.
        const QByteArray create = session.Handle(bridge::Request(bridge::Op::CreateFile).Str(c.path).U32(bridge::kOpenWrite).Bytes());
        bridge::Reader r(create);
        r.U16();
        r.U16();
        EXPECT_EQ(r.U32(), c.error) << c.path.toStdString();
        // A rename neither takes a file out of the device nor brings one in.
        for (const auto& [from, to] : {std::pair{QString("\\Windows\\wceload.exe"), c.path}, std::pair{c.path, QString("\\x.txt")}}) {
            // Both directions run with replacing on: from a real device file into the bad path,
            // and from the bad path to a valid name.
            const QByteArray move = session.Handle(bridge::Request(bridge::Op::MoveFile).Str(from).Str(to).U32(bridge::kMoveReplace).Bytes());
            bridge::Reader m(move);
            m.U16();
            m.U16();
            EXPECT_EQ(m.U32(), c.error) << c.path.toStdString();
        }
    }
    // No move out of wceload.exe took effect, so the file is still in place.
    EXPECT_TRUE(QFile::exists(Host("Windows/wceload.exe")));
    // Nothing went through either link, and no file named secret appeared in root_, the folder
    // that holds the device folder.
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
    EXPECT_FALSE(QFile::exists(root_.path() + "/secret"));
}

// A copy goes to a temporary name and replaces its target only once complete: a copy that is
// refused, stopped or runs past its listed size leaves the target as it was and nothing beside it.
TEST_F(BridgeTest, CopiesLeaveTheTargetAsItWasUnlessComplete)
{
    QTemporaryDir pc;
    const QByteArray big = Bytes(300 * 1024);
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(absent)");
    };
    ASSERT_TRUE(write(pc.path() + "/big.bin", big));
    // kept.bin holds different text on each side, so any overwrite in either direction shows.
    ASSERT_TRUE(write(pc.path() + "/kept.bin", "the PC's own"));
    ASSERT_TRUE(write(Host("Temp/kept.bin"), "the device's own"));
    ASSERT_TRUE(write(Host("Temp/big.bin"), big));
    // Listed at 1000 bytes, it runs past any margin.
    ASSERT_TRUE(write(Host("Temp/long.bin"), Bytes(int(kDeviceFileGrowthMargin) + 2000)));
    // Stops once the first blocks have gone.
    const auto afterFirstBlocks = [](DeviceCopy how) {
        // The counter is shared so that the copies of both callbacks held in DeviceCopy see the
        // same value. stop turns true after the first progress report that carries bytes.
        auto copied = std::make_shared<qint64>(0);
        how.copied = [copied](qint64 bytes) { *copied = bytes; };
        how.stop = [copied] { return *copied > 0; };
        return how;
    };
    DeviceCopy keep;
    // With replace off, an existing target must make the copy fail with already exists.
    keep.replace = false;

    struct Case {
        const char* what;
        std::function<bool(RemoteApi&, uint32_t&)> copy;
        uint32_t error;
    };
    const Case cases[] = {
        {"to the device without replacing",
         [&](RemoteApi& api, uint32_t& e) { return CopyFileToDevice(api, pc.path() + "/big.bin", "\\Temp\\kept.bin", &e, keep); },
         device_error::kAlreadyExists},
        {"to the device, stopped",
         [&](RemoteApi& api, uint32_t& e) {
             return CopyFileToDevice(api, pc.path() + "/big.bin", "\\Temp\\kept.bin", &e, afterFirstBlocks({}));
         },
         device_error::kOperationAborted},
        {"to the PC without replacing",
         [&](RemoteApi& api, uint32_t& e) {
             return CopyFileFromDevice(api, "\\Temp\\big.bin", pc.path() + "/kept.bin", uint64_t(big.size()), &e, keep);
         },
         device_error::kAlreadyExists},
        {"to the PC, stopped",
         [&](RemoteApi& api, uint32_t& e) {
             return CopyFileFromDevice(api, "\\Temp\\big.bin", pc.path() + "/kept.bin", uint64_t(big.size()), &e,
                                       afterFirstBlocks({}));
         },
         device_error::kOperationAborted},
        {"to the PC, longer than listed",
         [&](RemoteApi& api, uint32_t& e) {
             // Its real size exceeds 1000 + kDeviceFileGrowthMargin by 1000 bytes.
             return CopyFileFromDevice(api, "\\Temp\\long.bin", pc.path() + "/kept.bin", 1000, &e);
         },
         device_error::kFileTooLarge},
    };
    // Each case uses a new client. Afterwards both kept.bin files must hold their own text, and
    // each folder must list only its original files, so no temporary file is left beside them.
    for (const Case& c : cases) {
        uint32_t error = 0;
        // Starts as true, so a case whose copy never ran counts as a failure.
        bool copied = true;
        WithClient([&] {
            auto api = Client();
            RemoteApiSession session(*api);
            copied = c.copy(*api, error);
        });
        EXPECT_FALSE(copied) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(read(pc.path() + "/kept.bin"), "the PC's own") << c.what;
        EXPECT_EQ(read(Host("Temp/kept.bin")), "the device's own") << c.what;
        EXPECT_EQ(QDir(pc.path()).entryList(QDir::Files), QStringList({"big.bin", "kept.bin"})) << c.what;
        EXPECT_EQ(QDir(Host("Temp")).entryList(QDir::Files), QStringList({"big.bin", "kept.bin", "long.bin"})) << c.what;
    }

    // A file that grew a little since it was listed still comes whole.
    bool grown = false;
    WithClient([&] {
        auto api = Client();
        RemoteApiSession session(*api);
        // The file is listed 5000 bytes short of its real size, and the copy must still succeed
        // with every byte. That shortfall therefore has to fall within the allowed growth.
        grown = CopyFileFromDevice(*api, "\\Temp\\big.bin", pc.path() + "/grown.bin", uint64_t(big.size()) - 5000);
    });
    EXPECT_TRUE(grown);
    EXPECT_EQ(read(pc.path() + "/grown.bin"), big);
}

// A string longer than the protocol carries is refused, never shortened into another path.
TEST_F(BridgeTest, OverlongPathsAreRefusedNotCut)
{
    // kMaxString + 6 characters, six more than a protocol string may hold, because "\Temp\" is six
    // characters long.
    const QString longPath = "\\Temp\\" + QString(int(bridge::kMaxString), u'a');
    EXPECT_FALSE(bridge::Request(bridge::Op::FileAttributes).Str(longPath).Ok());
    // Exactly kMaxString characters still fit.
    EXPECT_TRUE(bridge::Request(bridge::Op::FileAttributes).Str(longPath.left(int(bridge::kMaxString))).Ok());
    // Blocks have the same kind of limit: one byte over kMaxBlock fails.
    EXPECT_FALSE(bridge::Writer().Block(QByteArray(int(bridge::kMaxBlock) + 1, 'x')).Ok());
    uint32_t attributes = 0;
    uint32_t error = 0;
    uint32_t afterwards = 0;
    WithClient([&] {
        auto api = Client();
        RemoteApiSession session(*api);
        // The client refuses the whole path instead of sending a shortened one that could name
        // another file.
        attributes = api->GetFileAttributes(longPath);
        error = api->LastError();
        // The use goes on.
        afterwards = api->GetFileAttributes("\\Temp");
    });
    EXPECT_EQ(attributes, kInvalidFileAttributes);
    EXPECT_EQ(error, device_error::kFilenameTooLong);
    EXPECT_EQ(afterwards, kFileAttributeDirectory);
}

TEST(BridgeFrames, LyingLengthsAreRefusedBeforeAllocating)
{
    // This prefix is refused as Invalid outright, without waiting for more bytes and without
    // reserving room for the length it announces.
    QByteArray buffer = QByteArray::fromHex("f0ffff7f") + "abc";
    QByteArray payload;
    EXPECT_EQ(bridge::TakeFrame(buffer, payload), bridge::FrameResult::Invalid);
    // A prefix and only part of the payload give Incomplete, and the buffer is left to grow.
    buffer = QByteArray::fromHex("08000000") + "abcd";
    EXPECT_EQ(bridge::TakeFrame(buffer, payload), bridge::FrameResult::Incomplete);
    buffer += "efgh!";
    // Once the rest arrives, the frame is taken off the front of the buffer and the trailing byte
    // stays there for the next frame.
    EXPECT_EQ(bridge::TakeFrame(buffer, payload), bridge::FrameResult::Complete);
    EXPECT_EQ(payload, "abcdefgh");
    EXPECT_EQ(buffer, "!");

    // A string or block longer than what is left, or than the limits, poisons the reader.
    for (const QByteArray& fields : {QByteArray::fromHex("05000000410042"), QByteArray::fromHex("ffffffff"),
                                     QByteArray::fromHex("01100000")}) {
        // Each field set gets fresh readers, one reading a string and one a block, and either read
        // must leave Ok() false.
        bridge::Reader r(fields);
        r.Str();
        EXPECT_FALSE(r.Ok());
        bridge::Reader b(fields);
        b.Block();
        EXPECT_FALSE(b.Ok());
    }
}

// A raw peer that answers the greeting (or not), then whatever it is given, and then waits for the
// client's end or hangs up.
class FakeBridge {
public:
    // Binds to port 0 on loopback and reads the assigned port back with getsockname before
    // listening. The thread then serves a single accepted peer.
    explicit FakeBridge(QByteArray afterHello, bool greet = true, bool hangUp = false)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t size = sizeof(a);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
        ::listen(fd_, 4);
        thread_ = std::thread([this, afterHello, greet, hangUp] {
            const int peer = ::accept(fd_, nullptr, nullptr);
            char buffer[256];
            if (greet) {
                ::recv(peer, buffer, sizeof(buffer), 0);
                const QByteArray hello = bridge::Reply(bridge::Op::Hello, 0).Str("PocketPC").Frame();
                ::send(peer, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL);
                ::recv(peer, buffer, sizeof(buffer), 0);
                ::send(peer, afterHello.constData(), size_t(afterHello.size()), MSG_NOSIGNAL);
            }
            // recv returns 0 only once the client closes its end. With MSG_DONTWAIT an empty
            // socket returns at once, so the loop polls every 5 ms until the client closes or
            // stop_ is set, and it is skipped entirely when hangUp is set.
            while (!hangUp && !stop_ && ::recv(peer, buffer, sizeof(buffer), MSG_DONTWAIT) != 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ::close(peer);
        });
    }
    ~FakeBridge()
    {
        // stop_ ends the polling loop, and shutting down the listening socket lets a thread still
        // waiting in accept return before the join.
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    quint16 Port() const { return port_; }

private:
    int fd_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(BridgeClientTest, StalledBridgeTimesOut)
{
    {
        // Accepts but never greets: the use does not start, within its wait.
        FakeBridge silent({}, false);
        BridgeClient api(QHostAddress::LocalHost, silent.Port(), 300);
        QElapsedTimer clock;
        clock.start();
        // Init gets the same 300 ms, and failing within 2 s shows that the wait is bounded.
        EXPECT_FALSE(api.Init(300));
        EXPECT_LT(clock.elapsed(), 2000);
        api.Uninit();
    }
    {
        // Greets, then stalls: the call fails after its time-out and later calls fail at once.
        FakeBridge stalled({});
        BridgeClient api(QHostAddress::LocalHost, stalled.Port(), 300);
        ASSERT_TRUE(api.Init());
        QElapsedTimer clock;
        clock.start();
        DeviceVersion version;
        EXPECT_FALSE(api.GetVersion(version));
        EXPECT_EQ(api.LastError(), device_error::kTimeout);
        // At least 250 ms, a little under the 300 ms time-out to allow for timer slack.
        EXPECT_GE(clock.elapsed(), 250);
        EXPECT_LT(clock.elapsed(), 3000);
        // After a time-out the client treats the connection as gone, so the next call fails as not
        // connected instead of waiting again.
        EXPECT_FALSE(api.GetVersion(version));
        EXPECT_EQ(api.LastError(), device_error::kNotConnected);
    }
    {
        // Answers with a length of almost 2 GB: refused at once, nothing allocated.
        FakeBridge liar(QByteArray::fromHex("ffffff7f0100"));
        // The bytes sent after the greeting announce a reply longer than the client accepts. With
        // a 5 s time-out, failing under 2 s shows the client did not wait for the announced body.
        BridgeClient api(QHostAddress::LocalHost, liar.Port(), 5000);
        ASSERT_TRUE(api.Init());
        QElapsedTimer clock;
        clock.start();
        DeviceVersion version;
        EXPECT_FALSE(api.GetVersion(version));
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_EQ(api.LastError(), device_error::kInvalidParameter);
    }
    {
        // Greets, then hangs up: the call fails as a lost device, not as a time-out.
        FakeBridge gone({}, true, true);
        // A long time-out would make any waiting obvious. The call instead fails as not connected
        // because the fake closes right after the greeting.
        BridgeClient api(QHostAddress::LocalHost, gone.Port(), 10000);
        ASSERT_TRUE(api.Init());
        DeviceVersion version;
        EXPECT_FALSE(api.GetVersion(version));
        EXPECT_EQ(api.LastError(), device_error::kNotConnected);
    }
    {
        // Stalls, but the caller gives up: the call ends within a twentieth of a second or so.
        FakeBridge stalled({});
        BridgeClient api(QHostAddress::LocalHost, stalled.Port(), 10000);
        ASSERT_TRUE(api.Init());
        QElapsedTimer clock;
        clock.start();
        // The callback turns true after 200 ms, and the call must notice it while waiting, ending
        // as aborted long before its 10 s time-out.
        api.SetInterrupt([&clock] { return clock.elapsed() > 200; });
        DeviceVersion version;
        EXPECT_FALSE(api.GetVersion(version));
        EXPECT_EQ(api.LastError(), device_error::kOperationAborted);
        EXPECT_LT(clock.elapsed(), 1000);
    }
    {
        // Nobody listens.
        BridgeClient api(QHostAddress::LocalHost, 1, 300);
        QString platform;
        EXPECT_EQ(api.FirstDevicePlatform(platform), kHresultNoDevice);
    }
}

}  // namespace
