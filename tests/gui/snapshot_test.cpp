// Snapshots of the simulated device's screen: the clipboard with its PNG and BMP data and the
// shutter sound, numbered files in the four formats read back by three readers, the confirmation
// and its absence, a folder that cannot be written, the printed page as a PDF, and the preview.

#include "app/language.h"
#include "app/profile.h"
#include "app/settings.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "frame/print_preview.h"
#include "frame/ribbon.h"
#include "link/device_state.h"
#include "link/wire.h"
#include "platform/image_codecs.h"
#include "platform/message_box.h"
#include "platform/sound.h"
#include "support/disk_full.h"
#include "support/frame_session.h"
#include "support/temp_app_folder.h"
#include "view/orvanta_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Password that `Connect` hands to `ConnectToDevice`; nothing else in the test reads it.
const QString kPassword = QStringLiteral("Open sesame");
// Pen colour for `DrawGreenBlock`, and the colour every reader below must find at snapshot pixel
// (90, 110) when drawings are included.
const QColor kGreen(0, 255, 0);

// The picture ffmpeg decodes from a file, as raw RGB bytes of the given size.
QImage ReadWithFfmpeg(const QString& path, QSize size)
{
    // ffmpeg writes its decoded frame to standard output through the "-" target, and "-v error"
    // keeps it quiet unless something goes wrong.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                  QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                  QStringLiteral("rgb24"), QStringLiteral("-")});
    // A timeout after 20 s, a failed start or a non-zero exit all give a null image, which callers
    // treat as a failed read.
    if (!ffmpeg.waitForFinished(20000) || ffmpeg.exitCode() != 0) {
        return {};
    }
    const QByteArray raw = ffmpeg.readAllStandardOutput();
    // rgb24 uses 3 bytes per pixel, so a 240 × 320 picture must be exactly 230400 bytes; a frame
    // of any other size gives a null image instead of a misaligned one.
    if (raw.size() != size.width() * size.height() * 3) {
        return {};
    }
    // This `QImage` only wraps the bytes of `raw`, which dies on return, so `copy()` makes an
    // image that owns its pixels.
    return QImage(reinterpret_cast<const uchar*>(raw.constData()), size.width(), size.height(),
                  size.width() * 3, QImage::Format_RGB888)
        .copy();
}

// Compares red, green and blue separately and ignores alpha; a tolerance of 0 demands an exact
// match. `QRgb` arguments convert to `QColor` implicitly.
bool Near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

// Each test slot gets a fresh frame from `init`, connects through `Connect` when it needs the
// device, and `cleanup` tears everything down so that snapshot numbering restarts at 001.
class SnapshotTest : public QObject {
    Q_OBJECT

    // A 300 × 440 handset whose screen area is (20, 60, 260, 380).
    TempAppFolder folder_{true};
    // Two addresses from `TestLoopbackAddress`: `pc_` goes to `PrepareFrameTests` once per run,
    // and `device_` is where `ConnectToDevice` reaches the simulator.
    QHostAddress pc_ = TestLoopbackAddress(1);
    QHostAddress device_ = TestLoopbackAddress(2);
    // Replaced in every `init`; `cleanup` resets it before `sim_`.
    std::unique_ptr<CMainFrame> frame_;
    // Stays null until `Connect` succeeds.
    std::unique_ptr<DevSimProcess> sim_;

    COrvantaView* View() const { return frame_->View(); }
    CommandTable& Commands() const { return frame_->Commands(); }

    // True only when the simulator is running, the view reports a connection, and a screen image
    // has arrived within 5 s. The capture commands stay disabled until then.
    bool Connect()
    {
        sim_ = ConnectToDevice(*frame_, device_, kPassword, {}, [this] { return View()->Connected(); });
        return sim_ != nullptr &&
               QTest::qWaitFor([this] { return !View()->ScreenImage().isNull(); }, 5000);
    }

    // A green filled rectangle over view (100, 150)–(200, 250): snapshot (40, 60)–(140, 160)
    // without the skin at 100 %.
    void DrawGreenBlock()
    {
        // `kDraw` runs first, then the pen colour and tool item 3 are chosen, so the press, move
        // and release at these view points make a drawing.
        Commands().Execute(cmd::kDraw);
        frame_->PenColourButton()->ChooseColour(kGreen);
        frame_->DrawTools()->ChooseItem(3);
        QTest::mousePress(View(), Qt::LeftButton, {}, {100, 150});
        QTest::mouseMove(View(), {200, 250});
        QTest::mouseRelease(View(), Qt::LeftButton, {}, {200, 250});
    }

private slots:
    // Runs once per run: writes the example skin into `folder_`, which every frame below uses,
    // then prepares the frame tests with `pc_`.
    void initTestCase()
    {
        QVERIFY(WriteExampleSkin(folder_));
        PrepareFrameTests(pc_);
    }

    void init()
    {
        // The lambda given to `ShowFreshFrame` selects the example skin and points `SnapDir` at
        // Shots inside `folder_`.
        frame_ = ShowFreshFrame([this] {
            UseExampleSkin();
            AppSettings.SnapDir = folder_.File(QStringLiteral("Shots"));
        });
        // Key clicks and mouse events sent to the view need an exposed window.
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    }

    void cleanup()
    {
        // `DeviceState` is not owned by the frame or the simulator, so its connected flag is
        // cleared by hand. Deleting Shots and SnapFiles lets the next test expect number 001
        // again.
        frame_.reset();
        sim_.reset();
        DeviceState.connected = false;
        QDir(folder_.File(QStringLiteral("Shots"))).removeRecursively();
        QDir(folder_.File(QStringLiteral("SnapFiles"))).removeRecursively();
    }

    void clipboardTakesPngAndBmpWithTheShutter()
    {
        // Clipboard capture is disabled until a device is connected.
        QVERIFY(!Commands().IsEnabled(cmd::kCaptureClipboard));
        QVERIFY(Connect());
        QVERIFY(Commands().IsEnabled(cmd::kCaptureClipboard));
        DrawGreenBlock();
        // Toggles drawing capture on; the next check ties the command's checked state to
        // `AppSettings.CheckDrawobject`.
        Commands().Execute(cmd::kCaptureWithDraw);
        QVERIFY(AppSettings.CheckDrawobject && Commands().IsChecked(cmd::kCaptureWithDraw));
        SoundRecorder sounds;
        MessageRecorder boxes;
        QVERIFY(AppSettings.CheckSound);
        // Ctrl+C on the view takes the clipboard snapshot. Exactly one sound is expected: the
        // shutter file under `AppFolder()`, which must exist on disk.
        QTest::keyClick(View(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(sounds.Played(), QStringList{AppFolder() + QStringLiteral("sound/snapkaca.wav")});
        QVERIFY(QFile::exists(sounds.Played().front()));
        // Clipboard capture shows no message box.
        QVERIFY(boxes.Requests().empty());

        const QMimeData* mime = QApplication::clipboard()->mimeData();
        QVERIFY(mime && mime->hasImage());
        Image24 png;
        Image24 bmp;
        // The clipboard must carry both formats, and each is decoded twice: once by `DecodeImage`
        // and once by Qt.
        const QByteArray pngBytes = mime->data(QStringLiteral("image/png"));
        const QByteArray bmpBytes = mime->data(QStringLiteral("image/bmp"));
        QVERIFY(DecodeImage({reinterpret_cast<const uint8_t*>(pngBytes.constData()), size_t(pngBytes.size())},
                            ImageType::Png, png));
        QVERIFY(DecodeImage({reinterpret_cast<const uint8_t*>(bmpBytes.constData()), size_t(bmpBytes.size())},
                            ImageType::Bmp, bmp));
        // 240 × 320 is the screen area (20, 60)–(260, 380) alone, without skin, at 100 %.
        QCOMPARE(png.Size(), QSize(240, 320));
        QCOMPARE(bmp.Size(), QSize(240, 320));
        // (90, 110) lies inside the block the drawing leaves in the snapshot, so it must be pure
        // green in every decoding.
        QCOMPARE(png.Pixel(90, 110), (Rgb{0, 255, 0}));
        QCOMPARE(bmp.Pixel(90, 110), (Rgb{0, 255, 0}));
        QCOMPARE(QImage::fromData(pngBytes, "PNG").pixel(90, 110), qRgb(0, 255, 0));
        QCOMPARE(QImage::fromData(bmpBytes, "BMP").pixel(90, 110), qRgb(0, 255, 0));

        // Without drawings, with the skin, and silent.
        Commands().Execute(cmd::kCaptureWithDraw);
        Commands().Execute(cmd::kCaptureWithSkin);
        Commands().Execute(cmd::kCaptureSound);
        QVERIFY(!Commands().IsChecked(cmd::kCaptureSound));
        Commands().Execute(cmd::kCaptureClipboard);
        // Still the single sound from the first capture, because sound is now off.
        QCOMPARE(sounds.Played().size(), 1);
        const QImage plain = qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData());
        // With the skin the picture is the whole 300 × 440 handset.
        QCOMPARE(plain.size(), QSize(300, 440));
        // (20 + 90, 60 + 110) is the same screen pixel shifted by the screen origin; it is not
        // green because drawings are now left out.
        QVERIFY(QColor(plain.pixel(20 + 90, 60 + 110)) != kGreen);
        // (5, 5) lies on the skin outside the screen, so it shows the example skin's own colour.
        QCOMPARE(QColor(plain.pixel(5, 5)), QColor(60, 60, 70));
    }

    void numberedFilesInFourFormats()
    {
        QVERIFY(Connect());
        DrawGreenBlock();
        // Drawings are switched on through the setting directly, and every file name below starts
        // with the `SkinSnap` prefix.
        AppSettings.CheckDrawobject = true;
        AppSettings.SnapPrefixWithSkin = QStringLiteral("SkinSnap");
        SoundRecorder sounds;
        MessageRecorder boxes;
        const QString shots = folder_.File(QStringLiteral("Shots/"));
        // Shots must exist before the first save.
        QVERIFY(QDir().mkpath(shots));
        struct Format {
            int code;
            const char* name;
            int tolerance;
        };
        // Each format expects number 001, so files of the other formats do not take its number.
        // JPEG is lossy and may differ by 12 per channel; the others must match exactly.
        const Format formats[] = {{1, "SkinSnap001.bmp", 0},
                                  {3, "SkinSnap001.jpg", 12},
                                  {4, "SkinSnap001.png", 0},
                                  {7, "SkinSnap001.pcx", 0}};
        for (const Format& f : formats) {
            AppSettings.SnapImageType = f.code;
            // Clearing keeps only this save's confirmation for the comparison below.
            boxes.Clear();
            // Ctrl+D on the view saves a snapshot file.
            QTest::keyClick(View(), Qt::Key_D, Qt::ControlModifier);
            const QString path = shots + QLatin1String(f.name);
            // Written by a worker: the confirmation follows the complete file.
            QTRY_COMPARE(boxes.Texts(), QStringList{theLanguage.GetStringFormat(
                                            QStringLiteral("IDS_MSG_SNAP_TODISK_PRE"), path)});
            QVERIFY2(QFile::exists(path), f.name);
            QCOMPARE(boxes.Requests().front().caption,
                     theLanguage.GetString(QStringLiteral("IDS_MSG_CAPTION_SNAP")));
            Image24 kit;
            // `ImageType::Unknown` makes `LoadImage` find the format itself.
            QVERIFY(LoadImage(path, ImageType::Unknown, kit));
            QCOMPARE(kit.Size(), QSize(240, 320));
            QVERIFY(Near(QColor(kit.Pixel(90, 110).r, kit.Pixel(90, 110).g, kit.Pixel(90, 110).b), kGreen,
                         f.tolerance));
            // `QImage` is not asked to read the PCX file (code 7); `LoadImage` and ffmpeg still
            // read it.
            if (f.code != 7) {
                const QImage qt(path);
                QCOMPARE(qt.size(), QSize(240, 320));
                QVERIFY(Near(qt.pixel(90, 110), kGreen, f.tolerance));
            }
            const QImage ffmpeg = ReadWithFfmpeg(path, {240, 320});
            QVERIFY2(!ffmpeg.isNull(), f.name);
            QVERIFY(Near(ffmpeg.pixel(90, 110), kGreen, f.tolerance));
        }
        // The JPEG quality is the low byte of SnapJpqQuality: 0x10A saves at 10, far smaller than 95.
        AppSettings.SnapImageType = 3;
        // With `SnapIgnoreMsg` set no confirmation appears, so the two saves only wait for files.
        AppSettings.SnapIgnoreMsg = true;
        AppSettings.SnapJpqQuality = 0x10A;
        Commands().Execute(cmd::kCaptureFile);
        AppSettings.SnapJpqQuality = 95;
        Commands().Execute(cmd::kCaptureFile);
        AppSettings.SnapIgnoreMsg = false;
        // `WaitForSnapshotFiles` waits for the worker to finish. The loop already wrote
        // `SkinSnap001.jpg`, so these two saves become 002 at quality 10 and 003 at quality 95.
        View()->WaitForSnapshotFiles();
        const qint64 low = QFileInfo(shots + QStringLiteral("SkinSnap002.jpg")).size();
        const qint64 high = QFileInfo(shots + QStringLiteral("SkinSnap003.jpg")).size();
        QVERIFY2(low > 0 && low * 2 < high, qPrintable(QStringLiteral("%1 %2").arg(low).arg(high)));

        // The file snapshot is silent whatever CheckSound says.
        QVERIFY(AppSettings.CheckSound);
        // The recorder has run since before every Ctrl+D and `kCaptureFile` above.
        QVERIFY(sounds.Played().isEmpty());

        // The next number, an existing file skipped, no message with SnapIgnoreMsg.
        AppSettings.SnapImageType = 4;
        // `SkinSnap001.png` exists from the loop, and this empty 002 must be skipped rather than
        // overwritten, so it stays at 0 bytes.
        QVERIFY(QFile(shots + QStringLiteral("SkinSnap002.png")).open(QIODevice::WriteOnly));
        AppSettings.SnapIgnoreMsg = true;
        boxes.Clear();
        Commands().Execute(cmd::kCaptureFile);
        View()->WaitForSnapshotFiles();
        // A short wait gives any late message box time to arrive before the empty check below.
        QTest::qWait(50);
        QVERIFY(QFile::exists(shots + QStringLiteral("SkinSnap003.png")));
        QCOMPARE(QFileInfo(shots + QStringLiteral("SkinSnap002.png")).size(), 0);
        // A link to nowhere takes its number too.
        QVERIFY(
            QFile::link(folder_.File(QStringLiteral("nowhere")), shots + QStringLiteral("SkinSnap004.png")));
        Commands().Execute(cmd::kCaptureFile);
        View()->WaitForSnapshotFiles();
        QVERIFY(QFile::exists(shots + QStringLiteral("SkinSnap005.png")));
        QVERIFY(!QFile::exists(folder_.File(QStringLiteral("nowhere"))));
        QVERIFY(boxes.Requests().empty());

        // A folder that cannot be written says so (a plain file in its place stops even root).
        const QString blocker = folder_.File(QStringLiteral("Shots/blocker"));
        // `SnapDir` now names a plain file, so the snapshot folder cannot be used.
        QVERIFY(QFile(blocker).open(QIODevice::WriteOnly));
        AppSettings.SnapDir = blocker;
        Commands().Execute(cmd::kCaptureFile);
        QTRY_COMPARE(boxes.Requests().size(), size_t{1});
        // The report starts with the failure text formatted with the folder path plus a trailing
        // slash; more text may follow.
        QVERIFY(boxes.Texts().front().startsWith(
            theLanguage.GetStringFormat(QStringLiteral("IDS_MSG_SNAP_TODISK_FAIL"), blocker + u'/')));
    }

    void printedPageAsPdf()
    {
        QVERIFY(Connect());
        // The printed snapshot follows the zoom, so the page holds a 480 × 640 picture.
        Commands().Execute(cmd::kZoomStep[5]);  // 200 %: a 480 × 640 snapshot
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // At 600 dpi the picture's 3000 × 4000 printer pixels give the 5 × 6.67 inches mentioned
        // below.
        printer.setResolution(600);
        printer.setPageSize(QPageSize(QPageSize::A4));
        View()->PrintSnapshot(&printer);
        QVERIFY(QFile::exists(pdf));

        // The picture is 3000 × 4000 printer pixels: 5 × 6.67 inches, so at 60 dpi 300 × 400
        // pixels, centred on the 496 × 702 page.
        QProcess render;
        render.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                      QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
        QVERIFY(render.waitForFinished(30000) && render.exitCode() == 0);
        const QImage page(dir.filePath(QStringLiteral("page.png")));
        // A4 is 8.27 × 11.69 inches, which is 496 × 702 pixels at 60 dpi.
        QCOMPARE(page.size(), QSize(496, 702));
        QRect picture;
        // The union of one-pixel rectangles over every non-white pixel is the picture's bounding
        // box; a blank page leaves it empty, and its width of 0 fails the check.
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                if (page.pixel(x, y) != qRgb(255, 255, 255)) {
                    picture |= QRect(x, y, 1, 1);
                }
            }
        }
        QVERIFY2(std::abs(picture.width() - 300) <= 1 && std::abs(picture.height() - 400) <= 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height())));
        // `QRect::right` is inclusive, so the right margin is 496 − right − 1. For example, a
        // 300-pixel picture centred at left 98 has right 397, and both margins are 98.
        QVERIFY(std::abs(picture.left() - (496 - picture.right() - 1)) <= 2);
        QVERIFY(std::abs(picture.top() - (702 - picture.bottom() - 1)) <= 2);
    }

    // A PDF that does not fit on the disk is reported with its name and the reason, leaves no
    // partial file, and the next print with the same printer is whole.
    void printToAFullDiskIsReportedAndLaterPrintsWork()
    {
        QVERIFY(Connect());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        MessageRecorder boxes;
        {
            // The limit holds only inside this block; leaving it restores normal writes for the
            // prints that follow. If the limit cannot be set, the test is skipped.
            DiskFull full;
            if (!full.Active()) {
                QSKIP("the file size limit cannot be set here");
            }
            View()->PrintSnapshot(&printer);
        }
        // One report: the failure text formatted with the PDF's path, then a newline and the
        // reason.
        QCOMPARE(boxes.Requests().size(), size_t{1});
        QVERIFY2(boxes.Texts().front().startsWith(
                     theLanguage.GetStringFormat(QStringLiteral("IDS_MSG_PRINT_TOFILE_FAIL"), pdf) + u'\n'),
                 qPrintable(boxes.Texts().front()));
        // Hidden entries count too, so not even a hidden partial file may remain.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

        // The same printer prints twice. Each output must be a real PDF over 4000 bytes and is
        // removed afterwards, so the next check sees only fresh output.
        for (int print = 0; print < 2; ++print) {
            View()->PrintSnapshot(&printer);
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.read(5) == "%PDF-");
            QVERIFY2(file.size() > 4000, qPrintable(QString::number(file.size())));
            QVERIFY(QFile::remove(pdf));
        }
        // Still only the single report from the full disk.
        QCOMPARE(boxes.Requests().size(), size_t{1});
    }

    void previewShowsThePageWithItsCommands()
    {
        QVERIFY(Connect());
        bool seen = false;
        // `Execute` runs the modal preview in its own event loop, so this timer fires while the
        // dialog is open. With no preview active, `seen` stays false and the test fails.
        QTimer::singleShot(200, this, [&] {
            auto* dialog = qobject_cast<CPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                return;
            }
            seen = true;
            // The checks run first; the preview closes whatever they found, so nothing hangs.
            CheckPreview(dialog);
            dialog->reject();
        });
        Commands().Execute(cmd::kPrintPreview);
        QVERIFY(seen);
    }

    void quickPrintWithoutPrinterAsksWhere()
    {
        // No printer is installed here: quick print and the capture's print both open the print
        // dialog, whose file output gives a PDF.
        QVERIFY(Connect());
        QTemporaryDir dir;
        // Both commands run the same check, each writing a PDF named after its command id.
        for (int command : {cmd::kQuickPrint, cmd::kCapturePrint}) {
            const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(command));
            bool shown = false;
            // The lambda captures `pdf` and `shown` by reference; the check right after `Execute`
            // relies on the dialog having been shown and closed during that call.
            QTimer::singleShot(200, this, [&] {
                auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
                if (!dialog) {
                    return;
                }
                shown = true;
                // The path is typed into the dialog's `filename` field before accepting.
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"))) {
                    name->setText(pdf);
                }
                dialog->accept();
            });
            Commands().Execute(command);
            QVERIFY(shown);
            QFile file(pdf);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(pdf));
            QVERIFY(file.read(5) == "%PDF-");
        }
    }

    void ctrlDragFromTheSkinTakesThePictureOut()
    {
        QVERIFY(Connect());
        // From the skin beside the device screen, so that the device loses no Ctrl+click.
        QTest::mousePress(View(), Qt::LeftButton, Qt::ControlModifier, {45, 40});
        QTest::mouseMove(View(), {150, 200});
        QTest::mouseRelease(View(), Qt::LeftButton, Qt::ControlModifier, {150, 200});
        // The drag is looked up as a child of the view after the release.
        auto* drag = View()->findChild<QDrag*>();
        QVERIFY(drag && drag->mimeData());
        const QList<QUrl> urls = drag->mimeData()->urls();
        QCOMPARE(urls.size(), 1);
        const QString file = urls.front().toLocalFile();
        QVERIFY(file.endsWith(QStringLiteral(".png")));
        // The dragged file holds the screen alone at 240 × 320.
        QCOMPARE(QImage(file, "PNG").size(), QSize(240, 320));
        QVERIFY(drag->mimeData()->hasFormat(QStringLiteral("image/png")));
        // The press never reached the device: the next request is this plain click.
        QTest::mouseClick(View(), Qt::LeftButton, {}, {61, 91});
        // `section` keeps the first two words, `request` and its code, which must be a mouse down.
        QCOMPARE(sim_->WaitFor(QStringLiteral("request ")).section(u' ', 0, 1),
                 QStringLiteral("request %1").arg(wire::request::MouseDown));
    }

private:
    // A failing `QVERIFY` or `QCOMPARE` here returns from this helper only. The test is still
    // marked failed, and the caller's `reject()` still runs.
    void CheckPreview(CPrintPreviewDialog* dialog)
    {
        const auto action = [dialog](int id) {
            // Each preview action is found by object name: "preview" followed by its id.
            return dialog->findChild<QAction*>(QStringLiteral("preview%1").arg(id));
        };
        const std::pair<int, const char*> labels[] = {{preview::kPrint, "IDS_AFX_ID_PREVIEW_PRINT"},
                                                      {preview::kZoomIn, "IDS_AFX_ID_PREVIEW_ZOOMIN"},
                                                      {preview::kZoomOut, "IDS_AFX_ID_PREVIEW_ZOOMOUT"},
                                                      {preview::kNumPage, "IDS_AFX_ID_PREVIEW_NUMPAGE"},
                                                      {preview::kNext, "IDS_AFX_ID_PREVIEW_NEXT"},
                                                      {preview::kPrev, "IDS_AFX_ID_PREVIEW_PREV"},
                                                      {preview::kClose, "IDS_AFX_ID_PREVIEW_CLOSE"}};
        for (const auto& [id, key] : labels) {
            QAction* a = action(id);
            QVERIFY(a);
            QCOMPARE(a->text(), theLanguage.GetString(QLatin1String(key)));
            // Each tooltip uses the label's key with "_DES" appended.
            QCOMPARE(a->toolTip(), theLanguage.GetString(QLatin1String(key) + QStringLiteral("_DES")));
        }
        QCOMPARE(dialog->Preview()->pageCount(), 1);
        const qreal before = dialog->Preview()->zoomFactor();
        action(preview::kZoomIn)->trigger();
        QVERIFY(dialog->Preview()->zoomFactor() > before);
        // The page-count action switches the preview to facing pages.
        action(preview::kNumPage)->trigger();
        QCOMPARE(dialog->Preview()->viewMode(), QPrintPreviewWidget::FacingPagesView);
        // The spy must exist before Close is triggered, so that it counts the single rejection.
        QSignalSpy closed(dialog, &QDialog::rejected);
        action(preview::kClose)->trigger();
        QCOMPARE(closed.size(), 1);
    }
};

// `QTEST_MAIN` creates the application and runs each private slot, with `init` before and
// `cleanup` after every test.
QTEST_MAIN(SnapshotTest)
#include "snapshot_test.moc"
