/*
 * Shared setup for main-window tests. It loads texts and sets the PC address, builds a fresh
 * window on reset settings, and writes an example skin. It also starts the simulated device, with
 * or without its bridge, connects the window to it, and plays a foreign host that sends screen
 * data. Device helpers return nullptr after logging the device's lines and error output, and
 * destroying the returned object kills the device.
 */
#include "support/frame_session.h"

#include "app/language.h"
#include "app/settings.h"
#include "frame/device_link.h"
#include "frame/main_frame.h"
#include "link/device_state.h"
#include "link/remote_api.h"
#include "link/wire.h"

#include <QDebug>
#include <QDir>
#include <QImage>
#include <QTcpSocket>
#include <QTest>

namespace {

const QString kDevicePort = QStringLiteral(":1604");

std::unique_ptr<DevSimProcess> Started(std::unique_ptr<DevSimProcess> device, const QString& ready)
{
    // On failure the unique_ptr goes out of scope here, and its destructor kills the child.
    if (device->WaitFor(ready).isEmpty()) {
        qWarning() << device->Lines() << device->ErrorOutput();
        return nullptr;
    }
    return device;
}

}  // namespace

void PrepareFrameTests(const QHostAddress& pc)
{
    theLanguage.LoadLanguages();
    CDeviceLink::SetLocalAddress(pc);
}

std::unique_ptr<CMainFrame> ShowFreshFrame(const std::function<void()>& adjust)
{
    // Settings are reset before adjust runs, so the test's changes are in place when the window is
    // built.
    ResetSettings();
    if (adjust) {
        adjust();
    }
    // A connected flag left over from an earlier test would otherwise carry into the new window.
    DeviceState.connected = false;
    auto frame = std::make_unique<CMainFrame>();
    frame->show();
    return frame;
}

bool WriteExampleSkin(TempAppFolder& folder)
{
    // The image size matches DeviceWidth and DeviceHeight in the config written below.
    QImage skin(300, 440, QImage::Format_ARGB32);
    skin.fill(QColor(60, 60, 70));
    if (!QDir().mkpath(folder.File(QStringLiteral("DevSkin/Example"))) ||
        !skin.save(folder.File(QStringLiteral("DevSkin/Example/Skin.png")))) {
        return false;
    }
    // The config file is written as UTF-16 text with CRLF line ends.
    folder.Write(QStringLiteral("DevSkin/Example/config.ini"),
                 Utf16(QStringLiteral("[Setting]\r\nScreen=20,60,260,380\r\nDeviceWidth=300\r\nDeviceHeight=440\r\n")));
    return true;
}

void UseExampleSkin()
{
    AppSettings.HideSkin = false;
    AppSettings.Device = QStringLiteral("Example");
}

void CloseFrame(std::unique_ptr<CMainFrame>& frame)
{
    // The window is destroyed first; clearing the flag afterwards undoes anything its link set
    // while shutting down.
    frame.reset();
    DeviceState.connected = false;
}

std::unique_ptr<DevSimProcess> StartDevice(const QHostAddress& address, const QString& password,
                                           const QStringList& options)
{
    return Started(std::make_unique<DevSimProcess>(
                       QStringList{QStringLiteral("--listen"), address.toString() + kDevicePort} + options, password),
                   QStringLiteral("listening"));
}

std::unique_ptr<DevSimProcess> StartBridgedDevice(const QHostAddress& address, const QString& password,
                                                  const QString& deviceRoot)
{
    const QString bridge = address.toString() + QStringLiteral(":1605");
    // This is set in this process before the child starts, so the child, whose environment copies
    // the system environment, sees the bridge address too.
    qputenv(kBridgeVariable, bridge.toUtf8());
    return Started(std::make_unique<DevSimProcess>(
                       QStringList{QStringLiteral("--listen"), address.toString() + kDevicePort,
                                   QStringLiteral("--bridge"), bridge, QStringLiteral("--device-root"), deviceRoot},
                       password),
                   QStringLiteral("bridge-listening"));
}

bool ConnectFrame(CMainFrame& frame, DevSimProcess& device, const QHostAddress& address, const QString& password,
                  const std::function<bool()>& up)
{
    // The wait starts only if TcpConnect succeeds; `up` is checked only once the connected flag is
    // set, and both must hold within 5 s.
    if (frame.TcpConnect(address.toString(), password) &&
        QTest::qWaitFor([&up] { return DeviceState.connected.load() && (!up || up()); }, 5000)) {
        return true;
    }
    qWarning() << device.Lines() << device.ErrorOutput();
    return false;
}

std::unique_ptr<DevSimProcess> ConnectToDevice(CMainFrame& frame, const QHostAddress& address,
                                               const QString& password, const QStringList& options,
                                               const std::function<bool()>& up)
{
    auto device = StartDevice(address, password, options);
    if (!device || !ConnectFrame(frame, *device, address, password, up) ||
        device->WaitFor(QStringLiteral("request %1").arg(wire::request::TransSetting)).isEmpty()) {
        return nullptr;
    }
    return device;
}

bool IntruderTurnedAway(const QHostAddress& from, const QHostAddress& pc)
{
    QTcpSocket intruder;
    // Binding to `from` with port 0 makes the connection come from another loopback address, on
    // any free port.
    intruder.bind(from, 0);
    intruder.connectToHost(pc, wire::kDataPort);
    if (!intruder.waitForConnected(3000)) {
        return false;
    }
    wire::DeviceInfo info{};
    info.width = 320;
    info.height = 240;
    wire::ScreenFrameHeader header{};
    // jpegSize matches the four bytes appended after the header.
    header.jpegSize = 4;
    header.width = 320;
    header.height = 240;
    intruder.write(wire::ToBytes(info) + wire::ToBytes(wire::reply::ScreenFrame) + wire::ToBytes(header) +
                   QByteArray("\xff\xd8\xff\xd9", 4));
    // True only if the PC drops the connection within 3 s; a failed connect above also gives
    // false.
    return QTest::qWaitFor([&intruder] { return intruder.state() == QAbstractSocket::UnconnectedState; },
                           3000);
}
