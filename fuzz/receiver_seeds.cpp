// Writes seed inputs for fuzz_receiver into the folder given as the argument: a session with real
// screen frames in both orientations, replies of every kind and a few broken streams.

#include "sim/agent_messages.h"
#include "sim/device_screen.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

// The header's y counts from the screen's bottom edge. QRect(200, 0, 40, 20) on a 320-high screen
// has bottom() 19, so y = 320 - 1 - 19 = 300; a full-screen area gives y = 0. The width and height
// are narrowed to int16_t.
QByteArray Frame(DeviceScreen& screen, const QRect& area, int orientation)
{
    const auto jpeg = screen.Encode(area, 85);
    wire::ScreenFrameHeader header{};
    header.x = static_cast<uint32_t>(area.left());
    header.y = static_cast<uint32_t>(screen.Height() - 1 - area.bottom());
    header.orientation = orientation;
    header.width = static_cast<int16_t>(screen.Width());
    header.height = static_cast<int16_t>(screen.Height());
    return agent::ScreenFrameMessage(header, jpeg);
}

}  // namespace

int main(int argc, char* argv[])
{
    // Set before QGuiApplication is built, so the offscreen platform is picked and rendering needs
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_receiver_seeds FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    // The prefix gives rotation 0 % 3 = 0 and a piece size of 0x3f + 1 = 64 bytes per Feed in
    // fuzz_receiver.
    auto write = [&](const char* name, const QByteArray& stream) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        // The first two bytes choose the rotation and the piece size.
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray("\x00\x3f", 2) + stream);
    };

    DeviceScreen screen(240, 320);
    ScreenContent content;
    // A fixed time makes the rendered screen, and so the frames, the same on every run.
    content.now = QDateTime(QDate(2026, 5, 4), QTime(10, 20, 30));
    screen.Render(content);
    // Two frames in orientation 0, the whole screen and a 40 × 20 area at the top right; then the
    // screen is turned and rendered again for a landscape frame.
    QByteArray frames = Frame(screen, QRect(0, 0, 240, 320), 0) + Frame(screen, QRect(200, 0, 40, 20), 0);
    screen.SetOrientation(1);
    screen.Render(content);
    frames += Frame(screen, QRect(0, 0, 320, 240), 1);
    write("frames", frames);

    wire::SystemInfoReply info{};
    std::vector<wire::ContactRecord> contacts(3);
    std::vector<wire::TaskRecord> tasks(2);
    tasks[1].processId = 9;
    const uint32_t time[2] = {1, 2};
    // All replies go into one stream, so one seed walks the receiver through each kind in a row.
    write("replies", agent::SmsSendResultMessage(1) + agent::ContactsMessage(contacts) +
                         agent::ContactsStatusMessage(3) + agent::SystemInfoMessage(info) +
                         agent::TaskListMessage(tasks) + agent::TaskResultMessage(3, 9) +
                         agent::TaskListFailedMessage(5) + agent::TaskResultMessage(6, 0) +
                         agent::SmsArrivedMessage(0, time, QStringLiteral("+41"), QStringLiteral("hello")) +
                         agent::BareMessage(10) + agent::BareMessage(9));
    write("unknown", agent::BareMessage(10) + agent::BareMessage(11));
    return 0;
}
