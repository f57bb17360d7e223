#pragma once

// The baseline of the video benchmarks: libavcodec's H.264 decoder driven by
// a bare send/receive loop, with the thread settings the project's decoders
// use (one thread per decoder, no frame or slice threads).

#include <QtCore/QByteArray>

#include <cstddef>
#include <map>
#include <vector>

struct AVBufferPool;
struct AVBufferRef;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace kivbench {

// A coded frame copied once into a buffer with FFmpeg's zero padding.
class PaddedPacket
{
public:
    explicit PaddedPacket(const QByteArray &data, bool key);
    const unsigned char *data() const { return m_bytes.data(); }
    int size() const { return m_size; }
    bool key() const { return m_key; }

private:
    std::vector<unsigned char> m_bytes;
    int m_size;
    bool m_key;
};

// Picture buffers that outlive the decoders, as the project's frame pool
// does: a decoder made with the pool takes its pictures from it (through
// get_buffer2), so a fresh decoder finds the buffers of the last one.
// Single-threaded like the decoders; outlives every decoder and picture.
class PlainPicturePool
{
public:
    PlainPicturePool() = default;
    ~PlainPicturePool();
    PlainPicturePool(const PlainPicturePool &) = delete;
    PlainPicturePool &operator=(const PlainPicturePool &) = delete;

    // A buffer of `size` bytes; null when out of memory.
    AVBufferRef *get(std::size_t size);

private:
    std::map<std::size_t, AVBufferPool *> m_pools;
};

class PlainDecoder
{
public:
    // With a scale size each picture is also scaled to it (YUV 4:2:0, fast
    // bilinear), as a display would. With a pool the pictures come from it;
    // otherwise from libavcodec's own pool, which dies with the decoder.
    explicit PlainDecoder(int scaleWidth = 0, int scaleHeight = 0,
                          PlainPicturePool *pool = nullptr);
    ~PlainDecoder();
    PlainDecoder(const PlainDecoder &) = delete;
    PlainDecoder &operator=(const PlainDecoder &) = delete;

    bool isOpen() const { return m_context != nullptr; }
    // Sends one packet and takes every picture ready; answers how many.
    int decode(const PaddedPacket &packet);

private:
    void scale();

    AVCodecContext *m_context = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    SwsContext *m_sws = nullptr;
    AVFrame *m_scaled = nullptr;
    int m_scaleWidth;
    int m_scaleHeight;
};

} // namespace kivbench
