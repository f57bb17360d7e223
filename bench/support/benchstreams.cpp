/*
 * Supplies the benchmarks with encoded H.264 streams and with resource counters of the process. A
 * stream is encoded on the first request for its parameters and kept in a static map.
 */
#include "bench/support/benchstreams.h"

#include <sys/resource.h>

#include <map>
#include <mutex>
#include <tuple>

namespace kivbench {

const std::vector<kivtest::EncodedPacket> &h264Stream(int width, int height, int frames,
                                                      int gopSize, kivtest::TestPictures pictures)
{
    static std::mutex lock;
    static std::map<std::tuple<int, int, int, int, kivtest::TestPictures>,
                    std::vector<kivtest::EncodedPacket>>
        streams;
    // Held during encoding as well, so threads asking for the same stream encode it once. The
    // returned reference stays valid because map entries do not move and none is erased.
    std::lock_guard<std::mutex> locker(lock);
    const auto key = std::make_tuple(width, height, frames, gopSize, pictures);
    auto it = streams.find(key);
    if (it == streams.end())
        it = streams
                 .emplace(key,
                          kivtest::encodeTestStream(kivtest::TestCodec::H264, width, height, frames,
                                                    gopSize, pictures))
                 .first;
    return it->second;
}

long minorFaults()
{
    // RUSAGE_SELF covers all threads of the process.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double processCpuMicros()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

} // namespace kivbench
