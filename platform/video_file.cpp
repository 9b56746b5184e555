/*
 * Encodes a series of pictures into an H.264 fragmented MP4 or a VP9 WebM file with the FFmpeg
 * libraries, writing through custom I/O callbacks to a file descriptor the object owns. Open
 * builds the encoder, the stream and the I/O context, then writes the header. Each Write scales
 * its picture into a letter-boxed YUV 4:2:0 frame, stamps it in milliseconds, forces key frames on
 * schedule and hands it to the encoder. Drain and WriteHeld pass the resulting packets to the
 * muxer and record where the file last ended on a whole fragment. Finish flushes the encoder,
 * writes the trailer, cuts a failed file back to that point and closes the descriptor; the first
 * error is latched, so every later call refuses.
 */
#include "platform/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <QRect>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace {

// Millisecond ticks for both the codec and the stream, so a frame's pts is the ms given to Write
// and the rescale in Drain changes nothing.
constexpr AVRational kTimeBase{1, 1000};
// Size of the buffer handed to the I/O context; with flush_packets set, each packet is pushed
// through WritePacket anyway.
constexpr int kIoBufferSize = 64 * 1024;
// Black in the limited range the encoders signal.
constexpr uint8_t kBlackLuma = 16;
// With luma 16 this mid-value chroma gives black, which fills the letter-box bars.
constexpr uint8_t kNeutralChroma = 128;

// Turns a negative AVERROR code into text; the zeroed buffer stays terminated even if av_strerror
// writes nothing.
QString LibraryErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

// Clears the low bit and never goes below 2: 641 gives 640, 1 gives 0 and then 2.
int EvenDown(int value)
{
    return std::max(2, value & ~1);
}

}  // namespace

// Everything one open file needs; destroying it (state_.reset() or a local going out of scope in
// Open) frees whatever was built and closes the descriptor, even after a partial Open.
struct VideoFile::State {
    int fd = -1;
    // Byte offset the next WritePacket writes at, kept in step by Seek.
    int64_t position = 0;
    // Where the file last ended on a whole fragment; a failed write is cut back to it.
    int64_t whole = 0;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // The newest packet (unless a key frame) waits for the next one, which tells how long it lasts.
    AVPacket* held = nullptr;
    // True while `held` carries a packet that still waits for its duration.
    bool holding = false;
    // Reused by sws_getCachedContext for as long as the picture's size and layout stay the same.
    SwsContext* scale = nullptr;
    // -1, so that after max(ms, lastMs + 1) the first frame's time is at least 0.
    int64_t lastMs = -1;
    // Far in the past so the first frame is a key frame (0 minus this is far above 1000); halving
    // the minimum keeps the subtraction in Write from overflowing.
    int64_t lastKeyMs = std::numeric_limits<int64_t>::min() / 2;

    // The free calls accept null members, so a State that was only partly built is torn down the
    // same way. With custom I/O the format context does not free pb, so its buffer and the context
    // are released here first.
    ~State()
    {
        sws_freeContext(scale);
        av_packet_free(&packet);
        av_packet_free(&held);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format != nullptr) {
            if (format->pb != nullptr) {
                av_freep(&format->pb->buffer);
                avio_context_free(&format->pb);
            }
            avformat_free_context(format);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

VideoFile::VideoFile() = default;

// An open file gets its trailer and is closed here; with nothing open Finish returns false at
// once.
VideoFile::~VideoFile()
{
    Finish();
}

QString VideoFile::Extension(VideoFormat format)
{
    return format == VideoFormat::WebmVp9 ? QStringLiteral(".webm") : QStringLiteral(".mp4");
}

QString VideoFile::EncoderName(VideoFormat format)
{
    return format == VideoFormat::WebmVp9 ? QStringLiteral("libvpx-vp9") : QStringLiteral("libx264");
}

// 641 × 479 becomes 640 × 478.
QSize VideoFile::FrameSize(QSize requested)
{
    return {EvenDown(requested.width()), EvenDown(requested.height())};
}

// Example: a 480 × 640 picture into a 640 × 480 frame gives width (230400 + 320) / 640 = 360,
// height 480, x = 140, so the box is (140, 0, 360, 480).
QRect LetterBox(QSize picture, QSize frame)
{
    if (picture.isEmpty() || frame.isEmpty()) {
        return {};
    }
    const int64_t pw = picture.width();
    const int64_t ph = picture.height();
    int width = frame.width();
    int height = frame.height();
    // Compares aspect ratios by cross-multiplying in 64 bits: when the picture is relatively
    // taller it takes the full height and a rounded width, otherwise the full width and a rounded
    // height.
    if (pw * frame.height() <= ph * frame.width()) {
        width = static_cast<int>((pw * frame.height() + ph / 2) / ph);
    } else {
        height = static_cast<int>((ph * frame.width() + pw / 2) / pw);
    }
    // Rounds an odd size up to even (5 becomes 6) but never past the frame's even size.
    width = std::min(EvenDown(width + 1), frame.width() & ~1);
    height = std::min(EvenDown(height + 1), frame.height() & ~1);
    // Centres the box; clearing the low bit keeps the offsets even so the chroma offsets in
    // WritePixels halve exactly.
    return {((frame.width() - width) / 2) & ~1, ((frame.height() - height) / 2) & ~1, width, height};
}

bool VideoFile::IsOpen() const
{
    return state_ != nullptr;
}

QSize VideoFile::Size() const
{
    // The codec's size, so it is already even and at least 2 × 2.
    return state_ ? QSize(state_->codec->width, state_->codec->height) : QSize();
}

int64_t VideoFile::NextKeyFrameMs() const
{
    // Right after Open this is far in the past, so any frame is a key frame; with nothing open it
    // is 0.
    return state_ ? state_->lastKeyMs + kKeyFrameIntervalMs : 0;
}

// Keeps only the first error and always returns false, so callers can end with return Fail(...). A
// nonzero errorNumber_ comes from WritePacket or from close() in Finish.
bool VideoFile::Fail(VideoError error, int code)
{
    if (error_ == VideoError::None) {
        // A failed write of ours is the cause whatever the library made of it.
        error_ = errorNumber_ != 0 ? VideoError::Write : error;
        errorText_ = errorNumber_ != 0 ? LibraryErrorText(AVERROR(errorNumber_)) : LibraryErrorText(code);
    }
    return false;
}

// The I/O context's write callback: loops until every byte is written, retrying after EINTR and
// advancing past short writes. On failure it stores errno so Fail reports a Write error with the
// system's text.
int VideoFile::WritePacket(void* opaque, uint8_t* data, int size)
{
    auto* self = static_cast<VideoFile*>(opaque);
    State& s = *self->state_;
    int left = size;
    while (left > 0) {
        const ssize_t written = ::write(s.fd, data + (size - left), static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            self->errorNumber_ = errno;
            return AVERROR(errno);
        }
        left -= static_cast<int>(written);
    }
    // The position moves only once all of the packet is on disk.
    s.position += size;
    // A high-water mark, so seeking back and rewriting earlier bytes does not count them twice.
    self->bytes_ = std::max<int64_t>(self->bytes_, s.position);
    return size;
}

// The I/O context's seek callback: AVSEEK_SIZE asks for the file's size, answered by fstat;
// otherwise the force flag is stripped and whence goes to lseek as is.
int64_t VideoFile::Seek(void* opaque, int64_t offset, int whence)
{
    State& s = *static_cast<VideoFile*>(opaque)->state_;
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        return ::fstat(s.fd, &info) == 0 ? info.st_size : AVERROR(errno);
    }
    const off_t at = ::lseek(s.fd, offset, whence & ~AVSEEK_FORCE);
    if (at < 0) {
        return AVERROR(errno);
    }
    s.position = at;
    return at;
}

// Finish() first closes any file still open, and the error fields are reset so a failure from the
// previous file does not stop this one.
bool VideoFile::Open(int fd, const VideoSettings& settings)
{
    // The libraries' progress notes are of no use to the user; their failures come back as codes.
    av_log_set_level(AV_LOG_ERROR);
    Finish();
    error_ = VideoError::None;
    errorNumber_ = 0;
    errorText_.clear();
    bytes_ = 0;
    // The descriptor belongs to this local State until it moves into state_; every early return
    // destroys it and so closes `fd`.
    auto state = std::make_unique<State>();
    state->fd = fd;
    const bool h264 = settings.format == VideoFormat::Mp4H264;
    const AVCodec* encoder =
        avcodec_find_encoder_by_name(EncoderName(settings.format).toLatin1().constData());
    if (encoder == nullptr) {
        error_ = VideoError::EncoderMissing;
        errorText_ = EncoderName(settings.format);
        return false;
    }
    const QSize size = FrameSize(settings.size);
    // 0 becomes 1 and 240 becomes 120.
    const int frameRate = std::clamp(settings.frameRateCap, 1, 120);
    int code = avformat_alloc_output_context2(&state->format, nullptr, h264 ? "mp4" : "webm", nullptr);
    state->codec = avcodec_alloc_context3(encoder);
    state->frame = av_frame_alloc();
    state->packet = av_packet_alloc();
    state->held = av_packet_alloc();
    if (code < 0 || state->codec == nullptr || state->frame == nullptr || state->packet == nullptr ||
        state->held == nullptr) {
        return Fail(VideoError::Encode, code < 0 ? code : AVERROR(ENOMEM));
    }
    AVCodecContext* c = state->codec;
    c->width = size.width();
    c->height = size.height();
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = kTimeBase;
    c->framerate = {frameRate, 1};
    // Key frames come when Write() asks for them, at least once a second.
    c->gop_size = 100 * frameRate;
    // Without B-frames packets leave in display order and each dts is later than the one before,
    // which Drain relies on for durations.
    c->max_b_frames = 0;
    c->thread_count = 2;
    // Containers that keep the codec's setup data in their header need the encoder to put it there
    // instead of into the stream.
    if (state->format->oformat->flags & AVFMT_GLOBALHEADER) {
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    AVDictionary* options = nullptr;
    if (h264) {
        // No look-ahead: every frame leaves the encoder at once, so a crash loses no more than the
        // fragment under way.
        av_dict_set(&options, "preset", "veryfast", 0);
        av_dict_set(&options, "tune", "zerolatency", 0);
        av_dict_set(&options, "forced-idr", "1", 0);
        // The quality is clamped to each encoder's own range: 0–51 here, 0–63 for VP9.
        av_dict_set_int(&options, "crf", std::clamp(settings.quality, 0, 51), 0);
    } else {
        c->bit_rate = 0;  // constant quality
        // Realtime deadline, the fastest cpu-used and no lag frames give the VP9 encoder no
        // look-ahead either.
        av_dict_set(&options, "deadline", "realtime", 0);
        av_dict_set(&options, "cpu-used", "8", 0);
        av_dict_set(&options, "lag-in-frames", "0", 0);
        av_dict_set(&options, "row-mt", "1", 0);
        av_dict_set_int(&options, "crf", std::clamp(settings.quality, 0, 63), 0);
    }
    code = avcodec_open2(c, encoder, &options);
    // avcodec_open2 leaves unused entries in the dictionary, so it is freed whatever happened.
    av_dict_free(&options);
    if (code < 0) {
        return Fail(VideoError::Encode, code);
    }
    state->frame->format = c->pix_fmt;
    state->frame->width = c->width;
    state->frame->height = c->height;
    state->stream = avformat_new_stream(state->format, nullptr);
    // Short-circuiting means a null stream leaves code at the non-negative result of
    // avcodec_open2, which becomes ENOMEM below.
    if (state->stream == nullptr || (code = av_frame_get_buffer(state->frame, 0)) < 0 ||
        (code = avcodec_parameters_from_context(state->stream->codecpar, c)) < 0) {
        return Fail(VideoError::Encode, code < 0 ? code : AVERROR(ENOMEM));
    }
    state->stream->time_base = kTimeBase;
    // 0/1 marks the frame rate as unknown, since frames come at whatever times Write is given.
    state->stream->avg_frame_rate = {0, 1};  // variable

    // The buffer comes from av_malloc because the State destructor frees it with av_freep.
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    // The callbacks reach State through this->state_, so it must be in place before any writing;
    // from here failures close the file by resetting state_.
    state_ = std::move(state);
    AVIOContext* io =
        buffer ? avio_alloc_context(buffer, kIoBufferSize, 1, this, nullptr, WritePacket, Seek) : nullptr;
    if (io == nullptr) {
        // No I/O context took the buffer, so it is freed here; av_free accepts null.
        av_free(buffer);
        state_.reset();
        return Fail(VideoError::Encode, AVERROR(ENOMEM));
    }
    AVFormatContext* format = state_->format;
    format->pb = io;
    // Marks the I/O as the caller's, so the library never closes or frees pb itself.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Every packet is flushed through WritePacket as soon as it is written.
    format->flush_packets = 1;
    AVDictionary* muxing = nullptr;
    if (h264) {
        // Each key frame starts a fragment; the moov box at the start describes an empty file, so
        // whatever fragments reached the disk play without a trailer.
        av_dict_set(&muxing, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    } else {
        // The limit is in milliseconds, so a WebM cluster lasts no longer than one key-frame
        // interval.
        av_dict_set_int(&muxing, "cluster_time_limit", kKeyFrameIntervalMs, 0);
    }
    code = avformat_write_header(format, &muxing);
    av_dict_free(&muxing);
    if (code < 0) {
        // Resetting state_ frees the encoder, closes the descriptor and leaves IsOpen false.
        Fail(VideoError::Encode, code);
        state_.reset();
        return false;
    }
    // The header reaches the disk now, and a later write failure cuts the file back to just the
    // header.
    avio_flush(format->pb);
    state_->whole = state_->position;
    return true;
}

bool VideoFile::Write(const Image24& picture, int64_t ms)
{
    // Three bytes per pixel, red first.
    return WritePixels(picture, AV_PIX_FMT_RGB24, ms);
}

bool VideoFile::Write(const ScreenPixels& picture, int64_t ms)
{
    // The libraries' RGB32 is Qt's: 0xFFRRGGBB words in the machine's byte order.
    return WritePixels(picture, AV_PIX_FMT_RGB32, ms);
}

bool VideoFile::WritePixels(const ImageBuffer& picture, int pixelFormat, int64_t ms)
{
    // Once any error is latched every frame is refused; a null picture counts as nothing to do and
    // succeeds.
    if (!state_ || error_ != VideoError::None) {
        return false;
    }
    State& s = *state_;
    if (picture.IsNull()) {
        return true;
    }
    // Time stamps must rise: with lastMs 500 a frame given 500 (or 400) goes out at 501.
    ms = std::max(ms, s.lastMs + 1);
    AVFrame* frame = s.frame;
    // The encoder may still reference the frame's buffers from the last frame; this gives the
    // frame buffers it can overwrite.
    int code = av_frame_make_writable(frame);
    if (code < 0) {
        return Fail(VideoError::Encode, code);
    }
    const QSize size(frame->width, frame->height);
    const QRect box = LetterBox(picture.Size(), size);
    // Only a picture that does not fill the frame leaves bars, so only then are all three planes
    // cleared; chroma planes have half the rows.
    if (box.size() != size) {
        for (int plane = 0; plane < 3; ++plane) {
            const int rows = plane == 0 ? size.height() : size.height() / 2;
            std::memset(frame->data[plane], plane == 0 ? kBlackLuma : kNeutralChroma,
                        static_cast<size_t>(frame->linesize[plane]) * static_cast<size_t>(rows));
        }
    }
    // Scales straight to the box's size; the context is rebuilt only when the picture's size or
    // layout changes.
    s.scale = sws_getCachedContext(s.scale, picture.Width(), picture.Height(),
                                   static_cast<AVPixelFormat>(pixelFormat), box.width(), box.height(),
                                   AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (s.scale == nullptr) {
        return Fail(VideoError::Encode, AVERROR(EINVAL));
    }
    const uint8_t* source[1] = {picture.Bits()};
    const int sourceStride[1] = {static_cast<int>(picture.Stride())};
    // Points each plane at the box's top-left corner; the chroma planes use halved coordinates,
    // exact because the box's offsets are even.
    uint8_t* target[3] = {
        frame->data[0] + box.y() * frame->linesize[0] + box.x(),
        frame->data[1] + box.y() / 2 * frame->linesize[1] + box.x() / 2,
        frame->data[2] + box.y() / 2 * frame->linesize[2] + box.x() / 2,
    };
    // The picture is a single packed plane, converted and scaled into the three planes of the box.
    sws_scale(s.scale, source, sourceStride, 0, picture.Height(), target, frame->linesize);

    frame->pts = ms;
    // With the last key frame at 0, a frame at 999 ms is not a key frame and one at 1000 ms is.
    const bool key = ms - s.lastKeyMs >= kKeyFrameIntervalMs;
    // NONE leaves the picture type to the encoder.
    frame->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (key) {
        s.lastKeyMs = ms;
    }
    s.lastMs = ms;
    code = avcodec_send_frame(s.codec, frame);
    if (code < 0) {
        return Fail(VideoError::Encode, code);
    }
    // Sends on to the muxer whatever packets the encoder has ready now.
    return Drain(false);
}

// Pulls packets until the encoder needs more input (EAGAIN) or, when flushing after the null
// frame, until it has no more (EOF).
bool VideoFile::Drain(bool flush)
{
    State& s = *state_;
    for (;;) {
        int code = avcodec_receive_packet(s.codec, s.packet);
        if (code == AVERROR(EAGAIN)) {
            return true;
        }
        // Outside a flush an EOF is a real failure and goes on to Fail below.
        if (flush && code == AVERROR_EOF) {
            // The last frame is shown for a moment only: it marks the end of the recording.
            if (s.holding) {
                s.held->duration = 1;
                s.holding = false;
                return WriteHeld();
            }
            return true;
        }
        if (code < 0) {
            return Fail(VideoError::Encode, code);
        }
        av_packet_rescale_ts(s.packet, s.codec->time_base, s.stream->time_base);
        s.packet->stream_index = s.stream->index;
        if (s.holding) {
            // A held packet at dts 1000 followed by one at 1033 lasts 33 ms.
            s.held->duration = s.packet->dts - s.held->dts;
            s.holding = false;
            if (!WriteHeld()) {
                return false;
            }
        }
        // Leaves `packet` empty for the next receive.
        av_packet_move_ref(s.held, s.packet);
        // A key frame goes out at once: it closes the fragment before it, which reaches the disk now
        // rather than a frame later. Its own length the muxer takes from the frame after it.
        if (s.held->flags & AV_PKT_FLAG_KEY) {
            if (!WriteHeld()) {
                return false;
            }
        } else {
            s.holding = true;
        }
    }
}

bool VideoFile::WriteHeld()
{
    State& s = *state_;
    // Writing empties `held` either way, so the next move into it finds it blank.
    const int code = av_interleaved_write_frame(s.format, s.held);
    av_packet_unref(s.held);
    if (code < 0) {
        return Fail(VideoError::Encode, code);
    }
    // Each packet is flushed, so the file ends on a whole fragment or cluster here.
    s.whole = s.position;
    return true;
}

// Flushes the encoder only when nothing has failed; writes the trailer unless the file itself
// failed; on a write failure truncates; then always closes. Fail keeps the first error, so later
// steps cannot hide it.
bool VideoFile::Finish()
{
    if (!state_) {
        return false;
    }
    State& s = *state_;
    bool done = error_ == VideoError::None;
    if (done) {
        const int code = avcodec_send_frame(s.codec, nullptr);
        // The null frame puts the encoder into draining, and Drain(true) writes what it still
        // holds.
        done = code >= 0 ? Drain(true) : Fail(VideoError::Encode, code);
    }
    // Even after an encoder or muxer error the trailer is written, so what already reached the
    // file gets its index and duration.
    if (error_ != VideoError::Write) {
        const int code = av_write_trailer(s.format);
        if (code < 0 && done) {
            done = Fail(VideoError::Write, code);
        }
    }
    if (error_ == VideoError::Write) {
        // A fragment cut short would only confuse players: the file ends after the last whole one.
        [[maybe_unused]] const int cut = ::ftruncate(s.fd, s.whole);
    }
    // The -1 stops the State destructor from closing the descriptor a second time.
    const int fd = std::exchange(s.fd, -1);
    // close can report a write error that earlier calls did not; storing errno makes Fail record a
    // Write error with the system's text.
    if (::close(fd) != 0 && done) {
        errorNumber_ = errno;
        done = Fail(VideoError::Write, AVERROR(errno));
    }
    // Frees the library objects; IsOpen is false from here on.
    state_.reset();
    return done;
}
