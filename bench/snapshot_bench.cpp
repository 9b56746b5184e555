// Snapshots and drawing at 300 % with the "Pocket PC VGA" skin (560 × 860, a 480 × 640 screen): a
// snapshot to a file in each format (compose, encode, write) against encoding the same picture
// alone with the same library, and the view's paint of the device screen while a rubber band is
// being dragged, against the same paint without one.

#include "app/settings.h"
#include "platform/image_codecs.h"
#include "platform/image_formats.h"
#include "sim/device_screen.h"
#include "support/temp_app_folder.h"
#include "view/orvanta_view.h"
#include "view/snapshot.h"
#include "view/view_geometry.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <png.h>
#ifdef ORVANTA_BENCH_SPNG
#include <spng.h>
#endif

#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

namespace {

constexpr float kZoom = 3.0f;

QImage HomeScreen()
{
    DeviceScreen screen(480, 640);
    ScreenContent content;
    content.now = QDateTime::currentDateTime();
    screen.Render(content);
    return screen.Picture().View().copy();
}

void Send(QWidget& view, QEvent::Type type, QPoint at)
{
    QMouseEvent event(type, QPointF(at), view.mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

// The program folder, settings and a connected view at 300 % with a few drawings on the screen.
struct Scene {
    TempAppFolder folder{true};
    std::unique_ptr<COrvantaView> view;
    QRect screen;

    Scene()
    {
        UseTestCameraBlock();
        ResetSettings();
        AppSettings.Device = QStringLiteral("Pocket PC VGA");
        AppSettings.HideSkin = false;
        AppSettings.Zoom = kZoom;
        AppSettings.CheckSkin = true;
        AppSettings.CheckDrawobject = true;
        view = std::make_unique<COrvantaView>();
        view->SetZoom(kZoom);
        view->resize(ZoomedSkinSize() + QSize(2 * SkinMarginX, 2 * SkinMarginY));
        view->LoadSkin();
        view->SetConnected(true);
        view->SetScreenImage(HomeScreen());
        screen = ScreenRectInView();
        view->Drawing().SetMode(true);
        const QPoint c = screen.center();
        for (int item : {3, 4, 6, 1}) {
            view->Drawing().ChooseGalleryItem(item);
            Send(*view, QEvent::MouseButtonPress, c - QPoint(300, 400));
            Send(*view, QEvent::MouseMove, c + QPoint(item * 40, item * 50));
            Send(*view, QEvent::MouseButtonRelease, c + QPoint(item * 40, item * 50));
        }
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

const int kFormats[] = {1, 3, 4, 7};

void FormatLabel(benchmark::State& state)
{
    static const char* names[] = {"BMP", "JPEG", "PNG", "PCX"};
    state.SetLabel(names[state.range(0)]);
}

void BM_SnapshotToFile(benchmark::State& state)
{
    Scene& scene = TheScene();
    const int code = kFormats[state.range(0)];
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SkinSnap001") + SnapshotExtension(code));
    for (auto _ : state) {
        Image24 image;
        scene.view->ComposeSnapshot(&image, Qt::white);
        QByteArray bytes;
        EncodeImage(image, SnapshotImageType(code), bytes, 85);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        file.write(bytes);
        file.close();
        QFile::remove(path);
        benchmark::DoNotOptimize(bytes.data());
    }
    FormatLabel(state);
}
BENCHMARK(BM_SnapshotToFile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_EncodeOnly(benchmark::State& state)
{
    Image24 image;
    TheScene().view->ComposeSnapshot(&image, Qt::white);
    const int code = kFormats[state.range(0)];
    for (auto _ : state) {
        QByteArray bytes;
        EncodeImage(image, SnapshotImageType(code), bytes, 85);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["pixels"] = image.Width() * image.Height();
    FormatLabel(state);
}
BENCHMARK(BM_EncodeOnly)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_ComposeOnly(benchmark::State& state)
{
    Scene& scene = TheScene();
    Image24 image;
    for (auto _ : state) {
        scene.view->ComposeSnapshot(&image, Qt::white);
        benchmark::DoNotOptimize(image.Bits());
    }
}
BENCHMARK(BM_ComposeOnly)->Unit(benchmark::kMillisecond);

// The PNG of a snapshot at each zlib level and set of row filters: time, and size against libpng's
// default (level 6, every filter), to pick the fastest within a tenth of that size.
struct PngChoice {
    const char* name;
    PngCompression compression;
};
const PngChoice kPngChoices[] = {
    {"level 6, all filters (libpng default)", {6, PNG_ALL_FILTERS}},
    {"level 1, all filters", {1, PNG_ALL_FILTERS}},
    {"level 1, sub", {1, PNG_FILTER_SUB}},
    {"level 1, up", {1, PNG_FILTER_UP}},
    {"level 1, paeth", {1, PNG_FILTER_PAETH}},
    {"level 1, none", {1, PNG_FILTER_NONE}},
    {"level 2, sub", {2, PNG_FILTER_SUB}},
    {"level 2, up", {2, PNG_FILTER_UP}},
    {"level 3, sub", {3, PNG_FILTER_SUB}},
    {"level 3, up", {3, PNG_FILTER_UP}},
    {"level 3, all filters", {3, PNG_ALL_FILTERS}},
    {"level 4, up", {4, PNG_FILTER_UP}},
    {"level 5, up", {5, PNG_FILTER_UP}},
    {"level 6, sub", {6, PNG_FILTER_SUB}},
    {"level 6, up", {6, PNG_FILTER_UP}},
};

void BM_PngCompression(benchmark::State& state)
{
    Image24 image;
    TheScene().view->ComposeSnapshot(&image, Qt::white);
    const PngChoice& choice = kPngChoices[state.range(0)];
    QByteArray reference;
    EncodePng(image, reference, kPngChoices[0].compression);
    QByteArray bytes;
    for (auto _ : state) {
        EncodePng(image, bytes, choice.compression);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["size_vs_default"] = static_cast<double>(bytes.size()) / static_cast<double>(reference.size());
    state.SetLabel(choice.name + std::string(choice.compression.level == kSnapshotPng.level &&
                                                     choice.compression.filters == kSnapshotPng.filters
                                                 ? " (in use)"
                                                 : ""));
}
BENCHMARK(BM_PngCompression)
    ->DenseRange(0, static_cast<int>(std::size(kPngChoices)) - 1)
    ->Unit(benchmark::kMillisecond);

#ifdef ORVANTA_BENCH_SPNG
// The same choices through libspng, row by row from the picture's rows.
void BM_SpngCompression(benchmark::State& state)
{
    Image24 image;
    TheScene().view->ComposeSnapshot(&image, Qt::white);
    const PngChoice& choice = kPngChoices[state.range(0)];
    QByteArray reference;
    EncodePng(image, reference, kPngChoices[0].compression);
    std::size_t size = 0;
    for (auto _ : state) {
        spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
        spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
        spng_ihdr header{};
        header.width = static_cast<uint32_t>(image.Width());
        header.height = static_cast<uint32_t>(image.Height());
        header.bit_depth = 8;
        header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
        spng_set_ihdr(ctx, &header);
        spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, choice.compression.level);
        // libspng's filter choice bits are libpng's.
        spng_set_option(ctx, SPNG_FILTER_CHOICE, choice.compression.filters);
        spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
        const auto rowBytes = static_cast<std::size_t>(image.Width()) * 3;
        for (int y = 0; y < image.Height(); ++y) {
            spng_encode_row(ctx, image.Row(y), rowBytes);
        }
        int error = 0;
        void* png = spng_get_png_buffer(ctx, &size, &error);
        benchmark::DoNotOptimize(png);
        std::free(png);
        spng_ctx_free(ctx);
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["size_vs_default"] = static_cast<double>(size) / static_cast<double>(reference.size());
    state.SetLabel(choice.name);
}
BENCHMARK(BM_SpngCompression)
    ->DenseRange(0, static_cast<int>(std::size(kPngChoices)) - 1)
    ->Unit(benchmark::kMillisecond);
#endif

// One streamed frame's paint: the device screen is stretched into the back buffer and the damaged
// area is copied to the window with the overlay (and, with range 1, the rubber band) on top. With a
// band the pointer also moves each time, so its old and new place are repainted too.
void BM_FramePaint(benchmark::State& state)
{
    Scene& scene = TheScene();
    COrvantaView& view = *scene.view;
    const bool band = state.range(0) == 1;
    const QPoint c = scene.screen.center();
    view.Drawing().ChooseGalleryItem(5);
    if (band) {
        Send(view, QEvent::MouseButtonPress, c - QPoint(400, 500));
    }
    QImage window(view.size(), QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state) {
        QRegion damage(scene.screen);
        if (band) {
            step = (step + 7) % 200;
            const QRect before = view.Drawing().Current()->Bounds();
            Send(view, QEvent::MouseMove, c + QPoint(step, step));
            damage += before.united(view.Drawing().Current()->Bounds());
        }
        view.render(&window, QPoint(), damage, QWidget::DrawChildren);
        benchmark::DoNotOptimize(window.bits());
    }
    if (band) {
        Send(view, QEvent::MouseButtonRelease, c);
        view.ClearDrawings();
    }
    state.SetLabel(band ? "rubber band" : "no band");
}
BENCHMARK(BM_FramePaint)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
