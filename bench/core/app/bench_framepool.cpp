// Steady-state cost of a media frame from the pool against plain malloc/free of
// the same buffer. Both touch one byte per page, as a producer filling the
// frame would, so that the page faults of fresh memory are counted.
#include "core/app/qifptr.h"
#include "core/app/qmediaframeallocator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int PageSize = 4096;

void touchPages(quint8 *data, int size)
{
    for (int i = 0; i < size; i += PageSize)
        data[i] = quint8(i);
    benchmark::DoNotOptimize(data);
}

// Sizes: a coded frame (64 KiB) and a 1080p YUV 4:2:0 picture (about 3 MiB).
void frameSizes(benchmark::internal::Benchmark *b)
{
    b->Arg(64 * 1024)->Arg(1920 * 1080 * 3 / 2);
}

void BM_FramePoolAllocate(benchmark::State &state)
{
    QMediaFrameAllocator pool;
    const int size = int(state.range(0));
    for (auto _ : state) {
        IfFrame *frame = nullptr;
        if (!pool.allocate(size, &frame)) {
            state.SkipWithError("allocation failed");
            break;
        }
        touchPages(frame->data(), size);
        frame->release();
    }
}
BENCHMARK(BM_FramePoolAllocate)->Apply(frameSizes);

void BM_FramePoolAllocate_Baseline(benchmark::State &state)
{
    const int size = int(state.range(0));
    for (auto _ : state) {
        auto *data = static_cast<quint8 *>(std::malloc(size_t(size) + PageSize));
        if (!data) {
            state.SkipWithError("allocation failed");
            break;
        }
        touchPages(data, size);
        std::free(data);
    }
}
BENCHMARK(BM_FramePoolAllocate_Baseline)->Apply(frameSizes);

} // namespace
