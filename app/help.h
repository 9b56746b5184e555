#pragma once
// Help pages: HTML files below Help/ in the program folder, one per context number, opened in the
// default browser.

#include <QUrl>

// Help/<context>.html, or Help/index.html when there is no page for that context.
QUrl HelpPageUrl(int context);
bool OpenHelp(int context);
