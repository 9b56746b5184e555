/*
 * Saves pictures of a widget or of the screen as PNG files, but only when the screenshots
 * environment variable names a folder that exists or can be made. Otherwise both calls do nothing.
 */
#include "support/screenshot.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace {

QString ShotPath(const QString& name)
{
    const QString folder = qEnvironmentVariable("ORVANTA_SCREENSHOTS");
    // An unset variable or a folder that cannot be made gives an empty path.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return {};
    }
    return folder + QLatin1Char('/') + name + QStringLiteral(".png");
}

}  // namespace

void SaveScreenshot(QWidget* widget, const QString& name)
{
    const QString path = ShotPath(name);
    if (!path.isEmpty() && widget != nullptr) {
        widget->grab().save(path);
    }
}

void SaveScreenScreenshot(const QString& name)
{
    const QString path = ShotPath(name);
    if (!path.isEmpty()) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            // Window id 0 grabs the whole screen.
            screen->grabWindow(0).save(path);
        }
    }
}
