// The reference of startup_bench: what any Qt Widgets program does before its main window is on
// the screen (QApplication, QMainWindow, show), marked the same way as Orvanta's start-up.

#include "platform/startup_trace.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(640, 1040);
    startup_trace::MarkFirstPaint(&window);
    window.show();
    return QApplication::exec();
}
