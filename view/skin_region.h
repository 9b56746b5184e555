#pragma once
// The skin region: the visible pixels of the zoomed skin in view coordinates. Drawing is confined
// to it and the frameless window takes its shape.

#include <QImage>
#include <QPoint>
#include <QRegion>

// Pixels are visible when fully opaque; in hide-skin mode (a plain picture) every pixel but the
// key colour cyan is. The region is scaled by zoom and moved to offset; a null picture or one
// without a visible pixel gives an empty region.
QRegion BuildSkinRegion(const QImage& picture, bool hideSkin, float zoom, QPoint offset);
// The region scaled by (sx, sy) about the origin, then moved by (dx, dy).
QRegion ScaleRegion(const QRegion& region, float sx, float sy, int dx, int dy);
