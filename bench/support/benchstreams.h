#pragma once

// Test streams shared by the video benchmarks, encoded once per process.

#include "tests/support/kivtest.h"

#include <vector>

namespace kivbench {

// `frames` pictures of width x height as H.264 (no B-frames), a key frame
// every `gopSize`; empty when libx264 cannot be opened. The fast gradient by
// default; a camera-like stream (noise, High profile, CABAC, deblocking)
// costs a decoder what a camera does.
const std::vector<kivtest::EncodedPacket> &
h264Stream(int width, int height, int frames, int gopSize,
           kivtest::TestPictures pictures = kivtest::TestPictures::Gradient);

// Minor page faults of the process so far.
long minorFaults();
// CPU time (user + system) of the process so far, in microseconds.
double processCpuMicros();

} // namespace kivbench
