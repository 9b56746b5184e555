#pragma once
// Snapshots: a picture of what the view shows — the device screen alone or the whole skin with the
// screen in it, with or without the drawings, at the current zoom and rotation — and the rules for
// their numbered files and their place on a printed page. No widgets here.

#include "app/settings.h"
#include "platform/image.h"
#include "platform/image_codecs.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

// What a snapshot is made of; the view fills it under its render lock.
struct SnapshotSources {
    const QImage* skin = nullptr;          // the turned skin picture (with alpha), or null
    const ScreenPixels* screen = nullptr;  // ScreenImage, or null / a null image
    const QImage* overlay = nullptr;       // the view-sized drawing layer, or null
    float zoom = 1.0f;
    QSize skinSize;    // DeviceWidth × DeviceHeight
    QRect screenArea;  // the Screen area L, T, R − L, B − T in skin pixels
    QPoint margins;    // SkinMarginX, SkinMarginY
    bool withSkin = false;
    bool withDrawings = false;
};

// A snapshot's sources copied under the render lock (the pictures share their data until the view
// changes its own), to be composed on another thread.
struct SnapshotFrame {
    ScreenPixels screen;  // null without a connection
    QImage skin;
    QImage overlay;
    SnapshotSources geometry;  // its pictures left null
    // Without the skin and the drawings the screen alone is the picture.
    bool ScreenAlone() const { return !geometry.withSkin && !geometry.withDrawings; }
};

// The sources' geometry and options from the settings record (pictures left null).
SnapshotSources SnapshotGeometry(const SettingsRecord& s, QPoint margins);
// With the skin the zoomed skin, without it the zoomed screen area.
QSize SnapshotSize(const SnapshotSources& sources);
// Fills `image` with the snapshot on `background`; false only when no image is given.
bool ComposeSnapshot(Image24* image, QColor background, const SnapshotSources& sources);
bool ComposeSnapshot(Image24* image, QColor background, const SnapshotFrame& frame);

// A file snapshot: composed, encoded and written to the next free numbered name in `folder`,
// never over an existing file. Runs on a worker thread.
struct SnapshotFileJob {
    SnapshotFrame frame;
    QString folder;  // from SnapshotFolder
    QString prefix;
    int typeCode = 0;  // SnapImageType
    int jpegQuality = 0;
};
struct SnapshotFileOutcome {
    QString path;                      // the file written, empty on failure
    const char* failureKey = nullptr;  // the text key of the failure
    QString reason;                    // the system's reason, when there is one
};
SnapshotFileOutcome WriteSnapshotFile(const SnapshotFileJob& job);
// A snapshot written to `path` in the format its extension names, never over an existing file.
// Runs on a worker thread.
SnapshotFileOutcome WriteSnapshotAs(const SnapshotFrame& frame, const QString& path, int jpegQuality);

// The file format of a SnapImageType code: 1 BMP, 4 PNG, 7 PCX, anything else JPEG.
ImageType SnapshotImageType(int code);
QString SnapshotExtension(int code);
// The folder for file snapshots with a trailing separator: SnapDir when it exists, else the
// program's "SnapFiles" folder, created when missing. Empty when that cannot be created.
QString SnapshotFolder(const QString& snapDir, const QString& appFolder);
// The first of folder + prefix + "001" … "999" + extension that `taken` does not report; empty
// when all are taken.
QString NextNumberedPath(const QString& folder, const QString& prefix, const QString& extension,
                         const std::function<bool(const QString&)>& taken);
// The same with the extension of a SnapImageType code.
QString NextSnapshotPath(const QString& folder, const QString& prefix, int typeCode,
                         const std::function<bool(const QString&)>& taken);
// A snapshot name is taken by any directory entry, a link to nowhere included.
bool SnapshotNameTaken(const QString& path);

// Where a picture of `image` size lands on a page `page` pixels large at `dpi`: printed at 96
// image pixels per inch, centred; scaled down in proportion to fit when that is larger than the page.
QRect PrintPlacement(QSize image, int dpi, QSize page);
