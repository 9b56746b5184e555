/*
 * Drives screen recording from the view. Start takes a first frame from the view, sizes the video
 * from it and starts the recorder, either into the snapshot folder or into a given file.
 * ScreenChanged then captures further frames, waiting on a single-shot timer when the recorder
 * says the next frame is not yet due. Stop ends the recorder and reports any failure, and
 * encoder-thread failures come back on the UI thread to RecordingFailed, which stops. While
 * recording, a half-second timer refreshes a status-bar indicator with the elapsed time and the
 * file size.
 */
#include "frame/screen_recording.h"

#include "app/language.h"
#include "app/profile.h"
#include "app/recording_settings.h"
#include "app/settings.h"
#include "frame/ribbon_icons.h"
#include "link/device_state.h"
#include "platform/message_box.h"
#include "platform/plain_text.h"
#include "platform/ui_queue.h"
#include "view/orvanta_view.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QStatusBar>

namespace {

constexpr int kIndicatorIntervalMs = 500;

QString Text(const char* key)
{
    return theLanguage.GetString(QString::fromLatin1(key));
}

// Minutes and seconds always have two digits, and unpadded hours are added only from one hour on.
// For example, 65000 ms shows as 01:05, and 3725000 ms (3725 s) as 1:02:05.
QString Elapsed(int64_t ms)
{
    const int64_t seconds = ms / 1000;
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2").arg(seconds / 60 % 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return seconds >= 3600 ? QStringLiteral("%1:%2").arg(seconds / 3600).arg(minutesAndSeconds) : minutesAndSeconds;
}

}  // namespace

CScreenRecording::CScreenRecording(COrvantaView& view, QWidget* owner)
    : QObject(owner),
      view_(view),
      owner_(owner),
      recorder_([this] {
          // On the encoder thread: over to the UI thread, where the box waits for the UI queue.
          QMetaObject::invokeMethod(
              this, [this] { QueueToUi(this, [this] { RecordingFailed(); }); }, Qt::QueuedConnection);
      })
{
    // Being single-shot, each wait for a frame that is not yet due ends in one CaptureFrame.
    deferred_.setSingleShot(true);
    connect(&deferred_, &QTimer::timeout, this, &CScreenRecording::CaptureFrame);
    connect(&indicatorTimer_, &QTimer::timeout, this, &CScreenRecording::UpdateIndicator);
}

CScreenRecording::~CScreenRecording()
{
    // The recorder is stopped directly, with none of Stop's failure message or indicator update.
    recorder_.Stop();
}

void CScreenRecording::Toggle()
{
    if (Recording()) {
        Stop();
    } else {
        Start();
    }
}

bool CScreenRecording::Start(const QString& path, Failure failure)
{
    // Without a connected device, or while already recording, it returns false and shows no
    // message.
    if (Recording() || !DeviceState.connected) {
        return false;
    }
    // An empty path records into the snapshot folder. A given path picks the format by its
    // extension: a name ending in the WebM VP9 extension, in any case, gives VP9, and any other
    // name gives MP4 H.264.
    const QString folder = path.isEmpty() ? SnapshotFolder(AppSettings.SnapDir, AppFolder()) : QString();
    VideoSettings settings = LoadRecordingSettings();
    if (!path.isEmpty()) {
        settings.format = path.endsWith(VideoFile::Extension(VideoFormat::WebmVp9), Qt::CaseInsensitive)
                              ? VideoFormat::WebmVp9
                              : VideoFormat::Mp4H264;
    }
    // The first frame is filled before the recorder starts because its size decides the video's
    // size. It is offered only after the start succeeds.
    SnapshotFrame first = recorder_.TakeFrame();
    view_.CopySnapshotFrame(first);
    // The screen alone is recorded in the device's own pixels, whatever the zoom; with the skin or
    // the drawings at the size a snapshot has.
    settings.size = first.ScreenAlone() && !first.screen.IsNull() ? first.screen.Size()
                                                                  : SnapshotSize(first.geometry);
    const bool started = path.isEmpty() ? recorder_.Start(folder, settings) : recorder_.StartFile(path, settings);
    if (!started) {
        // For a given path the message names that file's folder; otherwise it names the snapshot
        // folder, or AppFolder plus "SnapFiles" when the folder is empty.
        const QString where =
            !path.isEmpty() ? QFileInfo(path).absolutePath() : folder.isEmpty() ? AppFolder() + QStringLiteral("SnapFiles") : folder;
        ShowFailure("IDS_MSG_RECORD_NOFILE", where, failure);
        return false;
    }
    recorder_.Offer(std::move(first));
    UpdateIndicator();
    indicatorTimer_.start(kIndicatorIntervalMs);
    return true;
}

bool CScreenRecording::Stop(Failure failure)
{
    if (!Recording()) {
        // With nothing recording, Stop counts as a success.
        return true;
    }
    deferred_.stop();
    indicatorTimer_.stop();
    // The indicator is updated after the recorder stops, so it shows the ended state.
    const bool ok = recorder_.Stop();
    UpdateIndicator();
    if (!ok) {
        const QString text = ShowFailure("IDS_MSG_RECORD_STOPPED", recorder_.Path(), failure);
        // Only a boxed failure emits stoppedByError, carrying the same text as the box.
        if (failure == Failure::Boxed) {
            emit stoppedByError(text, Text("IDS_MSG_RECORD_CAPTION"));
        }
    }
    return ok;
}

void CScreenRecording::RecordingFailed()
{
    // A stop in the meantime has already said why.
    if (Recording()) {
        Stop();
    }
}

QString CScreenRecording::ShowFailure(const char* key, const QString& where, Failure failure)
{
    MessageRequest request;
    request.owner = owner_;
    request.caption = Text("IDS_MSG_RECORD_CAPTION");
    request.icon = QMessageBox::Warning;
    // A missing encoder replaces the usual message, filled with the recorder's error text. Other
    // failures get the key's message with the place, plus the error text on a new line when there
    // is any.
    if (recorder_.Error() == VideoError::EncoderMissing) {
        request.text = theLanguage.GetStringFormat(QStringLiteral("IDS_MSG_RECORD_NOENCODER"), recorder_.ErrorText());
    } else {
        request.text = theLanguage.GetStringFormat(QString::fromLatin1(key), where);
        if (!recorder_.ErrorText().isEmpty()) {
            request.text += u'\n' + recorder_.ErrorText();
        }
    }
    // Never from inside the caller's callback: the box waits for the UI queue.
    if (failure == Failure::Boxed) {
        // The request is captured by value because it is shown later from the UI queue. The text
        // is returned either way, so a caller can report it itself.
        QueueToUi(this, [request] { ShowMessage(request); });
    }
    return request.text;
}

void CScreenRecording::ScreenChanged()
{
    if (!Recording()) {
        return;
    }
    const int64_t due = recorder_.NextFrameDueMs();
    // A positive due time means it is too soon for another frame. The timer starts only if it is
    // idle, so further changes during the wait fold into the one capture it makes. Zero or less
    // cancels any wait and captures now.
    if (due > 0) {
        if (!deferred_.isActive()) {
            deferred_.start(static_cast<int>(due));
        }
        return;
    }
    deferred_.stop();
    CaptureFrame();
}

void CScreenRecording::CaptureFrame()
{
    // The single-shot timer can fire after the recording has ended.
    if (!Recording()) {
        return;
    }
    SnapshotFrame frame = recorder_.TakeFrame();
    view_.CopySnapshotFrame(frame);
    recorder_.Offer(std::move(frame));
}

void CScreenRecording::AddIndicator(QStatusBar* bar)
{
    indicator_ = new QWidget(bar);
    auto* layout = new QHBoxLayout(indicator_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* dot = new QLabel(indicator_);
    // Until AddIndicator runs, indicator_ is null and UpdateIndicator returns at once. Calling it
    // here shows or hides the new widget to match the current state.
    dot->setPixmap(GlyphIcon(Glyph::Record).pixmap(16, 16));
    indicatorText_ = new QLabel(indicator_);
    indicatorText_->setObjectName(QStringLiteral("recordingTime"));
    layout->addWidget(dot);
    layout->addWidget(indicatorText_);
    bar->addWidget(indicator_);
    UpdateIndicator();
}

void CScreenRecording::UpdateIndicator()
{
    if (indicator_ == nullptr) {
        return;
    }
    indicator_->setVisible(Recording());
    if (!Recording()) {
        return;
    }
    const ScreenRecorder::Status status = recorder_.CurrentStatus();
    // The label shows the elapsed time, two spaces, then the byte count as a locale-formatted data
    // size.
    indicatorText_->setText(Elapsed(status.elapsedMs) + QStringLiteral("  ") +
                            QLocale().formattedDataSize(status.bytes));
    indicator_->setToolTip(PlainToolTip(recorder_.Path()));
}
