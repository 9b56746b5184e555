// Picture transfer, device copies and device folder listings:
// - a 20 MB file copied PC → device through the bridge in 4096-byte blocks (the simulated device's
//   bridge in a thread of this process, writing into its device folder), against the same bytes
//   sent in 4096-byte pieces over a plain loopback socket to a reader that writes them to a file;
// - a 4000 × 3000 camera JPEG turned into the device-sized Temp.jpg (decode at a scale near the
//   target, bicubic resample, JPEG encode and write), for a 240 × 320 and a 480 × 640 screen;
// - a device folder of 5 000 and 20 000 files listed for the device file window as its worker does
//   (one listing through the bridge, the rows prepared in batches and added to the list's model),
//   with the time until the first batch is in the model; and sorting 20 000 rows by size.

#include "link/bridge_client.h"
#include "platform/image_codecs.h"
#include "sim/device_bridge.h"
#include "tools/device_file_model.h"
#include "tools/transfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cmath>
#include <future>
#include <random>
#include <thread>

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr qint64 kCopyBytes = 20 * 1024 * 1024;

QTemporaryDir& Scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString BigFile()
{
    static const QString path = [] {
        const QString file = Scratch().path() + "/big.bin";
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        std::mt19937 random(7);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (qint64 written = 0; written < kCopyBytes; written += chunk.size()) {
            for (char& c : chunk) {
                c = char(random());
            }
            out.write(chunk);
        }
        return file;
    }();
    return path;
}

// The simulated device's bridge, serving from a thread of its own.
class BridgeThread {
public:
    BridgeThread()
    {
        std::promise<quint16> listening;
        auto port = listening.get_future();
        thread_ = QThread::create([this, &listening] {
            DeviceBridge bridge(Scratch().path() + "/device", "\\My Documents\\My Pictures", BridgeIdentity{});
            bridge.Listen(QHostAddress::LocalHost, 0);
            listening.set_value(bridge.Port());
            QEventLoop loop;  // ended by quit() on the thread
            loop.exec();
        });
        thread_->start();
        port_ = port.get();
    }
    ~BridgeThread()
    {
        thread_->quit();
        thread_->wait();
        delete thread_;
    }
    quint16 Port() const { return port_; }

private:
    QThread* thread_ = nullptr;
    quint16 port_ = 0;
};

void BM_CopyThroughBridge(benchmark::State& state)
{
    static BridgeThread bridge;
    const QString source = BigFile();
    for (auto _ : state) {
        BridgeClient api(QHostAddress::LocalHost, bridge.Port(), 30000);
        RemoteApiSession session(api);
        if (!session.Connected() || !CopyFileToDevice(api, source, "\\Temp\\big.bin")) {
            state.SkipWithError("copy failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * kCopyBytes);
}
BENCHMARK(BM_CopyThroughBridge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The same bytes over a plain loopback connection: 4096-byte sends, a reader writing a file.
void BM_CopyPlainSocket(benchmark::State& state)
{
    const QString source = BigFile();
    QFile in(source);
    in.open(QIODevice::ReadOnly);
    const QByteArray bytes = in.readAll();
    const QString target = Scratch().path() + "/plain.bin";
    for (auto _ : state) {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        ::listen(listener, 1);
        std::thread reader([listener, &target] {
            const int peer = ::accept(listener, nullptr, nullptr);
            QFile out(target);
            out.open(QIODevice::WriteOnly | QIODevice::Truncate);
            char buffer[64 * 1024];
            ssize_t n;
            while ((n = ::recv(peer, buffer, sizeof(buffer), 0)) > 0) {
                out.write(buffer, n);
            }
            out.close();
            ::close(peer);
        });
        const int sender = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(sender, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        QFile file(source);
        file.open(QIODevice::ReadOnly);
        char block[kRemoteCopyBlock];
        qint64 n;
        while ((n = file.read(block, kRemoteCopyBlock)) > 0) {
            for (qint64 sent = 0; sent < n;) {
                const ssize_t s = ::send(sender, block + sent, size_t(n - sent), MSG_NOSIGNAL);
                if (s <= 0) {
                    break;
                }
                sent += s;
            }
        }
        ::close(sender);
        reader.join();
        ::close(listener);
    }
    state.SetBytesProcessed(state.iterations() * kCopyBytes);
}
BENCHMARK(BM_CopyPlainSocket)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A device folder "\\Many<count>" of `count` small files with names of a camera's length.
QString ManyFiles(int count)
{
    const QString device = QStringLiteral("\\Many%1").arg(count);
    const QString host = Scratch().path() + "/device/Many" + QString::number(count);
    if (!QDir(host).exists()) {
        QDir().mkpath(host);
        for (int i = 0; i < count; ++i) {
            QFile file(host + QStringLiteral("/IMG_%1.JPG").arg(i, 6, 10, QChar('0')));
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray(i % 500, 'x'));
        }
    }
    return device;
}

// Rows added to the list at a time, as the window does.
constexpr size_t kRowBatch = 500;

void BM_ListDeviceFolder(benchmark::State& state)
{
    static BridgeThread bridge;
    const QString folder = ManyFiles(int(state.range(0)));
    double firstRowsMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        BridgeClient api(QHostAddress::LocalHost, bridge.Port(), 30000);
        std::vector<DeviceFileEntry> entries;
        {
            RemoteApiSession session(api);
            if (!session.Connected() || !api.ListFolder(folder, entries)) {
                state.SkipWithError("listing failed");
                return;
            }
        }
        CDeviceFileModel model;
        for (size_t from = 0; from < entries.size(); from += kRowBatch) {
            model.Append(PrepareDeviceFileRows(folder, entries, from, kRowBatch, QStringLiteral("Folder")));
            if (from == 0) {
                firstRowsMs = double(clock.nsecsElapsed()) / 1e6;
            }
        }
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["first_rows_ms"] = firstRowsMs;
}
BENCHMARK(BM_ListDeviceFolder)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_SortDeviceFolderBySize(benchmark::State& state)
{
    std::vector<DeviceFileEntry> entries(20000);
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].name = QStringLiteral("IMG_%1.JPG").arg(i, 6, 10, QChar('0'));
        entries[i].size = (i * 7919) % 100003;
    }
    CDeviceFileModel model;
    model.Append(PrepareDeviceFileRows("\\Many", entries, 0, entries.size(), QStringLiteral("Folder")));
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        model.sort(CDeviceFileModel::kSize, order);
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
}
BENCHMARK(BM_SortDeviceFolderBySize)->Unit(benchmark::kMillisecond)->UseRealTime();

// A camera-like picture: smooth light with fine detail, so that the JPEG has a photo's entropy.
QString CameraJpeg()
{
    static const QString path = [] {
        Image24 image(4000, 3000);
        std::mt19937 random(3);
        for (int y = 0; y < image.Height(); ++y) {
            for (int x = 0; x < image.Width(); ++x) {
                const int grain = int(random() % 24);
                image.SetPixel(x, y, {uint8_t(x * 200 / 4000 + grain), uint8_t(y * 200 / 3000 + grain),
                                      uint8_t(128 + 100 * std::sin(x / 37.0) * std::cos(y / 53.0))});
            }
        }
        const QString file = Scratch().path() + "/camera.jpg";
        SaveImage(image, file, ImageType::Jpeg, 90);
        return file;
    }();
    return path;
}

void BM_CameraJpegToTempJpg(benchmark::State& state)
{
    const QString source = CameraJpeg();
    const QSize device(int(state.range(0)), int(state.range(1)));
    const QString target = Scratch().path() + "/Temp.jpg";
    for (auto _ : state) {
        DevicePicture picture;
        if (!LoadPictureForDevice(source, device, picture) || !WriteDeviceJpeg(picture, target)) {
            state.SkipWithError("conversion failed");
            return;
        }
    }
}
BENCHMARK(BM_CameraJpegToTempJpg)->Args({240, 320})->Args({480, 640})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
