// The longest stall of the UI thread during each user command that moves a lot of data, with the
// main window connected to the simulated device over loopback (offscreen). The stall watch
// (ORVANTA_STALL_MS in the program) reports every stretch above the threshold in which the UI
// thread delivered no event; a command's figure is the longest of them from the moment it is
// given until its result is there, with what the UI thread was doing. A figure, not a test: it
// moves with the machine's load, so run it under `nice` on a quiet machine or compare ratios.
//
//   stall_bench [THRESHOLD_MS]      (default 10)

#include "app/language.h"
#include "app/settings.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "frame/ribbon.h"
#include "link/wire.h"
#include "platform/message_box.h"
#include "platform/stall_watch.h"
#include "support/frame_session.h"
#include "support/while_running.h"
#include "tools/dlg_contacts.h"
#include "tools/dlg_send_sms.h"
#include "view/orvanta_view.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>

namespace {

const QString kPassword = QStringLiteral("bench");

// VmRSS of this process in MiB.
double ResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
        }
    }
    return 0;
}

struct Command {
    const char* name;
    std::function<void()> prepare;  // outside the measurement
    std::function<void()> give;     // run from the event loop, as a user's command would be
    std::function<bool()> done;
};

struct Outcome {
    Stall longest;
    double ms = 0;  // from the command to its result
    bool finished = false;
};

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // A large offscreen screen, so that the window fits at 300 %.
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" ORVANTA_SOURCE_DIR "/tests/gui/offscreen_screen.json");
    }
    QApplication app(argc, argv);
    const int threshold = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;

    TempAppFolder folder(true);
    UseTestCameraBlock();
    const QHostAddress pc = TestLoopbackAddress(1);
    const QHostAddress deviceAddress = TestLoopbackAddress(2);
    PrepareFrameTests(pc);
    std::unique_ptr<CMainFrame> frame = ShowFreshFrame([&folder] {
        AppSettings.Device = QStringLiteral("Pocket PC VGA");
        AppSettings.HideSkin = false;
        AppSettings.SnapDir = folder.File(QStringLiteral("Shots"));
        AppSettings.SyncClipTextPC2PPC = true;
        AppSettings.ShowTip = false;
    });
    QDir().mkpath(folder.File(QStringLiteral("Shots")));
    if (!QTest::qWaitForWindowExposed(frame.get(), 10000)) {
        std::fputs("stall_bench: the window is not shown\n", stderr);
        return 1;
    }
    std::unique_ptr<DevSimProcess> device = ConnectToDevice(
        *frame, deviceAddress, kPassword, {QStringLiteral("--width"), QStringLiteral("480"), QStringLiteral("--height"),
                                           QStringLiteral("800"), QStringLiteral("--task-churn-ms"), QStringLiteral("0")});
    if (!device) {
        std::fputs("stall_bench: no connection with the simulated device\n", stderr);
        return 1;
    }
    // The memory of the connected program, once the first frames have arrived.
    QTest::qWait(1000);
    const double rssConnected = ResidentMegabytes();
    MessageRecorder boxes;
    CommandTable& commands = frame->Commands();

    const QString clipboardRequest = QStringLiteral("request %1 ").arg(wire::request::SetClipboardText);
    QMimeData* clipboardText = nullptr;
    bool pickerClosed = false;
    const RibbonBar* ribbonBefore = nullptr;
    const QString otherLanguage =
        theLanguage.DisplayNames().contains(QStringLiteral("Deutsch")) ? QStringLiteral("Deutsch") : QString();

    const std::vector<Command> table = {
        {"file snapshot, PNG at 300 % with the skin",
         [&] {
             frame->View()->SetZoom(3.0f);
             AppSettings.CheckSkin = true;
             AppSettings.CheckDrawobject = true;
             AppSettings.SnapImageType = 4;
             boxes.Clear();
         },
         [&] { commands.Execute(cmd::kCaptureFile); }, [&] { return !boxes.Requests().empty(); }},
        {"clipboard text of 20 MiB to the device",
         [&] {
             clipboardText = new QMimeData;
             clipboardText->setText(QString(20 << 20, QChar(u'x')));
         },
         [&] { QApplication::clipboard()->setMimeData(clipboardText); },
         [&] { return !device->WaitFor(clipboardRequest, 10).isEmpty(); }},
        {"contact picker with 10 000 contacts",
         [&] {
             device->Control(QStringLiteral("contacts 10000"));
             device->WaitFor(QStringLiteral("ok contacts"));
             commands.Execute(cmd::kSms);
             pickerClosed = false;
             WhileRunning([&pickerClosed] {
                 auto* picker = qobject_cast<CDlgContacts*>(QApplication::activeModalWidget());
                 if (!picker || picker->Waiting()) {
                     return false;
                 }
                 picker->reject();
                 pickerClosed = true;
                 return true;
             });
         },
         [&] { frame->SmsComposer()->ToButton()->click(); }, [&] { return pickerClosed; }},
        {"language switch",
         [&] {
             frame->SmsComposer()->hide();
             ribbonBefore = frame->Ribbon();
         },
         [&] {
             theLanguage.SetLanguage(otherLanguage);
             QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
         },
         [&] { return frame->Ribbon() != ribbonBefore; }},
    };

    std::mutex mutex;
    std::vector<Stall> stalls;
    StallWatch watch(std::chrono::milliseconds(threshold), [&](const Stall& stall) {
        std::lock_guard lock(mutex);
        stalls.push_back(stall);
    });
    std::vector<Outcome> outcomes;
    for (const Command& command : table) {
        command.prepare();
        QTest::qWait(300);
        {
            std::lock_guard lock(mutex);
            stalls.clear();
        }
        const auto start = std::chrono::steady_clock::now();
        QTimer::singleShot(0, command.give);
        Outcome outcome;
        outcome.finished = QTest::qWaitFor(command.done, 60000);
        outcome.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The watchdog reports a stall once the UI thread moves on; let it.
        QTest::qWait(4 * threshold + 50);
        std::lock_guard lock(mutex);
        for (const Stall& stall : stalls) {
            if (stall.milliseconds > outcome.longest.milliseconds) {
                outcome.longest = stall;
            }
        }
        outcomes.push_back(outcome);
    }

    std::printf("stall_bench: stalls over %d ms of the UI thread, per command (offscreen, simulated device "
                "480x800)\nresident memory once connected, before the commands: %.1f MiB\n\n",
                threshold, rssConnected);
    std::printf("| command | longest stall | in | command to result |\n|---|---|---|---|\n");
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Outcome& o = outcomes[i];
        std::printf("| %s | %s | %s | %s |\n", table[i].name,
                    o.longest.milliseconds > 0 ? qPrintable(QStringLiteral("%1 ms").arg(o.longest.milliseconds, 0, 'f', 0))
                                               : qPrintable(QStringLiteral("< %1 ms").arg(threshold)),
                    o.longest.cause.isEmpty() ? "" : qPrintable(o.longest.cause),
                    o.finished ? qPrintable(QStringLiteral("%1 ms").arg(o.ms, 0, 'f', 0)) : "did not finish");
    }
    CloseFrame(frame);
    return 0;
}
