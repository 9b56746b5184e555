// The view's snapshots: to the clipboard, to numbered files, to the printer, and dragged out of the
// window.

#include "app/language.h"
#include "app/profile.h"
#include "app/settings.h"
#include "platform/image_codecs.h"
#include "platform/message_box.h"
#include "platform/sound.h"
#include "platform/ui_queue.h"
#include "view/orvanta_view.h"
#include "view/snapshot.h"
#include "view/view_geometry.h"

#include <QClipboard>
#include <QDrag>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {

const QString kPngMime = QStringLiteral("image/png");
const QString kBmpMime = QStringLiteral("image/bmp");

// The snapshot offered as PNG (image programs), as a BMP file (office programs and programs that
// want a device-independent bitmap) and as a Qt image.
QMimeData* SnapshotMime(const Image24& image)
{
    QByteArray png;
    QByteArray bmp;
    if (!EncodeImage(image, ImageType::Png, png) || !EncodeImage(image, ImageType::Bmp, bmp)) {
        return nullptr;
    }
    // Both encodings are made before any QMimeData is allocated, so a failure in either returns
    // null without leaving an object behind; callers treat null as nothing to offer.
    auto* mime = new QMimeData;
    // The caller owns the returned object until it hands it to the clipboard or a drag, which take
    // ownership; copy() gives the mime data its own pixels, apart from `image`.
    mime->setImageData(image.View().copy());
    mime->setData(kPngMime, png);
    mime->setData(kBmpMime, bmp);
    return mime;
}

// `key` names a language string that is formatted with `where`; a non-empty reason follows on its
// own line.
void ShowSnapshotFailure(QWidget* owner, const char* key, const QString& where, const QString& reason)
{
    MessageRequest request;
    request.owner = owner;
    request.caption = theLanguage.GetString(QStringLiteral("IDS_MSG_CAPTION_SNAP"));
    request.icon = QMessageBox::Warning;
    request.text = theLanguage.GetStringFormat(QString::fromLatin1(key), where);
    if (!reason.isEmpty()) {
        request.text += u'\n' + reason;
    }
    ShowMessage(request);
}

}  // namespace

// The frame is copied under the render lock, and the composing then runs without the lock; the
// callers below ignore the result.
bool COrvantaView::ComposeSnapshot(Image24* image, QColor background)
{
    SnapshotFrame frame;
    CopySnapshotFrame(frame);
    return ::ComposeSnapshot(image, background, frame);
}

void COrvantaView::CopySnapshotFrame(SnapshotFrame& frame)
{
    CopySnapshotFrame(frame, AppSettings.CheckSkin, AppSettings.CheckDrawobject);
}

void COrvantaView::CopySnapshotFrame(SnapshotFrame& frame, bool withSkin, bool withDrawings)
{
    // Uses the skin margins as the frame sizing rule last settled them, so the snapshot places the
    // skin where the view draws it.
    frame.geometry = SnapshotGeometry(AppSettings, {SkinMarginX, SkinMarginY});
    frame.geometry.withSkin = withSkin;
    frame.geometry.withDrawings = withDrawings;
    // The surface's render lock is held while its image, the skin and the overlay are copied.
    std::lock_guard lock(surface_.RenderLock());
    // While disconnected, the screen image is reset, so the snapshot shows no stale device
    // picture.
    if (connected_) {
        frame.screen = surface_.Image();
    } else {
        frame.screen.Reset();
    }
    // An empty QImage tells the composer to leave that layer out.
    frame.skin = withSkin ? skinPicture_ : QImage();
    frame.overlay = withDrawings ? overlay_ : QImage();
}

void COrvantaView::SnapshotToClipboard()
{
    if (AppSettings.CheckSound) {
        PlaySoundAsync(AppFolder() + QStringLiteral("sound/snapkaca.wav"));
    }
    Image24 image;
    ComposeSnapshot(&image, Qt::white);
    // Unlike the other failures, this message is fixed English text with no caption.
    if (!PlaceOnClipboard(image)) {
        MessageRequest request;
        request.owner = this;
        request.text = QStringLiteral("Unable to set Clipboard data");
        ShowMessage(request);
    }
}

// Returns true only if the mime data was built and the clipboard reads back a PNG; if encoding
// fails, the clipboard is left as it was.
bool COrvantaView::PlaceOnClipboard(const Image24& image)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    QMimeData* mime = SnapshotMime(image);
    if (mime != nullptr) {
        clipboard->setMimeData(mime);
    }
    const QMimeData* placed = clipboard->mimeData();
    return mime != nullptr && placed != nullptr && placed->hasFormat(kPngMime);
}

void COrvantaView::SnapshotToFile()
{
    const QString folder = SnapshotFolder(AppSettings.SnapDir, AppFolder());
    // An empty result means no folder could be used; the message names the default SnapFiles
    // folder under the application folder.
    if (folder.isEmpty()) {
        ShowSnapshotFailure(this, "IDS_MSG_SNAP_TODISK_FAIL", AppFolder() + QStringLiteral("SnapFiles"),
                            QString());
        return;
    }
    // Composing, encoding and writing a large snapshot takes longer than the UI may stall: a worker
    // does it, one snapshot after the other, and the confirmation comes once the file is written.
    SnapshotFileJob job{{},
                        folder,
                        AppSettings.SnapPrefixWithSkin,
                        AppSettings.SnapImageType,
                        AppSettings.SnapJpqQuality & 0xFF};
    // The frame is copied here on the UI thread, so the worker never reads the view's surface,
    // skin or overlay.
    CopySnapshotFrame(job.frame);
    // Read now, so a setting changed while the worker runs does not affect this snapshot.
    const bool confirm = !AppSettings.SnapIgnoreMsg;
    snapshotWriter_.start([this, job = std::move(job), confirm] {
        const SnapshotFileOutcome outcome = WriteSnapshotFile(job);
        // The outcome is posted back to the view's thread and only then queued to the UI, so no
        // message box is shown from the worker.
        QMetaObject::invokeMethod(
            this,
            [this, outcome, where = job.folder, confirm] {
                QueueToUi(this, [this, outcome, where, confirm] {
                    // A null failure key means the file was written, and outcome.path names it.
                    if (outcome.failureKey != nullptr) {
                        ShowSnapshotFailure(this, outcome.failureKey, where, outcome.reason);
                    } else if (confirm) {
                        MessageRequest request;
                        request.owner = this;
                        request.caption = theLanguage.GetString(QStringLiteral("IDS_MSG_CAPTION_SNAP"));
                        request.text = theLanguage.GetStringFormat(QStringLiteral("IDS_MSG_SNAP_TODISK_PRE"),
                                                                   outcome.path);
                        ShowMessage(request);
                    }
                });
            },
            Qt::QueuedConnection);
    });
}

namespace {

// The snapshot centred on a page of `device`, whose paint rectangle the painter's origin is.
void PaintPage(QPaintDevice* device, const QPageLayout& layout, int dpi, const Image24& image)
{
    QPainter painter;
    // If the painter cannot begin on the device, nothing is printed.
    if (!painter.begin(device)) {
        return;
    }
    // The page size is in device pixels at `dpi`; PrintPlacement fits the snapshot's size into it.
    const QSize page = layout.paintRectPixels(dpi).size();
    image.DrawScaled(painter, PrintPlacement(image.Size(), dpi, page), Smoothing::Smooth);
}

}  // namespace

void COrvantaView::PrintSnapshot(QPrinter* printer)
{
    if (printer == nullptr) {
        return;
    }
    // Only PDF output to a named file goes through QSaveFile, so a failed write leaves any
    // existing file unchanged; every other printer is painted directly.
    if (printer->outputFormat() != QPrinter::PdfFormat || printer->outputFileName().isEmpty()) {
        PaintSnapshotPage(printer);
        return;
    }
    Image24 image;
    ComposeSnapshot(&image, Qt::white);
    const QString path = printer->outputFileName();
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        {
            // The inner scope destroys the writer before commit, so it no longer uses the file
            // when the file is committed.
            QPdfWriter writer(&file);
            writer.setPageLayout(printer->pageLayout());
            writer.setResolution(printer->resolution());
            writer.setTitle(printer->docName());
            PaintPage(&writer, printer->pageLayout(), printer->resolution(), image);
        }
        if (file.commit()) {
            return;
        }
    }
    // This is reached when either the open or the commit fails; errorString gives the reason.
    ShowSnapshotFailure(this, "IDS_MSG_PRINT_TOFILE_FAIL", path, file.errorString());
}

void COrvantaView::PaintSnapshotPage(QPrinter* printer)
{
    if (printer == nullptr) {
        return;
    }
    Image24 image;
    ComposeSnapshot(&image, Qt::white);
    PaintPage(printer, printer->pageLayout(), printer->resolution(), image);
}

void COrvantaView::StartSnapshotDrag()
{
    Image24 image;
    ComposeSnapshot(&image, Qt::white);
    QMimeData* mime = SnapshotMime(image);
    if (mime == nullptr) {
        return;
    }
    // Programs that take dropped files get a PNG file; it lives until the next drag or the view's end.
    dragFolder_ = std::make_unique<QTemporaryDir>();
    const QString path = dragFolder_->filePath(QStringLiteral("Orvanta snapshot.png"));
    QFile file(path);
    // If the folder or the file fails, the drag still offers the in-memory formats, just without a
    // file URL.
    if (dragFolder_->isValid() && file.open(QIODevice::WriteOnly) && file.write(mime->data(kPngMime)) > 0) {
        file.close();
        mime->setUrls({QUrl::fromLocalFile(path)});
    }
    // The drag takes ownership of the mime data, and exec() blocks until the drop ends.
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // The preview fits within 128 by 128 and keeps the snapshot's aspect ratio.
    const QImage preview = image.View().scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    drag->setPixmap(QPixmap::fromImage(preview));
    drag->exec(Qt::CopyAction);
}
