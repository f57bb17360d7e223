// The decode path of a camera: 1080p H.264 through QDecoder into pool
// pictures, against libavcodec's own send/receive loop on the same packets
// with the same thread settings (one thread per decoder). Each iteration
// decodes the whole stream with a fresh decoder.
#include "bench/support/benchstreams.h"
#include "bench/support/plaindecoder.h"
#include "core/app/qifptr.h"
#include "core/app/qmediaframeallocator.h"
#include "core/media/qdecoder.h"
#include "core/media/qvideoacceleration.h"
#include "tests/support/mediatesthelpers.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr int FrameCount = 300;
constexpr int GopSize = 25; // one key frame a second at 25 fps

const std::vector<kivtest::EncodedPacket> &stream()
{
    return kivbench::h264Stream(Width, Height, FrameCount, GopSize);
}

void BM_DecodePath(benchmark::State &state)
{
    const auto &packets = stream();
    if (packets.size() != FrameCount) {
        state.SkipWithError("no H.264 encoder");
        return;
    }
    QVideoAcceleration::setEnabled(false);
    QMediaFrameAllocator pool;
    // Coded frames as the recorder plug-in hands them over: pool frames with
    // their metadata.
    std::vector<QIfPtr<IfFrame>> coded;
    for (const auto &packet : packets) {
        coded.push_back(mediatest::codedFrame(pool, packet, FrameFormat::H264, Width, Height,
                                             /*time*/ 0, /*channel*/ 0));
        if (!coded.back()) {
            state.SkipWithError("allocation failed");
            return;
        }
    }
    int64_t pictures = 0;
    for (auto _ : state) {
        QDecoder *decoder = new QDecoder(&pool);
        for (const auto &frame : coded) {
            IfFrame *picture = nullptr;
            if (decoder->process(frame.get(), &picture)) {
                ++pictures;
                picture->release();
            }
        }
        decoder->deleteThis();
    }
    if (pictures != int64_t(state.iterations()) * FrameCount)
        state.SkipWithError("pictures missing");
    state.SetItemsProcessed(pictures);
}
BENCHMARK(BM_DecodePath)->Unit(benchmark::kMillisecond)->Iterations(4)->Repetitions(3);

void BM_DecodePath_Baseline(benchmark::State &state)
{
    const auto &packets = stream();
    if (packets.size() != FrameCount) {
        state.SkipWithError("no H.264 encoder");
        return;
    }
    std::vector<kivbench::PaddedPacket> padded;
    for (const auto &packet : packets)
        padded.emplace_back(packet.data, packet.key);
    int64_t pictures = 0;
    for (auto _ : state) {
        kivbench::PlainDecoder decoder;
        for (const auto &packet : padded)
            pictures += decoder.decode(packet);
    }
    if (pictures != int64_t(state.iterations()) * FrameCount)
        state.SkipWithError("pictures missing");
    state.SetItemsProcessed(pictures);
}
BENCHMARK(BM_DecodePath_Baseline)->Unit(benchmark::kMillisecond)->Iterations(4)->Repetitions(3);

} // namespace
