/*
 * Picks the first file that exists: the page in the current language, then the English page, then
 * the current language's index, and finally Help/index.html, returned whether or not it exists.
 */
#include "app/help.h"

#include "app/language.h"
#include "app/profile.h"

#include <QFileInfo>

QUrl HelpPageUrl(int context)
{
    const QString help = AppFolder() + QStringLiteral("Help/");
    const QString page = QStringLiteral("%1.html").arg(context);
    const QString candidates[] = {help + theLanguage.CurrentName() + QLatin1Char('/') + page, help + page,
                                  help + theLanguage.CurrentName() + QStringLiteral("/index.html")};
    for (const QString& candidate : candidates) {
        if (QFileInfo::exists(candidate)) {
            return QUrl::fromLocalFile(candidate);
        }
    }
    return QUrl::fromLocalFile(help + QStringLiteral("index.html"));
}
