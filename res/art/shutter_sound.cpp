// The snapshot's shutter sound.

#include "res/art/draw_art.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

// The shutter of a snapshot: two short clicks of a mechanical shutter, the first sharp, the
// second duller, as 16-bit mono PCM at 22 050 Hz.
bool WriteShutterSound(const QString& path)
{
    constexpr int kRate = 22050;
    // The clip is 0.22 s long: 22050 × 22 / 100 = 4851 samples, all of which the loop below fills.
    constexpr int kLength = kRate * 22 / 100;
    std::vector<int16_t> samples(kLength);
    uint32_t noise = 0x2468ACE1u;
    double low = 0;
    for (int i = 0; i < kLength; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // A linear congruential step. Its top 24 bits (noise >> 8) are divided by 2^23 and shifted
        // down by 1, so white lies in [-1, 1).
        noise = noise * 1664525u + 1013904223u;
        const double white = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
        // A one-pole low-pass filter that follows the noise with factor 0.35, which takes off some
        // of the highs.
        low += 0.35 * (white - low);  // a little darker than white noise
        double v = 0;
        if (t < 0.03) {
            v += 0.8 * white * std::exp(-t / 0.006);
        }
        // The second click starts 85 ms in and mixes filtered noise with a 140 Hz tone that decays
        // more slowly (30 ms against 18 ms).
        const double second = t - 0.085;
        if (second >= 0) {
            v += 0.7 * low * std::exp(-second / 0.018);
            v += 0.35 * std::sin(2 * std::numbers::pi * 140 * second) * std::exp(-second / 0.03);
        }
        // Clamping before scaling by 30000 keeps each sample inside int16_t. The clamped ±1 maps
        // to ±30000.
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::clamp(v, -1.0, 1.0) * 30000);
    }
    QByteArray wav;
    const auto word = [&wav](uint32_t value, int bytes) {
        for (int b = 0; b < bytes; ++b) {
            wav.append(static_cast<char>((value >> (8 * b)) & 0xFF));
        }
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    wav.append("RIFF");
    // The RIFF size counts everything after this field: the 36 header bytes from "WAVE" up to the
    // data size, plus the samples. Here that is 36 + 9702.
    word(36 + dataBytes, 4);
    wav.append("WAVEfmt ");
    word(16, 4);
    word(1, 2);  // PCM
    word(1, 2);  // mono
    word(kRate, 4);
    // The byte rate is the sample rate times 2 bytes per mono 16-bit sample. The next fields are
    // the block align (2) and the bits per sample (16).
    word(kRate * 2, 4);
    word(2, 2);
    word(16, 2);
    wav.append("data");
    word(dataBytes, 4);
    for (int16_t s : samples) {
        word(static_cast<uint16_t>(s), 2);
    }
    // Creates the target's folder first, so writing to a new directory does not fail.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}
