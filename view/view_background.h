#pragma once
// The view's background behind the skin, one design per application look.

#include <QColor>
#include <QPainter>
#include <QSize>

// The application looks (visual styles), also their command ids.
enum ApplicationLookId {
    kLookClassic = 210,
    kLookFlat = 211,
    kLookNative = 212,
    kLookWorkspace = 213,
    kLookStudio = 214,
    kLookBlue = 215,
    kLookBlack = 216,
    kLookSilver = 217,
    kLookAqua = 218,
};
inline constexpr int kFirstLook = kLookClassic;
inline constexpr int kLastLook = kLookAqua;
inline constexpr int kDefaultLook = kLookBlack;

// Fills the whole view: a picture strip along the top over one or two gradient bands, a single
// gradient for the silver look, or the workspace colour for the workspace look.
void FillViewBackground(QPainter& painter, QSize size, int look, const QColor& workspace);
