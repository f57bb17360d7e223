/*
 * Reads an AVI file in two passes and gathers both results in one AviContents. libavformat goes
 * first and gives the picture size, the codec and the packet counts. The raw bytes are then walked
 * chunk by chunk for header fields, frame data and empty chunks. The second pass runs only when
 * the first found exactly one stream.
 */
#include "tests/support/kivtest.h"

#include <QtCore/QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace kivtest {

namespace {

// Gives 0 when the four bytes do not all lie within the data, so a cut-off header reads as zeros.
quint32 le32(const QByteArray &data, qsizetype at)
{
    if (at < 0 || at + 4 > data.size())
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(data.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Walks the chunks in [begin, end) of an AVI file (RIFF "AVI " and the
// "AVIX" extensions of large files), descending into RIFF and LIST chunks.
void walk(const QByteArray &data, qsizetype begin, qsizetype end, const QByteArray &listType,
          AviContents &contents, bool &streamHeaderSeen)
{
    qsizetype at = begin;
    while (at + 8 <= end) {
        const QByteArray id = data.mid(at, 4);
        const qsizetype size = le32(data, at + 4);
        const qsizetype payload = at + 8;
        // A chunk that claims more than its list holds ends the walk of that list; what was
        // gathered before it stays.
        if (payload + size > end)
            return;
        if (id == "RIFF" || id == "LIST") {
            // The payload opens with the four-byte list type, so the children begin after it.
            walk(data, payload + 4, payload + size, data.mid(payload, 4), contents,
                 streamHeaderSeen);
        } else if (id == "avih" && size >= 20) {
            contents.totalFrames = int(le32(data, payload + 16));
        } else if (id == "strh" && size >= 36 && !streamHeaderSeen
                   && data.mid(payload, 4) == "vids") {
            streamHeaderSeen = true;
            const quint32 scale = le32(data, payload + 20);
            const quint32 rate = le32(data, payload + 24);
            contents.rate = scale > 0 ? double(rate) / scale : 0.0;
            contents.streamLength = int(le32(data, payload + 32));
        } else if ((listType == "movi" || listType == "rec ") && id.startsWith("00")
                   && (id.endsWith("dc") || id.endsWith("db"))) {
            // An empty chunk takes a slot but adds no frame: sizes 500, 0, 300 give frameSlots 0
            // and 2, emptyChunks 1 and chunks 3.
            if (size == 0) {
                ++contents.emptyChunks;
            } else {
                contents.frameSlots.append(contents.chunks);
                contents.frames.append(data.mid(payload, size));
            }
            ++contents.chunks;
        }
        // Chunks are padded to an even length that size leaves out: a size of 5 advances by 8 + 6
        // bytes.
        at = payload + size + (size & 1);
    }
}

} // namespace

AviContents readAvi(const QString &fileName)
{
    AviContents contents;
    AVFormatContext *context = nullptr;
    const QByteArray name = fileName.toLocal8Bit();
    // A failed open frees the context itself, so there is nothing to close here.
    if (avformat_open_input(&context, name.constData(), nullptr, nullptr) < 0)
        return contents;
    if (avformat_find_stream_info(context, nullptr) >= 0 && context->nb_streams == 1) {
        const AVCodecParameters *par = context->streams[0]->codecpar;
        contents.width = par->width;
        contents.height = par->height;
        contents.h264 = par->codec_id == AV_CODEC_ID_H264;
        AVPacket *packet = av_packet_alloc();
        while (av_read_frame(context, packet) >= 0) {
            ++contents.packets;
            if (packet->flags & AV_PKT_FLAG_KEY)
                ++contents.keyPackets;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        contents.ok = true;
    }
    avformat_close_input(&context);

    QFile file(fileName);
    if (contents.ok && file.open(QIODevice::ReadOnly)) {
        const QByteArray data = file.readAll();
        bool streamHeaderSeen = false;
        walk(data, 0, data.size(), QByteArray(), contents, streamHeaderSeen);
    }
    return contents;
}

} // namespace kivtest
