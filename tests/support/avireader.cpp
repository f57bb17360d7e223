#include "tests/support/kivtest.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace kivtest {

AviContents readAvi(const QString &fileName)
{
    AviContents contents;
    AVFormatContext *context = nullptr;
    const QByteArray name = fileName.toLocal8Bit();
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
    return contents;
}

} // namespace kivtest
