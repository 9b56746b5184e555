/*
 * Reads a skin's description from its config.ini, turns it for a landscape view, and judges
 * whether it can be shown. LoadSkinInfo fills the screen area and handset size of a
 * SettingsRecord. TurnSkinInfo rotates that area inside the handset and swaps the handset's sides.
 * SkinFits checks the resulting record against a picture size.
 */
#include "app/skin_info.h"

#include "app/profile.h"

#include <QFileInfo>

#include <cstdlib>

namespace {

const QString kSection = QStringLiteral("Setting");

int32_t ToInt(const QString& text)
{
    // atoi reads only leading digits, so "80abc" gives 80 and text with no leading digits gives 0.
    return static_cast<int32_t>(std::atoi(text.toLatin1().constData()));
}

}  // namespace

bool LoadSkinInfo(const QString& name, SettingsRecord& into)
{
    const QString file = AppFolder() + QStringLiteral("DevSkin/") + name + QStringLiteral("/config.ini");
    if (!QFileInfo::exists(file)) {
        return false;
    }
    QString screen = ProfileReadString(file, kSection, QStringLiteral("Screen"), kProfileFail);
    if (screen != kProfileFail) {
        // "40,80,520,880" gives left 40, top 80 and right 520, and the remaining "880" becomes the
        // bottom.
        int32_t* edges[3] = {&into.Screen.left, &into.Screen.top, &into.Screen.right};
        for (int32_t* edge : edges) {
            // An edge without its comma reads as 0 and leaves the text for the next edge.
            const qsizetype comma = screen.indexOf(QLatin1Char(','));
            *edge = comma >= 0 ? ToInt(screen.left(comma)) : 0;
            if (comma >= 0) {
                screen = screen.mid(comma + 1);
            }
        }
        into.Screen.bottom = ToInt(screen);
    }
    const QString width = ProfileReadString(file, kSection, QStringLiteral("DeviceWidth"), kProfileFail);
    if (width != kProfileFail) {
        into.DeviceWidth = ToInt(width);
    }
    const QString height = ProfileReadString(file, kSection, QStringLiteral("DeviceHeight"), kProfileFail);
    if (height != kProfileFail) {
        into.DeviceHeight = ToInt(height);
    }
    return true;
}

void TurnSkinInfo(int turn, SettingsRecord& record)
{
    const int32_t w = record.DeviceWidth;
    const int32_t h = record.DeviceHeight;
    const ScreenArea a = record.Screen;
    if (turn == 1) {
        // Handset 560 × 960 with screen 40,80,520,880 becomes screen 80,40,880,520 in a 960 × 560
        // handset.
        record.Screen = {h - a.bottom, a.left, h - a.top, a.right};
    } else if (turn == 2) {
        record.Screen = {a.top, w - a.right, a.bottom, w - a.left};
    } else {
        return;
    }
    // Reached only after a turn of 1 or 2, so any other value leaves the record untouched.
    record.DeviceWidth = h;
    record.DeviceHeight = w;
}

bool SkinFits(const SettingsRecord& described, QSize picture)
{
    const auto within = [](int32_t side) { return side > 0 && side <= kLargestSkinSide; };
    // An invalid size means there is no picture header, so only the description is judged.
    if (picture.isValid() && (!within(picture.width()) || !within(picture.height()))) {
        return false;
    }
    const ScreenArea& a = described.Screen;
    // The strict comparisons reject a screen area of zero width or height.
    return within(described.DeviceWidth) && within(described.DeviceHeight) && a.left >= 0 && a.top >= 0 &&
           a.left < a.right && a.top < a.bottom && a.right <= described.DeviceWidth &&
           a.bottom <= described.DeviceHeight;
}
