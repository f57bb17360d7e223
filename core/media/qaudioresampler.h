#pragma once

#include <QtCore/QVector>

#include <array>

// Changes the sample count of blocks of 16-bit little-endian mono audio by
// picking samples at proportional positions (no interpolation, no filtering).
// Output sample j takes input[trunc((j + 1) * inCount / outCount)]; the last
// output sample is always the block's last input sample. When a block is
// stretched, the output samples that fall before its first input sample repeat
// the previous block's last sample, so consecutive blocks join without a step.
//
// One resampler serves one stream on one thread; it has no lock.
class QAudioResampler
{
public:
    QAudioResampler() = default;
    ~QAudioResampler() = default;

    // Converts inCount samples at `in` (2 * inCount bytes) into outCount
    // samples written to `out` (2 * outCount bytes). Blocks of fewer than four
    // input samples are accepted too; without input the output repeats the
    // previous block's last sample. Nothing is written when out is null or
    // outCount is below 1.
    void resample(const char *in, int inCount, char *out, int outCount);

private:
    // The last four input samples seen, oldest first; only the last one is
    // read by the next block.
    std::array<float, 4> m_kept{};
    // Reused from block to block so that steady streaming does not allocate.
    QVector<float> m_input;
    QVector<float> m_output;
};
