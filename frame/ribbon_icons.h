#pragma once
// The ribbon's icons, drawn by code on a 32-unit grid so that one drawing serves the small (16)
// and the large (32) size.

#include <QColor>
#include <QIcon>

enum class Glyph {
    Connect,
    Disconnect,
    Settings,
    Print,
    QuickPrint,
    PrintPreview,
    PrintSetup,
    Help,
    Tip,
    About,
    Exit,
    Sms,
    TransferImages,
    InstallCab,
    Camera,
    Tasks,
    Browse,
    SystemInfo,
    Reset,
    Skin,
    Backdrop,
    BackColour,
    Rotate,
    HideFrame,
    Draw,
    DrawTools,
    PenColour,
    ClearDrawing,
    Zoom,
    ZoomIn,
    ZoomOut,
    Zoom100,
    Clipboard,
    ToFile,
    Record,
    Style,
    Curve,
    Line,
    Rectangle,
    FilledRectangle,
    Ellipse,
    FilledEllipse,
    Circle,
    FilledCircle,
};

QIcon GlyphIcon(Glyph glyph);
// The application button's orb in the look's colour.
QIcon OrbIcon(const QColor& colour, int size);
