#pragma once
// Pictures of windows for checking by eye: written only when ORVANTA_SCREENSHOTS names a folder
// (run the GUI tests under Xvfb with QT_QPA_PLATFORM=xcb to see them as a user would).

#include <QString>

class QWidget;

// The widget as drawn, as <folder>/<name>.png.
void SaveScreenshot(QWidget* widget, const QString& name);
// The whole primary screen, with every window on it.
void SaveScreenScreenshot(const QString& name);
