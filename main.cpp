#include "app/orvanta_app.h"
#include "frame/main_frame.h"
#include "platform/single_instance.h"
#include "platform/stall_watch.h"
#include "platform/startup_trace.h"
#include "platform/termination.h"
#include "view/pictures.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    startup_trace::Mark("main");
    QApplication application(argc, argv);
    startup_trace::Mark("application");
    const std::unique_ptr<StallWatch> stallWatch = StallWatch::FromEnvironment();
    QApplication::setApplicationDisplayName(QStringLiteral("Orvanta"));
    // The desktop entry's name: Wayland compositors and task bars match the window to it.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.tamro.Orvanta"));
    QApplication::setWindowIcon(ApplicationIcon());
    COrvantaApp app;
    if (!app.InitInstance()) {
        return 0;
    }
    CMainFrame frame;
    startup_trace::Mark("frame");
    startup_trace::MarkFirstPaint(&frame);
    // Until the frame exists a second copy brings nothing forward.
    QObject::connect(&app.Instance(), &SingleInstance::commandReceived, &frame,
                     [&frame](const QByteArray& command) {
                         if (command == SingleInstance::kActivate) {
                             frame.BringToFront();
                         }
                     });
    TerminationWatcher termination;
    QObject::connect(&termination, &TerminationWatcher::terminationRequested, &frame, &QWidget::close);
    frame.show();
    return QApplication::exec();
}
