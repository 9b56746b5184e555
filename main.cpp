#include "app/orvanta_app.h"
#include "view/pictures.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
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
