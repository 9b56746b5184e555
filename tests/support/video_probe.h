#pragma once
// A video file as libavformat and libavcodec read it back: its streams, codec, size, the time its
// frames cover and the first frame's picture.

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

struct VideoProbe {
    bool opened = false;
    int streams = 0;
    QString codec;  // the codec's short name, e.g. "h264"
    QSize size;
    int frames = 0;
    int64_t durationMs = 0;        // from the first frame's start to the last frame's end
    std::vector<int64_t> frameMs;  // each frame's start from the first's, in time order
    QImage firstFrame;             // RGB888; null when none could be decoded
};

VideoProbe ProbeVideo(const QString& path);
