/*
 * Composes snapshot pictures from the view's skin, screen and drawing layer, encodes them and
 * writes them to numbered files without ever replacing an existing one. SnapshotGeometry takes
 * size and options from the settings, the view adds the pictures, ComposeSnapshot paints them onto
 * an Image24, and WriteSnapshotFile or WriteSnapshotAs encode and write the result. PrintPlacement
 * sizes a picture for a page.
 */
#include "view/snapshot.h"

#include "view/view_geometry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <sys/stat.h>

SnapshotSources SnapshotGeometry(const SettingsRecord& s, QPoint margins)
{
    SnapshotSources sources;
    sources.zoom = s.Zoom;
    sources.skinSize = {s.DeviceWidth, s.DeviceHeight};
    // The settings keep the screen as edges; the area takes right minus left and bottom minus top
    // as its size.
    sources.screenArea = {s.Screen.left, s.Screen.top, s.Screen.right - s.Screen.left,
                          s.Screen.bottom - s.Screen.top};
    sources.margins = margins;
    sources.withSkin = s.CheckSkin;
    sources.withDrawings = s.CheckDrawobject;
    return sources;
}

namespace {

// The screen area in snapshot pixels when the skin is included.
QRect ZoomedScreen(const SnapshotSources& s)
{
    return {Zoomed(s.screenArea.left(), s.zoom), Zoomed(s.screenArea.top(), s.zoom),
            Zoomed(s.screenArea.width(), s.zoom), Zoomed(s.screenArea.height(), s.zoom)};
}

}  // namespace

QSize SnapshotSize(const SnapshotSources& s)
{
    if (s.withSkin) {
        return {Zoomed(s.skinSize.width(), s.zoom), Zoomed(s.skinSize.height(), s.zoom)};
    }
    return ZoomedScreen(s).size();
}

bool ComposeSnapshot(Image24* image, QColor background, const SnapshotSources& s)
{
    if (image == nullptr) {
        return false;
    }
    const QSize size = SnapshotSize(s);
    // A zero size still yields a 1×1 picture; only a missing image is reported, so a failed Create
    // returns true with nothing drawn.
    if (!image->Create(std::max(size.width(), 1), std::max(size.height(), 1))) {
        return true;
    }
    image->Fill({static_cast<uint8_t>(background.red()), static_cast<uint8_t>(background.green()),
                 static_cast<uint8_t>(background.blue())});
    QImage canvas = image->View();
    QPainter painter(&canvas);
    const bool haveScreen = s.screen != nullptr && !s.screen->IsNull();
    const QRect screen = ZoomedScreen(s);
    // Order matters: the skin first, stretched to the whole picture, then the screen over its
    // zoomed area, then the drawings on top.
    if (s.withSkin) {
        if (s.skin != nullptr && !s.skin->isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRect(QPoint(0, 0), size), *s.skin);
        }
        if (haveScreen) {
            s.screen->DrawScaled(painter, screen, Smoothing::Smooth);
        }
    } else if (haveScreen) {
        s.screen->DrawScaled(painter, QRect(QPoint(0, 0), size), Smoothing::Smooth);
    }
    if (s.withDrawings && s.overlay != nullptr && !s.overlay->isNull()) {
        // The layer is transparent where nothing is drawn, so only the drawings land.
        const QPoint origin = s.withSkin ? s.margins : s.margins + screen.topLeft();
        // The snapshot-sized piece of the layer starts at the margins, or further at the screen's
        // corner when the screen is taken alone, and is drawn at the picture's origin.
        painter.drawImage(QPoint(0, 0), *s.overlay, QRect(origin, size));
    }
    return true;
}

bool ComposeSnapshot(Image24* image, QColor background, const SnapshotFrame& frame)
{
    SnapshotSources sources = frame.geometry;
    sources.skin = &frame.skin;
    sources.screen = &frame.screen;
    sources.overlay = &frame.overlay;
    return ComposeSnapshot(image, background, sources);
}

namespace {

constexpr const char* kSnapshotFailed = "IDS_MSG_SNAP_TODISK_FAIL";

enum class NewFile { Written, Taken, Failed };

// Writes `bytes` as a new file at `path`, never over an existing one; a partial file is removed.
NewFile WriteNewFile(const QString& path, const QByteArray& bytes, QString* reason)
{
    QFile file(path);
    // Unbuffered, so that a full disk shows at the write and nothing is left for the close to try.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        // NewOnly fails on an existing name; looking again tells a file that appeared meanwhile
        // from a real failure, and only the former lets the caller try the next number.
        if (SnapshotNameTaken(path)) {
            return NewFile::Taken;
        }
        *reason = file.errorString();
        return NewFile::Failed;
    }
    // A short write or an error reported by the close both count as failure.
    if (file.write(bytes) == bytes.size()) {
        file.close();
        if (file.error() == QFileDevice::NoError) {
            return NewFile::Written;
        }
    }
    *reason = file.errorString();
    file.close();
    // By name: a file's own remove() gives up when its close reports the failed write again.
    QFile::remove(path);
    return NewFile::Failed;
}

bool EncodeSnapshot(const SnapshotFrame& frame, ImageType type, int jpegQuality, QByteArray& bytes)
{
    Image24 image;
    // Snapshots to file always sit on white; the result can be ignored as the image is never null.
    ComposeSnapshot(&image, Qt::white, frame);
    return EncodeImage(image, type, bytes, jpegQuality);
}

}  // namespace

SnapshotFileOutcome WriteSnapshotFile(const SnapshotFileJob& job)
{
    QByteArray bytes;
    // Encoding comes first, so a failed encode leaves no file and uses no number.
    if (!EncodeSnapshot(job.frame, SnapshotImageType(job.typeCode), job.jpegQuality, bytes)) {
        return {{}, kSnapshotFailed, {}};
    }
    // Ends once a file is written, a write fails, or all 999 names are taken; a name lost to
    // another writer just restarts the search.
    for (;;) {
        const QString path = NextSnapshotPath(job.folder, job.prefix, job.typeCode, SnapshotNameTaken);
        if (path.isEmpty()) {
            return {{}, "IDS_MSG_SNAP_TODISK_FULL", {}};
        }
        // A file that appeared since the search is never overwritten: the next number is taken.
        QString reason;
        switch (WriteNewFile(path, bytes, &reason)) {
        case NewFile::Written:
            return {path, nullptr, {}};
        case NewFile::Failed:
            return {{}, kSnapshotFailed, reason};
        case NewFile::Taken:
            break;
        }
    }
}

SnapshotFileOutcome WriteSnapshotAs(const SnapshotFrame& frame, const QString& path, int jpegQuality)
{
    QByteArray bytes;
    if (!EncodeSnapshot(frame, ImageTypeFromFileName(path), jpegQuality, bytes)) {
        return {{}, kSnapshotFailed, {}};
    }
    QString reason;
    switch (WriteNewFile(path, bytes, &reason)) {
    case NewFile::Written:
        return {path, nullptr, {}};
    // The path is fixed, so an existing file ends the attempt instead of moving to another number.
    case NewFile::Taken:
        return {{}, kSnapshotFailed, QStringLiteral("the file exists already")};
    case NewFile::Failed:
        break;
    }
    return {{}, kSnapshotFailed, reason};
}

ImageType SnapshotImageType(int code)
{
    switch (code) {
    case 1:
        return ImageType::Bmp;
    case 4:
        return ImageType::Png;
    case 7:
        return ImageType::Pcx;
    default:
        return ImageType::Jpeg;
    }
}

QString SnapshotExtension(int code)
{
    switch (SnapshotImageType(code)) {
    case ImageType::Bmp:
        return QStringLiteral(".bmp");
    case ImageType::Png:
        return QStringLiteral(".png");
    case ImageType::Pcx:
        return QStringLiteral(".pcx");
    default:
        return QStringLiteral(".jpg");
    }
}

QString SnapshotFolder(const QString& snapDir, const QString& appFolder)
{
    QString folder = snapDir;
    // An empty or missing SnapDir falls back to SnapFiles; mkpath also creates missing parent
    // folders.
    if (folder.isEmpty() || !QFileInfo::exists(folder)) {
        folder = appFolder + QStringLiteral("SnapFiles");
        if (!QFileInfo::exists(folder) && !QDir().mkpath(folder)) {
            return {};
        }
    }
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\')) {
        folder += u'/';
    }
    return folder;
}

QString NextSnapshotPath(const QString& folder, const QString& prefix, int typeCode,
                         const std::function<bool(const QString&)>& taken)
{
    return NextNumberedPath(folder, prefix, SnapshotExtension(typeCode), taken);
}

QString NextNumberedPath(const QString& folder, const QString& prefix, const QString& extension,
                         const std::function<bool(const QString&)>& taken)
{
    // The first free number wins, so gaps are refilled: with 001 and 003 present, folder "/s/",
    // prefix "Snap" and ".jpg" give "/s/Snap002.jpg".
    for (int n = 1; n <= 999; ++n) {
        const QString path =
            folder + prefix + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) + extension;
        if (!taken(path)) {
            return path;
        }
    }
    return {};
}

bool SnapshotNameTaken(const QString& path)
{
    struct stat entry {};
    // lstat does not follow links, so a link to nowhere still blocks the name.
    return lstat(QFile::encodeName(path).constData(), &entry) == 0;
}

QRect PrintPlacement(QSize image, int dpi, QSize page)
{
    // 64-bit so the products below cannot overflow. Example: 480×800 at 300 dpi becomes 1500×2500;
    // on a 1200×1800 page 1500·1800 is not above 2500·1200, so the height fills it: 1080×1800
    // placed at (60, 0).
    int64_t width = static_cast<int64_t>(image.width()) * dpi / 96;
    int64_t height = static_cast<int64_t>(image.height()) * dpi / 96;
    // Too large for the page: as large as fits, in proportion, rather than cut at the edges.
    if (width > page.width() || height > page.height()) {
        if (width * page.height() > height * page.width()) {
            height = height * page.width() / width;
            width = page.width();
        } else {
            width = width * page.height() / height;
            height = page.height();
        }
    }
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    return {(page.width() - w) / 2, (page.height() - h) / 2, w, h};
}
