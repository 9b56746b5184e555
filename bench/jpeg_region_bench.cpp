// The receiver's decode-and-paste of screen-stream JPEGs against TurboJPEG decoding the same
// data into a plain buffer, which is the most any paste path could reach.
//
// Pairs share a name except for the prefix: Raw/... is tjDecompress2 alone, Paste/... is
// JpegRegionDecoder::decodeInto at the given rotation. Compare their items_per_second
// (pixels per second).

#include "platform/jpeg_stream.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Quality used for every sample; Raw and Paste decode the same JPEG bytes, so both sides of a pair
// see the same data.
constexpr int kQuality = 85;

void FillRect(Image24& image, int x, int y, int w, int h, Rgb c)
{
    // Both loops clip to the picture, so parts of a rectangle outside it are dropped rather than
    // written: FillRect(image, -2, 0, 5, 1, c) on any picture colours only x 0 to 2 of row 0.
    for (int yy = std::max(0, y); yy < std::min(image.Height(), y + h); ++yy) {
        for (int xx = std::max(0, x); xx < std::min(image.Width(), x + w); ++xx)
            image.SetPixel(xx, yy, c);
    }
}

// A handheld's screen: title bar, white list with rows of small dark text, icons, separator
// lines and a soft-key bar. Text is drawn as random strokes in glyph cells.
Image24 DeviceScreen(int width, int height)
{
    // A fixed seed gives the same strokes on every run, so every run decodes the same JPEG data.
    std::mt19937 random(7);
    // The layout is designed at 240 pixels wide and multiplied up: 240 gives scale 1, 480 gives 2.
    const int scale = width / 240;
    Image24 screen(width, height, {255, 255, 255});
    FillRect(screen, 0, 0, width, 26 * scale, {16, 60, 140});
    const int glyphW = 6 * scale;
    const int glyphH = 9 * scale;
    auto text = [&](int x, int y, int letters, Rgb colour) {
        for (int i = 0; i < letters; ++i) {
            if (random() % 6 == 0)
                continue;  // a space
            for (int stroke = 0; stroke < 4; ++stroke) {
                const int sx =
                    x + i * glyphW + static_cast<int>(random() % static_cast<unsigned>(glyphW - scale));
                // At scale 1 the cell is 9 high, so a stroke starts 0 to 6 rows down.
                const int sy = y + static_cast<int>(random() % static_cast<unsigned>(glyphH - 2 * scale));
                // Half the strokes are vertical bars one scale unit wide, half horizontal bars one
                // unit high.
                if (random() % 2 == 0) {
                    FillRect(screen, sx, sy, scale, 2 * scale + static_cast<int>(random() % 4), colour);
                } else {
                    FillRect(screen, sx, sy, 2 * scale + static_cast<int>(random() % 3), scale, colour);
                }
            }
        }
    };
    text(8 * scale, 8 * scale, 14, {255, 255, 255});
    const int rowHeight = 34 * scale;
    // List rows stop before they reach the soft-key bar's margin: at 240 × 320 they start at y 30,
    // 64, … 234, seven rows, because 268 + 34 is not below 290.
    for (int y = 30 * scale, row = 0; y + rowHeight < height - 30 * scale; y += rowHeight, ++row) {
        // The modulo binds to row * 40, so row 0 is (60, 150, 90), row 1 is (100, 130, 90) and row
        // 5 wraps to (70, 100, 90).
        const Rgb icon{static_cast<uint8_t>(60 + row * 40 % 190), static_cast<uint8_t>(150 - row * 20 % 120),
                       90};
        FillRect(screen, 6 * scale, y + 4 * scale, 24 * scale, 24 * scale, icon);
        text(36 * scale, y + 5 * scale, 20 + static_cast<int>(random() % 10), {20, 20, 20});
        text(36 * scale, y + 18 * scale, 28, {110, 110, 110});
        FillRect(screen, 0, y + rowHeight - 1, width, 1, {210, 210, 215});
    }
    FillRect(screen, 0, height - 26 * scale, width, 26 * scale, {40, 40, 48});
    text(10 * scale, height - 18 * scale, 5, {255, 255, 255});
    text(width - 50 * scale, height - 18 * scale, 6, {255, 255, 255});
    return screen;
}

// A photograph-like picture: smooth light, shapes with soft edges, fine texture and noise.
Image24 Photo(int width, int height)
{
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 6.0);
    Image24 photo(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width;
            const double v = static_cast<double>(y) / height;
            const double sky = 1.0 - v;
            const double hill = 0.5 + 0.5 * std::sin(u * 9.0 + std::sin(v * 5.0) * 2.0);
            // A high-frequency pattern that varies from pixel to pixel, giving the encoder fine
            // detail that the smooth sky lacks.
            const double texture = 0.5 + 0.5 * std::sin(x * 0.9) * std::cos(y * 0.7);
            auto channel = [&](double base) {
                // Noise is added per channel and clamped, so values near 0 or 255 never wrap
                // around when cast to a byte.
                return static_cast<uint8_t>(std::clamp(base + noise(random), 0.0, 255.0));
            };
            // hill lies in 0 to 1, so the horizon wanders between 55 % and 65 % of the height.
            const bool ground = v > 0.55 + 0.1 * hill;
            if (ground) {
                photo.SetPixel(
                    x, y,
                    {channel(60 + 50 * texture), channel(110 + 60 * texture * hill), channel(40 + 20 * u)});
            } else {
                photo.SetPixel(x, y,
                               {channel(120 + 80 * sky), channel(160 + 60 * sky), channel(230 - 10 * u)});
            }
        }
    }
    return photo;
}

std::vector<uint8_t> Encode(const Image24& image, const QRect& area)
{
    JpegEncoder encoder;
    encoder.Encode(image, area, kQuality);
    // The bytes are copied into the vector, so the sample keeps them after the encoder is
    // destroyed.
    return {encoder.Data().begin(), encoder.Data().end()};
}

struct Sample {
    std::string name;
    // Size of the whole picture; Paste builds its target screen from it.
    QSize screen;
    std::vector<uint8_t> jpeg;
    // Size of the decoded picture; both benchmarks count their pixels from it.
    QSize region;
};

std::vector<Sample> Samples()
{
    std::vector<Sample> samples;
    for (const QSize size : {QSize(240, 320), QSize(480, 640), QSize(480, 800)}) {
        const std::string dims = std::to_string(size.width()) + "x" + std::to_string(size.height());
        const Image24 device = DeviceScreen(size.width(), size.height());
        const Image24 photo = Photo(size.width(), size.height());
        // Whole-screen samples pass an empty area and use the full size as their region.
        samples.push_back({"screen/" + dims, size, Encode(device, {}), size});
        samples.push_back({"photo/" + dims, size, Encode(photo, {}), size});
        // Region samples are made only at 480 × 640, cut from the same two pictures.
        if (size == QSize(480, 640)) {
            const QRect area(96, 160, 64, 64);
            samples.push_back({"screen/region64", size, Encode(device, area), area.size()});
            samples.push_back({"photo/region64", size, Encode(photo, area), area.size()});
        }
    }
    return samples;
}

void Raw(benchmark::State& state, const Sample& sample)
{
    tjhandle handle = tjInitDecompress();
    const int width = sample.region.width();
    const int height = sample.region.height();
    // TurboJPEG writes rows that start on a 32-byte boundary past the cache, which is slower; the
    // baseline's rows start 4 bytes past one, as the rows of our pictures do, so both sides get
    // the faster placement.
    std::vector<uint8_t> buffer(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 + 64);
    // Moves the start to 4 bytes past a 32-byte boundary, whatever the allocation gave: if data()
    // % 32 is 0 the offset is 4, and if it is 8 the offset is 28, giving 36 ≡ 4. The offset is at
    // most 31, which the 64 spare bytes cover.
    uint8_t* pixels = buffer.data() + (36 - reinterpret_cast<std::uintptr_t>(buffer.data()) % 32) % 32;
    for (auto _ : state) {
        const int result = tjDecompress2(handle, sample.jpeg.data(), sample.jpeg.size(), pixels, width,
                                         width * 3, height, TJPF_RGB, TJFLAG_LIMITSCANS);
        // The result and the memory barrier stop the compiler from dropping a decode whose output
        // is never read.
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
    tjDestroy(handle);
    // One item per decoded pixel, so items_per_second is pixels per second, as in Paste.
    state.SetItemsProcessed(state.iterations() * width * height);
    state.counters["jpeg_bytes"] = static_cast<double>(sample.jpeg.size());
}

void Paste(benchmark::State& state, const Sample& sample, int rotation)
{
    JpegRegionDecoder decoder;
    // Rotation 1 swaps the target's sides, so a 480 × 640 sample is pasted into a 640 × 480
    // screen.
    ScreenPixels screen = rotation == 0 ? ScreenPixels(sample.screen.width(), sample.screen.height())
                                        : ScreenPixels(sample.screen.height(), sample.screen.width());
    for (auto _ : state) {
        // Pasted at the origin; an empty result means the decoder placed nothing, which marks the
        // run as an error.
        const QRect placed = decoder.DecodeInto(sample.jpeg, screen, 0, 0, rotation);
        if (placed.isEmpty())
            state.SkipWithError("region not placed");
        benchmark::DoNotOptimize(placed);
        benchmark::ClobberMemory();
    }
    // Counts region pixels, not target pixels, so the figure compares directly with Raw.
    state.SetItemsProcessed(state.iterations() * sample.region.width() * sample.region.height());
}

}  // namespace

int main(int argc, char** argv)
{
    // Built once, before any benchmark is registered; each sample feeds three benchmarks.
    static const std::vector<Sample> samples = Samples();
    for (const Sample& sample : samples) {
        benchmark::RegisterBenchmark(("Raw/" + sample.name).c_str(), Raw, sample);
        // Names look like "Paste/photo/480x640/rotation0", matching "Raw/photo/480x640" except for
        // the prefix.
        benchmark::RegisterBenchmark(("Paste/" + sample.name + "/rotation0").c_str(), Paste, sample, 0);
        benchmark::RegisterBenchmark(("Paste/" + sample.name + "/rotation1").c_str(), Paste, sample, 1);
    }
    benchmark::Initialize(&argc, argv);
    // Any argument that Google Benchmark did not consume ends the program with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
