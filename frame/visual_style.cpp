/*
 * Builds and applies the application looks: VisualStyleOf maps a look number to a name, a QPalette
 * made by PaletteFrom and RibbonColours made by Ribbon, and some looks then swap the warm hover
 * and pressed colours for flat ones. ApplyVisualStyle switches the application to Fusion and
 * installs only the palette; the ribbon colours are left for callers of VisualStyleOf. The look
 * number is read and written through default-constructed QSettings under one key, and a stored
 * value out of range is read back as the default. Blend does the colour mixing both builders use
 * for disabled text.
 */
#include "frame/visual_style.h"

#include <QApplication>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>

namespace {

// The one settings key both StoredApplicationLook and StoreApplicationLook address, so they read
// and write the same value.
const QString kLookKey = QStringLiteral("ApplicationLook");

// QPalette(window) derives the roles not set here from that colour. The setColor calls without a
// group set every colour group; the three at the end then override the Disabled group only.
QPalette PaletteFrom(const QColor& window, const QColor& base, const QColor& text, const QColor& highlight)
{
    QPalette p(window);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window.lighter(104));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Highlight, highlight);
    // Light highlights keep the normal text colour and dark ones get white: Flat's (182, 200, 236)
    // has lightness (236 + 182) / 2 = 209, above 150, so text; Classic's (10, 36, 106) has 58, so
    // white.
    p.setColor(QPalette::HighlightedText, highlight.lightness() > 150 ? text : QColor(Qt::white));
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 236));
    p.setColor(QPalette::ToolTipText, QColor(30, 30, 30));
    p.setColor(QPalette::Link, highlight.darker(140));
    // Half way to the background: lighter() leaves black text black.
    const QColor disabled = Blend(text, window, 0.55);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    return p;
}

// The Office-like looks share one layout of colours: a tinted tab row, a light body, panels
// with a darker caption band and warm highlights.
RibbonColours Ribbon(QColor tabTop, QColor tabBottom, QColor tabText, QColor bodyTop, QColor bodyBottom,
                     QColor border, QColor caption, QColor captionText, QColor status, QColor appButton)
{
    // Hover, pressed and button text are fixed here for every look; VisualStyleOf overwrites hover
    // and pressed afterwards for the looks that want flat ones.
    RibbonColours c;
    c.tabRowTop = tabTop;
    c.tabRowBottom = tabBottom;
    c.tabText = tabText;
    // When the caption text is light (lightness above 128) the active tab gets near-black text
    // instead. Black's caption text (240, 240, 240) has lightness 240, so its active tab is drawn
    // in (30, 30, 30).
    c.activeTabText = captionText.lightness() > 128 ? QColor(30, 30, 30) : captionText;
    c.bodyTop = bodyTop;
    c.bodyBottom = bodyBottom;
    c.border = border;
    c.panelTop = bodyTop.lighter(103);
    c.panelBottom = bodyBottom;
    c.panelBorder = border;
    c.captionTop = caption.lighter(108);
    c.captionBottom = caption;
    c.captionText = captionText;
    c.hoverTop = QColor(255, 244, 204);
    c.hoverBottom = QColor(255, 214, 120);
    c.hoverBorder = QColor(219, 174, 80);
    c.pressedTop = QColor(252, 196, 120);
    c.pressedBottom = QColor(248, 160, 70);
    c.buttonText = QColor(30, 30, 30);
    // Disabled text sits 55% of the way from buttonText toward the middle of the body gradient.
    c.disabledText = Blend(c.buttonText, Blend(bodyTop, bodyBottom, 0.5), 0.55);
    c.statusTop = status.lighter(110);
    c.statusBottom = status;
    // Below a status lightness of 110 the status text and link go light. Black's status (48, 48,
    // 50) has lightness 49, giving (235, 235, 235) text and a light blue link; every other look
    // passes a light status colour and gets dark ones.
    c.statusText = status.lightness() < 110 ? QColor(235, 235, 235) : QColor(30, 30, 30);
    c.link = status.lightness() < 110 ? QColor(150, 200, 255) : QColor(20, 70, 160);
    c.appButton = appButton;
    return c;
}

}  // namespace

// Each of red, green and blue is mixed linearly and rounded to nearest by adding 0.5 before
// truncation; alpha is not carried, so the result is opaque. Example: Blend(black, (240, 240,
// 240), 0.55) gives 240 × 0.55 + 0.5 = 132.5, truncated to 132 per channel.
QColor Blend(const QColor& from, const QColor& to, double amount)
{
    const auto mix = [amount](int a, int b) { return static_cast<int>(a + (b - a) * amount + 0.5); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

// Any look number no case matches, including one out of range, gets the Black look. Workspace,
// Blue, Silver, Aqua and Black keep Ribbon's warm hover and pressed colours; Classic, Flat, Native
// and Studio replace them with single colours (top equal to bottom).
VisualStyle VisualStyleOf(int look)
{
    VisualStyle s;
    switch (look) {
    case kLookClassic:
        s.name = QStringLiteral("Classic");
        s.palette = PaletteFrom(QColor(212, 208, 200), Qt::white, Qt::black, QColor(10, 36, 106));
        s.ribbon = Ribbon(QColor(212, 208, 200), QColor(200, 196, 188), Qt::black, QColor(222, 219, 212),
                          QColor(206, 202, 194), QColor(128, 128, 128), QColor(190, 186, 178), Qt::black,
                          QColor(212, 208, 200), QColor(10, 36, 106));
        s.ribbon.hoverTop = s.ribbon.hoverBottom = QColor(232, 230, 224);
        s.ribbon.hoverBorder = QColor(90, 90, 90);
        s.ribbon.pressedTop = s.ribbon.pressedBottom = QColor(190, 186, 178);
        break;
    case kLookFlat:
        s.name = QStringLiteral("Flat");
        s.palette = PaletteFrom(QColor(246, 246, 246), Qt::white, QColor(20, 20, 20), QColor(182, 200, 236));
        s.ribbon =
            Ribbon(QColor(236, 236, 238), QColor(228, 228, 232), QColor(40, 40, 40), QColor(252, 252, 252),
                   QColor(242, 242, 244), QColor(182, 189, 210), QColor(226, 228, 236), QColor(60, 60, 80),
                   QColor(236, 236, 238), QColor(92, 112, 160));
        s.ribbon.hoverTop = s.ribbon.hoverBottom = QColor(193, 210, 238);
        s.ribbon.hoverBorder = QColor(49, 106, 197);
        s.ribbon.pressedTop = s.ribbon.pressedBottom = QColor(152, 181, 226);
        break;
    case kLookNative:
        s.name = QStringLiteral("System");
        s.palette = PaletteFrom(QColor(240, 240, 240), Qt::white, QColor(0, 0, 0), QColor(0, 120, 215));
        s.ribbon =
            Ribbon(QColor(240, 240, 240), QColor(240, 240, 240), QColor(30, 30, 30), QColor(252, 252, 252),
                   QColor(245, 246, 247), QColor(218, 219, 220), QColor(238, 238, 240), QColor(90, 90, 90),
                   QColor(240, 240, 240), QColor(0, 102, 190));
        s.ribbon.hoverTop = s.ribbon.hoverBottom = QColor(229, 243, 255);
        s.ribbon.hoverBorder = QColor(204, 232, 255);
        s.ribbon.pressedTop = s.ribbon.pressedBottom = QColor(204, 232, 255);
        break;
    case kLookWorkspace:
        s.name = QStringLiteral("Workspace");
        s.palette = PaletteFrom(QColor(227, 239, 255), Qt::white, QColor(0, 21, 110), QColor(255, 210, 142));
        // Only Workspace sets the Dark role, overriding the one the QPalette constructor derived.
        s.palette.setColor(QPalette::Dark, QColor(144, 153, 174));
        s.ribbon =
            Ribbon(QColor(158, 190, 245), QColor(129, 169, 226), QColor(0, 21, 110), QColor(227, 239, 255),
                   QColor(196, 218, 250), QColor(59, 97, 156), QColor(158, 190, 245), QColor(0, 21, 110),
                   QColor(158, 190, 245), QColor(42, 84, 168));
        break;
    case kLookStudio:
        s.name = QStringLiteral("Studio");
        s.palette = PaletteFrom(QColor(236, 233, 216), Qt::white, QColor(20, 20, 20), QColor(193, 210, 238));
        s.ribbon =
            Ribbon(QColor(229, 226, 208), QColor(219, 216, 197), QColor(40, 40, 40), QColor(249, 248, 243),
                   QColor(236, 233, 216), QColor(172, 168, 153), QColor(222, 219, 203), QColor(50, 50, 50),
                   QColor(229, 226, 208), QColor(70, 96, 150));
        s.ribbon.hoverTop = s.ribbon.hoverBottom = QColor(193, 210, 238);
        s.ribbon.hoverBorder = QColor(49, 106, 197);
        s.ribbon.pressedTop = s.ribbon.pressedBottom = QColor(152, 181, 226);
        break;
    case kLookBlue:
        s.name = QStringLiteral("Blue");
        s.palette = PaletteFrom(QColor(214, 228, 245), Qt::white, QColor(21, 66, 139), QColor(255, 214, 120));
        s.ribbon =
            Ribbon(QColor(191, 219, 255), QColor(170, 200, 240), QColor(21, 66, 139), QColor(223, 235, 250),
                   QColor(196, 217, 242), QColor(141, 178, 227), QColor(194, 217, 240), QColor(21, 66, 139),
                   QColor(172, 202, 240), QColor(60, 110, 190));
        break;
    case kLookSilver:
        s.name = QStringLiteral("Silver");
        s.palette = PaletteFrom(QColor(233, 235, 238), Qt::white, QColor(40, 46, 56), QColor(255, 214, 120));
        s.ribbon =
            Ribbon(QColor(222, 226, 234), QColor(205, 210, 219), QColor(60, 66, 76), QColor(246, 247, 249),
                   QColor(221, 224, 230), QColor(166, 171, 181), QColor(200, 204, 212), QColor(70, 76, 86),
                   QColor(205, 210, 219), QColor(110, 118, 132));
        break;
    case kLookAqua:
        s.name = QStringLiteral("Aqua");
        s.palette = PaletteFrom(QColor(222, 238, 244), Qt::white, QColor(24, 64, 84), QColor(255, 214, 120));
        s.ribbon =
            Ribbon(QColor(196, 228, 240), QColor(168, 212, 230), QColor(24, 64, 84), QColor(232, 245, 250),
                   QColor(200, 230, 242), QColor(120, 180, 205), QColor(176, 216, 232), QColor(24, 64, 84),
                   QColor(168, 212, 230), QColor(30, 140, 180));
        break;
    default:  // the black look
        s.name = QStringLiteral("Black");
        s.palette = PaletteFrom(QColor(226, 226, 226), Qt::white, QColor(20, 20, 20), QColor(255, 214, 120));
        s.ribbon = Ribbon(QColor(72, 72, 74), QColor(40, 40, 42), QColor(235, 235, 235),
                          QColor(240, 240, 240), QColor(206, 206, 208), QColor(110, 110, 112),
                          QColor(96, 96, 98), QColor(240, 240, 240), QColor(48, 48, 50), QColor(30, 30, 32));
        break;
    }
    return s;
}

void ApplyVisualStyle(int look)
{
    // Fusion is created only when the current style is not already Fusion (compared
    // case-insensitively), so repeated calls just swap the palette.
    if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    QApplication::setPalette(VisualStyleOf(look).palette);
}

int StoredApplicationLook()
{
    // With nothing stored this reads kDefaultLook; a stored number outside kFirstLook to kLastLook
    // falls back to kDefaultLook as well.
    const int look = QSettings().value(kLookKey, kDefaultLook).toInt();
    return look >= kFirstLook && look <= kLastLook ? look : kDefaultLook;
}

void StoreApplicationLook(int look)
{
    // Stored unchecked; StoredApplicationLook does the range check on reading.
    QSettings().setValue(kLookKey, look);
}
