// The work a clipboard change does on the UI thread before the bytes are handed to the socket:
// taking the text from the clipboard data and building the SetClipboardText request. The socket
// write itself only appends to the socket's buffer.

#include "frame/clipboard_sync.h"
#include "link/requests.h"

#include <QMimeData>

#include <benchmark/benchmark.h>

namespace {

void ClipboardRequest(benchmark::State& state)
{
    QMimeData data;
    data.setText(QString(static_cast<qsizetype>(state.range(0)), QChar(u'x')));
    for (auto _ : state) {
        const auto request = BuildClipboardText(CClipboardSync::TextToSend(&data));
        benchmark::DoNotOptimize(request);
    }
    state.SetBytesProcessed(state.iterations() * (state.range(0) * 2 + 10));
}
BENCHMARK(ClipboardRequest)->Arg(100000)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
