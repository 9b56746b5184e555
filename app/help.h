#pragma once
// Help pages: HTML files below Help/ in the program folder, one per context number, opened in the
// default browser.

#include <QString>
#include <QUrl>

// The maker's web site: the status-bar link and the skin download page.
inline const QString kMakerWebSite = QStringLiteral("https://www.tamro.example");

// Help/<context>.html, or Help/index.html when there is no page for that context.
QUrl HelpPageUrl(int context);
bool OpenHelp(int context);
