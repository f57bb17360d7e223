// The decode path of a camera: H.264 through QDecoder into pool pictures,
// against libavcodec's own send/receive loop on the same packets with the
// same thread settings (one thread per decoder). Each iteration decodes the
// whole stream with a fresh decoder; both sides keep their picture buffers
// across iterations (ours in the frame pool, the baseline's in a buffer pool
// of its own). Two streams: the fast 1080p gradient and a camera-like 720p
// one (noise, High profile, CABAC, deblocking). The ratio is taken from the
// median of the repetitions.
#include "bench/support/benchstreams.h"
#include "bench/support/plaindecoder.h"
#include "core/app/qifptr.h"
#include "core/app/qmediaframeallocator.h"
#include "core/media/qdecoder.h"
#include "core/media/qvideoacceleration.h"
#include "tests/support/mediatesthelpers.h"

#include <benchmark/benchmark.h>

namespace {

struct Stream
{
    int width;
    int height;
    int frames;
    kivtest::TestPictures pictures;
};

constexpr int GopSize = 25; // one key frame a second at 25 fps
constexpr Stream Gradient1080 {1920, 1080, 300, kivtest::TestPictures::Gradient};
constexpr Stream Camera720 {1280, 720, 125, kivtest::TestPictures::CameraLike};

const std::vector<kivtest::EncodedPacket> &packetsOf(const Stream &stream)
{
    return kivbench::h264Stream(stream.width, stream.height, stream.frames, GopSize,
                                stream.pictures);
}

void BM_DecodePath(benchmark::State &state, Stream stream)
{
    const auto &packets = packetsOf(stream);
    if (packets.size() != size_t(stream.frames)) {
        state.SkipWithError("no H.264 encoder");
        return;
    }
    QVideoAcceleration::setEnabled(false);
    QMediaFrameAllocator pool;
    // Coded frames as the recorder plug-in hands them over: pool frames with
    // their metadata.
    std::vector<QIfPtr<IfFrame>> coded;
    for (const auto &packet : packets) {
        coded.push_back(mediatest::codedFrame(pool, packet, FrameFormat::H264, stream.width,
                                              stream.height, /*time*/ 0, /*channel*/ 0));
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
    if (pictures != int64_t(state.iterations()) * stream.frames)
        state.SkipWithError("pictures missing");
    state.SetItemsProcessed(pictures);
}

void BM_DecodePath_Baseline(benchmark::State &state, Stream stream)
{
    const auto &packets = packetsOf(stream);
    if (packets.size() != size_t(stream.frames)) {
        state.SkipWithError("no H.264 encoder");
        return;
    }
    std::vector<kivbench::PaddedPacket> padded;
    for (const auto &packet : packets)
        padded.emplace_back(packet.data, packet.key);
    kivbench::PlainPicturePool pool;
    int64_t pictures = 0;
    for (auto _ : state) {
        kivbench::PlainDecoder decoder(0, 0, &pool);
        for (const auto &packet : padded)
            pictures += decoder.decode(packet);
    }
    if (pictures != int64_t(state.iterations()) * stream.frames)
        state.SkipWithError("pictures missing");
    state.SetItemsProcessed(pictures);
}

BENCHMARK_CAPTURE(BM_DecodePath, gradient1080, Gradient1080)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(5);
BENCHMARK_CAPTURE(BM_DecodePath_Baseline, gradient1080, Gradient1080)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(5);
BENCHMARK_CAPTURE(BM_DecodePath, camera720, Camera720)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(5);
BENCHMARK_CAPTURE(BM_DecodePath_Baseline, camera720, Camera720)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(5);

} // namespace
