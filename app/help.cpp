#include "app/help.h"

#include "app/profile.h"

#include <QDesktopServices>
#include <QFileInfo>

QUrl HelpPageUrl(int context)
{
    const QString page = AppFolder() + QStringLiteral("Help/%1.html").arg(context);
    return QUrl::fromLocalFile(QFileInfo::exists(page) ? page
                                                       : AppFolder() + QStringLiteral("Help/index.html"));
}

bool OpenHelp(int context)
{
    return QDesktopServices::openUrl(HelpPageUrl(context));
}
