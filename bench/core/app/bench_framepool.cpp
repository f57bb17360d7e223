// Steady-state cost of a media frame from the pool against plain malloc/free of
// the same buffer. Both touch one byte per page, as a producer filling the
// frame would, so that the page faults of fresh memory are counted.
#include "bench/support/benchstreams.h"
#include "core/app/qifptr.h"
#include "core/app/qmediaframeallocator.h"

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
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

// Several decoders at once: 8 threads, each holding the last few pictures
// of a stream and asking for a mix of sizes from CIF to 1080p (YUV 4:2:0).
// Both sides warm up first, so the measured loop is the steady state; the
// counter "minflt_per_frame" gives the minor page faults per picture there.
constexpr int MixedThreads = 8;
constexpr int HeldPictures = 3;
constexpr std::array<int, 4> MixedSizes = {
    352 * 288 * 3 / 2, // CIF
    704 * 576 * 3 / 2, // 4CIF
    1280 * 720 * 3 / 2, // 720p
    1920 * 1080 * 3 / 2, // 1080p
};

quint8 *bufferData(IfFrame *frame)
{
    return frame->data();
}
quint8 *bufferData(quint8 *data)
{
    return data;
}

template<class Alloc, class Free>
void mixedSizes(benchmark::State &state, Alloc allocate, Free release)
{
    using Buffer = decltype(allocate(0));
    std::array<Buffer, HeldPictures> held {};
    std::array<int, HeldPictures> heldSizes {};
    // Each thread its own order of sizes, as unrelated streams would ask.
    unsigned next = unsigned(state.thread_index()) * 2654435761u;
    auto step = [&](int slot) {
        next = next * 1103515245u + 12345u;
        const int size = MixedSizes[(next >> 16) % MixedSizes.size()];
        if (held[slot])
            release(held[slot]);
        held[slot] = allocate(size);
        heldSizes[slot] = size;
        if (held[slot])
            touchPages(bufferData(held[slot]), size);
        return held[slot] != Buffer {};
    };
    for (int i = 0; i < 200; ++i)
        step(i % HeldPictures);

    static std::atomic<long> faultsBefore;
    if (state.thread_index() == 0)
        faultsBefore = kivbench::minorFaults();
    int slot = 0;
    for (auto _ : state) {
        if (!step(slot)) {
            state.SkipWithError("allocation failed");
            break;
        }
        slot = (slot + 1) % HeldPictures;
    }
    if (state.thread_index() == 0) {
        // After the loop's closing barrier: every thread's loop is done.
        const double frames = double(state.iterations()) * state.threads();
        state.counters["minflt_per_frame"]
            = double(kivbench::minorFaults() - faultsBefore) / frames;
    }
    for (Buffer &buffer : held) {
        if (buffer)
            release(buffer);
    }
}

QMediaFrameAllocator &sharedPool()
{
    static QMediaFrameAllocator pool;
    return pool;
}

void BM_FramePoolMixedSizes(benchmark::State &state)
{
    QMediaFrameAllocator &pool = sharedPool();
    mixedSizes(
        state,
        [&pool](int size) {
            IfFrame *frame = nullptr;
            pool.allocate(size, &frame);
            return frame;
        },
        [](IfFrame *frame) { frame->release(); });
}
BENCHMARK(BM_FramePoolMixedSizes)->Threads(MixedThreads)->Repetitions(3);

void BM_FramePoolMixedSizes_Baseline(benchmark::State &state)
{
    mixedSizes(
        state, [](int size) { return static_cast<quint8 *>(std::malloc(size_t(size) + PageSize)); },
        [](quint8 *data) { std::free(data); });
}
BENCHMARK(BM_FramePoolMixedSizes_Baseline)->Threads(MixedThreads)->Repetitions(3);

} // namespace
