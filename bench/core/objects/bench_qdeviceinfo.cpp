// A recorder's device description may list tens of thousands of configuration
// entries; the device client and every view read them back through
// QDeviceInfo::configItemKeys, one key per object however many views it has.
// Picking out the repeated objects must stay linear: its cost against only
// making the keys (the baseline) must not grow with the number of entries.
#include "core/objects/qdeviceinfo.h"

#include <benchmark/benchmark.h>

namespace {

// Entries as a description lists them: every object in two views.
QIfPtr<QDeviceInfo> describedEntries(int objects)
{
    QIfPtr<QDeviceInfo> info(new QDeviceInfo(nullptr, QStringLiteral("tarn.001")));
    for (int i = 0; i < objects; ++i) {
        const QString object = QStringLiteral("object%1").arg(i);
        info->addConfigItem(QStringLiteral("general"), object, object, QString());
        info->addConfigItem(QStringLiteral("detail"), object, object, QString());
    }
    return info;
}

// Baseline: the key of every entry, nothing picked out.
void BM_ConfigItemKeys_Baseline(benchmark::State &state)
{
    const QIfPtr<QDeviceInfo> info = describedEntries(int(state.range(0)));
    const int entries = 2 * int(state.range(0));
    for (auto _ : state) {
        QStringList keys;
        keys.reserve(entries);
        for (int i = 0; i < entries; ++i)
            keys.append(info->itemKey(QStringLiteral("object%1").arg(i / 2)));
        benchmark::DoNotOptimize(keys);
    }
}
BENCHMARK(BM_ConfigItemKeys_Baseline)->Arg(1000)->Arg(14000)->Unit(benchmark::kMillisecond);

void BM_ConfigItemKeys(benchmark::State &state)
{
    const QIfPtr<QDeviceInfo> info = describedEntries(int(state.range(0)));
    for (auto _ : state) {
        const QStringList keys = info->configItemKeys();
        benchmark::DoNotOptimize(keys);
    }
}
BENCHMARK(BM_ConfigItemKeys)->Arg(1000)->Arg(14000)->Unit(benchmark::kMillisecond);

} // namespace
