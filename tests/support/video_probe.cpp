/*
 * Reads a video file back with FFmpeg's libraries. ProbeVideo opens the file and takes stream 0's
 * codec and size. It then walks every packet to collect frame times and the duration, and decodes
 * packets until the first picture comes out, which ToRgb converts to an RGB image. Each library
 * object it allocates is freed before it returns.
 */
#include "support/video_probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <QFile>

#include <algorithm>
#include <limits>

namespace {

QImage ToRgb(const AVFrame* frame)
{
    // Rows to spare: the scaler may write a little beyond the last row's end.
    QImage image(frame->width, frame->height + 2, QImage::Format_RGB888);
    SwsContext* scale = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                       frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr,
                                       nullptr, nullptr);
    // A pixel format the scaler cannot convert gives a null image.
    if (scale == nullptr) {
        return {};
    }
    uint8_t* target[1] = {image.bits()};
    const int stride[1] = {static_cast<int>(image.bytesPerLine())};
    sws_scale(scale, frame->data, frame->linesize, 0, frame->height, target, stride);
    sws_freeContext(scale);
    // The copy crops off the spare rows and gives an image of its own.
    return image.copy(0, 0, frame->width, frame->height);
}

}  // namespace

VideoProbe ProbeVideo(const QString& path)
{
    VideoProbe probe;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) {
        return probe;
    }
    // A file without streams leaves opened false.
    if (avformat_find_stream_info(format, nullptr) < 0 || format->nb_streams == 0) {
        avformat_close_input(&format);
        return probe;
    }
    probe.opened = true;
    probe.streams = static_cast<int>(format->nb_streams);
    // Only the first stream is examined; packets of other streams are skipped.
    const AVStream* stream = format->streams[0];
    const AVCodecParameters* parameters = stream->codecpar;
    probe.codec = QString::fromLatin1(avcodec_get_name(parameters->codec_id));
    probe.size = {parameters->width, parameters->height};

    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    AVCodecContext* codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    // A decoder that cannot be set up is freed to null. Frames are still counted and timed, but
    // firstFrame stays null.
    if (codec != nullptr &&
        (avcodec_parameters_to_context(codec, parameters) < 0 || avcodec_open2(codec, decoder, nullptr) < 0)) {
        avcodec_free_context(&codec);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Start at the extremes so that the first packet's values replace them.
    int64_t first = std::numeric_limits<int64_t>::max();
    int64_t end = std::numeric_limits<int64_t>::min();
    while (av_read_frame(format, packet) >= 0) {
        // Packets without a timestamp are neither counted nor timed.
        if (packet->stream_index == 0 && packet->pts != AV_NOPTS_VALUE) {
            ++probe.frames;
            probe.frameMs.push_back(av_rescale_q(packet->pts, stream->time_base, AVRational{1, 1000}));
            first = std::min(first, packet->pts);
            end = std::max(end, packet->pts + packet->duration);
            // Decoding stops once a picture exists. When one packet is not enough input, receive
            // fails and the next packet is sent.
            if (codec != nullptr && probe.firstFrame.isNull() && avcodec_send_packet(codec, packet) >= 0 &&
                avcodec_receive_frame(codec, frame) >= 0) {
                probe.firstFrame = ToRgb(frame);
            }
        }
        av_packet_unref(packet);
    }
    if (probe.frames > 0) {
        // E.g. time base 1/90000 with packets at 0 and 87000, each lasting 3000: end is 90000, so
        // 1000 ms.
        probe.durationMs = av_rescale_q(end - first, stream->time_base, AVRational{1, 1000});
        // Packets come in decode order, which can differ from presentation order. Starts read as
        // 80, 40, 120 sort to 40, 80, 120 and shift to 0, 40, 80.
        std::sort(probe.frameMs.begin(), probe.frameMs.end());
        const int64_t start = probe.frameMs.front();
        for (int64_t& ms : probe.frameMs) {
            ms -= start;
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return probe;
}
