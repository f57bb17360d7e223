// GUID lookups sit on every queryInterface and every message creation.
#include "core/app/guid.h"

#include <benchmark/benchmark.h>

#include <QtCore/QHash>
#include <QtCore/QString>

namespace {

constexpr GUID kGuid = "{5493647E-DB2F-4354-BB97-C88B2E47C5F2}"_guid;

// Baseline: the same key kept as text.
void BM_GuidKeyLookup_Baseline(benchmark::State &state)
{
    QHash<QString, int> table;
    for (int i = 0; i < 64; ++i) {
        GUID g = kGuid;
        g.Data1 += i;
        table.insert(g.toString(), i);
    }
    const QString key = kGuid.toString();
    for (auto _ : state)
        benchmark::DoNotOptimize(table.value(key));
}
BENCHMARK(BM_GuidKeyLookup_Baseline);

void BM_GuidKeyLookup(benchmark::State &state)
{
    QHash<GUID, int> table;
    for (int i = 0; i < 64; ++i) {
        GUID g = kGuid;
        g.Data1 += i;
        table.insert(g, i);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(table.value(kGuid));
}
BENCHMARK(BM_GuidKeyLookup);

} // namespace
