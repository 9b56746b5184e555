#pragma once
// Help pages: HTML files below Help/ in the program folder, one per context number (shown by the
// help window, app/help_window.h).

#include <QString>
#include <QUrl>

// The maker's web site: the status-bar link and the skin download page.
// The page on using the program: the main window and the windows without a page of their own.
inline constexpr int kMainHelpContext = 1001;

inline const QString kMakerWebSite = QStringLiteral("https://www.tamro.example");

// The page in the current language, Help/<language>/<context>.html; the English page
// Help/<context>.html when that language has none; Help/index.html when there is no page at all.
QUrl HelpPageUrl(int context);
