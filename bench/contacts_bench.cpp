// The contact picker with the largest list the device can send (10 000 records): turning the
// records into rows when the list arrives, and one type-ahead step (every keystroke scores every
// row).

#include "tools/contact_list.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<wire::ContactRecord> Records()
{
    std::vector<wire::ContactRecord> records(wire::kMaxContacts);
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Full-length names, so that every score walks the whole typed text.
        wire::WriteText(records[i].name, QStringLiteral("  Contact number %1 with a long name").arg(i));
        wire::WriteText(records[i].phone, QStringLiteral(" +41 79 %1 ").arg(5550000 + i));
    }
    return records;
}

void BM_ContactRows(benchmark::State& state)
{
    const std::vector<wire::ContactRecord> records = Records();
    for (auto _ : state)
        benchmark::DoNotOptimize(ContactRows(records));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(records.size()));
}
BENCHMARK(BM_ContactRows)->Unit(benchmark::kMillisecond);

void BM_TypeAhead(benchmark::State& state)
{
    const std::vector<ContactRow> rows = ContactRows(Records());
    const QString typed = QStringLiteral("Contact number 99").left(static_cast<qsizetype>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(BestTypeAheadRow(typed, rows));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rows.size()));
}
BENCHMARK(BM_TypeAhead)->Arg(3)->Arg(17)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
