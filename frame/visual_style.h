#pragma once
// The application looks: one Qt style (Fusion) with a palette and ribbon colours per look. The
// chosen look is kept per user as "ApplicationLook" (organisation "Tamro", application "Orvanta").

#include "view/view_background.h"

#include <QColor>
#include <QPalette>
#include <QString>

struct RibbonColours {
    QColor tabRowTop, tabRowBottom, tabText, activeTabText;
    QColor bodyTop, bodyBottom, border;
    QColor panelTop, panelBottom, panelBorder, captionTop, captionBottom, captionText;
    QColor hoverTop, hoverBottom, hoverBorder, pressedTop, pressedBottom;
    QColor buttonText;
    QColor disabledText;  // clearly apart from both buttonText and the body
    QColor statusTop, statusBottom, statusText, link;
    QColor appButton;
};

struct VisualStyle {
    QString name;  // as the style menu shows it
    QPalette palette;
    RibbonColours ribbon;
};

// The colour `amount` (0 to 1) of the way from `from` to `to`.
QColor Blend(const QColor& from, const QColor& to, double amount);

VisualStyle VisualStyleOf(int look);
// Makes Fusion the style once and applies the look's palette to the whole application.
void ApplyVisualStyle(int look);
int StoredApplicationLook();
void StoreApplicationLook(int look);
