#include "app/orvanta_app.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Orvanta"));
    COrvantaApp app;
    if (!app.InitInstance()) {
        return 0;
    }
    return QApplication::exec();
}
