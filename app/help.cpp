#include "app/help.h"

#include "app/language.h"
#include "app/profile.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QShortcut>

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

bool OpenHelp(int context)
{
    return QDesktopServices::openUrl(HelpPageUrl(context));
}

void BindHelpKey(QObject* window, int context)
{
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), window);
    QObject::connect(help, &QShortcut::activated, window, [context] { OpenHelp(context); });
}
