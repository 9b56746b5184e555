/*
 * Starts the program by parsing the arguments first. Any kind other than Window is handled without
 * a window: it prints help, the version or a usage error, or passes the request to the running
 * copy through SingleInstance. The Window kind builds the application, the app object and the main
 * frame, sets up remote control and the termination hook, shows the frame and runs the event loop.
 */
#include "app/command_line.h"
#include "app/orvanta_app.h"
#include "frame/main_frame.h"
#include "frame/remote_control.h"
#include "platform/library_info.h"
#include "platform/single_instance.h"
#include "platform/stall_watch.h"
#include "platform/startup_trace.h"
#include "platform/termination.h"
#include "view/pictures.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace {

// A scripted call: no window, only the request to the running copy.
int RunCommandLine(const CommandLine& line, int argc, char* argv[])
{
    // A QCoreApplication is enough here because this path never opens a window.
    QCoreApplication application(argc, argv);
    switch (line.kind) {
    case CommandLine::Kind::Help:
        std::fputs(CommandLineHelp().toLocal8Bit().constData(), stdout);
        return kExitOk;
    case CommandLine::Kind::Version:
        std::fputs(VersionText().toLocal8Bit().constData(), stdout);
        return kExitOk;
    case CommandLine::Kind::Usage:
        std::fprintf(stderr, "orvanta: %s\nTry \"orvanta --help\".\n", line.problem.toLocal8Bit().constData());
        return kExitUsage;
    default:
        break;
    }
    const SingleInstance instance(SingleInstance::ExecutableName(), PrivateChannelFolder());
    return RunRequest(instance, line.request, stdout, stderr);
}

}  // namespace

int main(int argc, char* argv[])
{
    startup_trace::Mark("main");
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const CommandLine line =
        ParseCommandLine(arguments, QDir::currentPath(), qEnvironmentVariable("ORVANTA_PASSWORD"));
    if (line.kind != CommandLine::Kind::Window) {
        return RunCommandLine(line, argc, argv);
    }
    QApplication application(argc, argv);
    startup_trace::Mark("application");
    // The watch is held until main returns, so it lasts as long as the event loop.
    const std::unique_ptr<StallWatch> stallWatch = StallWatch::FromEnvironment();
    QApplication::setApplicationDisplayName(QStringLiteral("Orvanta"));
    // The desktop entry's name: Wayland compositors and task bars match the window to it.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.tamro.Orvanta"));
    QApplication::setWindowIcon(ApplicationIcon());
    COrvantaApp app;
    // When InitInstance refuses, the program ends with 0 before any frame or remote control
    // exists.
    if (!app.InitInstance()) {
        return 0;
    }
    CMainFrame frame;
    startup_trace::Mark("frame");
    startup_trace::MarkFirstPaint(&frame);
    // Until the frame exists a second copy brings nothing forward and scripts get no answer.
    new RemoteControl(frame, app.Instance());
    TerminationWatcher termination;
    // A termination request closes the frame just as the user closing it would, which lets exec
    // return.
    QObject::connect(&termination, &TerminationWatcher::terminationRequested, &frame, &QWidget::close);
    frame.show();
    return QApplication::exec();
}
