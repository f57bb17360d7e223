/*
 * Checks how the resampler fits a block of 16-bit samples into another number of samples by
 * picking input samples, without mixing them. The helpers turn sample values into little-endian
 * bytes and back, because resample() works on raw bytes. The resampler remembers the last sample
 * of a block for the start of the next, so tests either use a fresh one or call run() in a fixed
 * order to build up that state.
 */
#include "core/media/qaudioresampler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<char> toBytes(const std::vector<std::uint16_t> &samples)
{
    std::vector<char> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        // Low byte first: 0x8001 becomes 01 80.
        bytes[2 * i] = char(samples[i] & 0xFF);
        bytes[2 * i + 1] = char(samples[i] >> 8);
    }
    return bytes;
}

std::vector<std::uint16_t> run(QAudioResampler &r, const std::vector<std::uint16_t> &in, int outCount)
{
    const std::vector<char> inBytes = toBytes(in);
    // Prefilled so that output left unwritten reads back as 0x5555 and not as a plausible 0.
    std::vector<char> outBytes(size_t(outCount) * 2, char(0x55));
    r.resample(inBytes.data(), int(in.size()), outBytes.data(), outCount);
    std::vector<std::uint16_t> out(static_cast<size_t>(outCount));
    for (int i = 0; i < outCount; ++i) {
        // The casts to uint8_t prevent sign extension where char is signed; byte 0x80 would
        // otherwise spread ones into the high byte.
        out[size_t(i)] = std::uint16_t(std::uint8_t(outBytes[size_t(2 * i)])
                                       | (std::uint8_t(outBytes[size_t(2 * i + 1)]) << 8));
    }
    return out;
}

using Samples = std::vector<std::uint16_t>;

TEST(QAudioResampler, PicksSamplesAtProportionalPositions)
{
    struct Case
    {
        const char *name;
        Samples in;
        int outCount;
        Samples expected;
    };
    // A fresh resampler each time: a stretched first block starts with 0.
    const Case cases[] = {
        {"same count", {10, 11, 12, 13}, 4, {11, 12, 13, 13}},
        {"stretch x2", {10, 11, 12, 13}, 8, {0, 11, 11, 12, 12, 13, 13, 13}},
        {"shrink /2", {10, 11, 12, 13, 14, 15, 16, 17}, 4, {12, 14, 16, 17}},
        {"single output", {10, 11, 12, 13}, 1, {13}},
        {"stretch x3", {10, 11, 12, 13}, 12, {0, 0, 11, 11, 11, 12, 12, 12, 13, 13, 13, 13}},
    };
    for (const Case &c : cases) {
        QAudioResampler r;
        EXPECT_EQ(run(r, c.in, c.outCount), c.expected) << c.name;
    }
}

TEST(QAudioResampler, StretchedBlockStartsWithPreviousBlocksLastSample)
{
    QAudioResampler r;
    run(r, {1, 2, 3, 4, 5, 6}, 6);
    EXPECT_EQ(run(r, {10, 11, 12, 13}, 8), (Samples{6, 11, 11, 12, 12, 13, 13, 13}));
    // Short blocks still carry their last sample forward.
    run(r, {40, 41}, 2);
    EXPECT_EQ(run(r, {20, 21, 22, 23}, 8).front(), 41);
}

TEST(QAudioResampler, SampleValuesSurviveUnchanged)
{
    // Every 16-bit pattern, 0x8000 and 0xFFFF included, comes back as it went in.
    Samples all(65536);
    for (int v = 0; v < 65536; ++v)
        all[size_t(v)] = std::uint16_t(v);
    QAudioResampler r;
    Samples out = run(r, all, 65536);
    EXPECT_EQ(out.back(), 0xFFFF);
    // At equal counts each output is the next input sample, so the values appear shifted by one
    // place.
    for (int j = 0; j + 1 < 65536; ++j)
        ASSERT_EQ(out[size_t(j)], std::uint16_t(j + 1)) << j;
    EXPECT_EQ(run(r, {0x8000, 0x8000, 0x8000, 0x8000}, 2), (Samples{0x8000, 0x8000}));
}

TEST(QAudioResampler, DegenerateBlocksAreHarmless)
{
    QAudioResampler r;
    run(r, {7, 8, 9, 10}, 4);
    // No input: the output holds the last sample seen.
    std::vector<char> out(8, 0);
    r.resample(nullptr, 0, out.data(), 4);
    // Bytes 6 and 7 are the low and high byte of the fourth sample, which repeats the 10 that
    // ended the block before.
    EXPECT_EQ(std::uint8_t(out[6]), 10);
    EXPECT_EQ(std::uint8_t(out[7]), 0);
    // No output: nothing is written and nothing breaks.
    const std::vector<char> in = toBytes({1, 2, 3, 4});
    r.resample(in.data(), 4, nullptr, 4);
    r.resample(in.data(), 4, out.data(), 0);
    // Extreme stretch stays inside the block.
    EXPECT_EQ(run(r, {1, 2, 3, 4}, 100000).back(), 4);
}

} // namespace
