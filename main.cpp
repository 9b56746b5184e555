#include "app/orvanta_app.h"
#include "platform/stall_watch.h"
#include "platform/startup_trace.h"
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
    return QApplication::exec();
}
