#pragma once
// The frame's screen recording: start and stop (the Record command, Ctrl+R), a frame for the
// recorder after each change of the device screen (within the frame-rate cap), the red dot with the
// elapsed time and the size in the status bar, and the one box that says why a recording could not
// start or had to stop.
//
// Start() and Stop() are the entry points for anything that records without the ribbon.

#include "view/screen_recorder.h"

#include <QObject>
#include <QTimer>

class COrvantaView;
class QLabel;
class QStatusBar;
class QWidget;

class CScreenRecording : public QObject {
    Q_OBJECT
public:
    CScreenRecording(COrvantaView& view, QWidget* owner);
    ~CScreenRecording() override;  // finishes a recording

    // Who hears why a start or stop failed: the user in a box, or the caller alone (a script, which
    // reads the recorder's error).
    enum class Failure { Boxed, ToCaller };
    // Starts a recording of what the view shows, as snapshots would take it, into the next free
    // RecordNNN file of the snapshot folder, or into `path` (which must not exist; the format from
    // its ending, .webm or .mp4); false when it could not start. Nothing while disconnected or
    // already recording.
    bool Start(const QString& path = {}, Failure failure = Failure::Boxed);
    // Finishes the file; false when the file failed.
    bool Stop(Failure failure = Failure::Boxed);
    void Toggle();
    bool Recording() const { return recorder_.Recording(); }
    const ScreenRecorder& Recorder() const { return recorder_; }

    // The device screen changed: hands a frame to the recorder now, or when the cap allows.
    void ScreenChanged();
    // Puts the recording indicator into the status bar (hidden while not recording).
    void AddIndicator(QStatusBar* bar);

signals:
    // A recording ended by a failure, with the text of its box.
    void stoppedByError(const QString& text, const QString& caption);

private:
    void CaptureFrame();
    void RecordingFailed();
    // The text for the language key `key` about `where` (or for the missing encoder), in a box
    // unless the caller tells it.
    QString ShowFailure(const char* key, const QString& where, Failure failure);
    void UpdateIndicator();

    COrvantaView& view_;
    QWidget* owner_;
    ScreenRecorder recorder_;
    QTimer deferred_;   // the next frame, once the cap allows it
    QTimer indicatorTimer_;
    QWidget* indicator_ = nullptr;
    QLabel* indicatorText_ = nullptr;
};
