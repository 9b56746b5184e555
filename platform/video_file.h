#pragma once
// A video file written frame by frame through FFmpeg's libraries: H.264 in fragmented MP4 or VP9 in
// WebM, variable frame rate with millisecond time stamps, every picture fitted (letter-boxed) into
// the one fixed frame size chosen when the file is opened.
//
// Crash safety: a key frame is forced at least once a second and each one closes a fragment (MP4)
// or a cluster (WebM) that goes straight to the file, so a killed process leaves a file that plays
// up to the last second before the kill. Finish() writes the index and the duration.
//
// One thread at a time; BytesWritten() may be read from any thread.

#include "platform/image.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

enum class VideoFormat { Mp4H264 = 0, WebmVp9 = 1 };

struct VideoSettings {
    VideoFormat format = VideoFormat::Mp4H264;
    QSize size;             // made even (and at least 2 × 2) by Open()
    int quality = 23;       // the encoder's constant rate factor: lower is better and larger
    int frameRateCap = 30;  // a hint for the encoder's rate control
};

enum class VideoError {
    None,
    EncoderMissing,  // this system's libraries lack the encoder
    Write,           // the file could not be written (ErrorNumber() has the errno)
    Encode,          // the encoder or the muxer refused
};

class VideoFile {
public:
    // The longest time between key frames, and so the most a crash can lose.
    static constexpr int64_t kKeyFrameIntervalMs = 1000;

    VideoFile();
    ~VideoFile();  // finishes an open file
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // ".mp4" or ".webm".
    static QString Extension(VideoFormat format);
    // The encoder's name, for messages.
    static QString EncoderName(VideoFormat format);
    // The frame size a requested size becomes: even, at least 2 × 2.
    static QSize FrameSize(QSize requested);

    // Sets up the encoder and writes the file's header to `fd`, which this object owns from now on
    // (closed also when Open fails).
    bool Open(int fd, const VideoSettings& settings);
    bool IsOpen() const;
    // Encodes `picture` fitted into the frame, shown from `ms` (counted from the file's start; a
    // time not after the previous one is moved just after it).
    bool Write(const Image24& picture, int64_t ms);
    bool Write(const ScreenPixels& picture, int64_t ms);
    // Drains the encoder, writes the trailer and closes the file; true when all of it worked.
    bool Finish();

    QSize Size() const;
    // When the next key frame is due; a frame written then (or later) is one.
    int64_t NextKeyFrameMs() const;
    int64_t BytesWritten() const { return bytes_; }
    VideoError Error() const { return error_; }
    int ErrorNumber() const { return errorNumber_; }
    // What went wrong, in the libraries' or the system's words.
    QString ErrorText() const { return errorText_; }

private:
    struct State;
    bool Fail(VideoError error, int code);
    // `pixelFormat` is the libraries' name of the picture's layout.
    bool WritePixels(const ImageBuffer& picture, int pixelFormat, int64_t ms);
    bool Drain(bool flush);
    bool WriteHeld();
    static int WritePacket(void* opaque, uint8_t* data, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);

    std::unique_ptr<State> state_;
    std::atomic<int64_t> bytes_{0};
    VideoError error_ = VideoError::None;
    int errorNumber_ = 0;
    QString errorText_;
};

// Where a picture of `picture` size lands when fitted into `frame` without distortion, centred,
// on even coordinates (the chroma planes have half the resolution).
QRect LetterBox(QSize picture, QSize frame);
