/*
 * Changes the number of 16-bit little-endian samples in a block by picking existing samples,
 * without interpolation. Each call converts the input to floats, fills m_output and writes it back
 * as bytes. m_kept carries the latest samples into the next call, so blocks of one stream must
 * arrive in order on the same object.
 */
#include "core/media/qaudioresampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The two bytes are read as unsigned, so results run from 0 to about 2.0: 0xFFFF gives 65535 /
// 32767.
float toFloat(const char *bytes)
{
    const auto lo = static_cast<std::uint8_t>(bytes[0]);
    const auto hi = static_cast<std::uint8_t>(bytes[1]);
    const unsigned v = unsigned(lo) | (unsigned(hi) << 8);
    return float(double(v) / 32767.0);
}

void fromFloat(float f, char *bytes)
{
    // The 64-bit step holds values above the signed 16-bit range before the low 16 bits are taken.
    const auto v = static_cast<std::uint16_t>(static_cast<std::int64_t>(std::trunc(f * 32767.0f)));
    bytes[0] = char(v & 0xFF);
    bytes[1] = char(v >> 8);
}

} // namespace

void QAudioResampler::resample(const char *in, int inCount, char *out, int outCount)
{
    if (!out || outCount < 1)
        return;
    if (!in)
        inCount = 0;
    inCount = std::max(inCount, 0);

    m_input.resize(inCount);
    for (int i = 0; i < inCount; ++i)
        m_input[i] = toFloat(in + 2 * i);
    m_output.resize(outCount);

    const float previous = m_kept[3];
    if (inCount == 0) {
        // Null or empty input repeats the last known sample and leaves m_kept as it was.
        std::fill(m_output.begin(), m_output.end(), previous);
    } else {
        const float inF = float(double(inCount));
        const float outF = float(double(outCount));
        const auto position = [&](int j) { return (float(double(j + 1)) * inF) / outF; };

        int j = 0;
        // When stretching, positions below 1 still belong to the previous block. From 4 to 8
        // samples, j = 0 lies at 0.5 and repeats the old sample; j = 1 lies at 1.0 and takes
        // m_input[1].
        if (inF / outF < 1.0f) {
            for (; j < outCount - 1 && position(j) < 1.0f; ++j)
                m_output[j] = previous;
        }
        for (; j < outCount - 1; ++j) {
            // Float rounding can put the position on inCount itself for
            // extreme ratios; stay inside the block.
            const int index = std::min(int(position(j)), inCount - 1);
            m_output[j] = m_input[index];
        }
        m_output[outCount - 1] = m_input[inCount - 1];

        // Keep the last four samples, oldest first, even for short blocks.
        const int take = std::min(inCount, 4);
        // With two new samples x y, a b c d becomes c d x y; with four or more, nothing old
        // remains.
        std::copy(m_kept.begin() + take, m_kept.end(), m_kept.begin());
        std::copy(m_input.end() - take, m_input.end(), m_kept.end() - take);
    }

    for (int j = 0; j < outCount; ++j)
        fromFloat(m_output[j], out + 2 * j);
}
