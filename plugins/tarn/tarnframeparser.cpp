#include "plugins/tarn/tarnframeparser.h"

#include "core/app/ifframe.h"
#include "core/app/qcoretimeutils.h"
#include "core/objects/qmediaframemetatext.h"

#include <QtCore/QtEndian>

#include <cstring>

namespace {

// A JFIF picture (JPEG SOI + APP0 "JFIF"); recorders send those as snapshots,
// which are not frames of the stream.
constexpr unsigned char JfifSignature[10] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00,
                                             0x10, 0x4A, 0x46, 0x49, 0x46};
constexpr int JfifSize = int(sizeof JfifSignature);
constexpr int MaxEventTextLength = 99;
constexpr int EventTextPrefix = 4;

bool isJfifAt(const char *media, qint64 n, qint64 offset)
{
    return n > offset + JfifSize && std::memcmp(media + offset, JfifSignature, JfifSize) == 0;
}

// A JFIF picture behind a 16-bit or 32-bit length prefix.
bool isPrefixedJfif(const char *media, int n)
{
    unsigned char head[4] = {0, 0, 0, 0};
    std::memcpy(head, media, size_t(qBound(0, n, 4)));
    const qint16 s = qFromLittleEndian<qint16>(head);
    qint64 o = qMax<qint64>(0, (qint64(s) >> 3) + 3);
    if (s > 0 && isJfifAt(media, n, o))
        return true;
    const qint32 w = qFromLittleEndian<qint32>(head);
    o = qMax<qint64>(0, (qint64(w) >> 3) + 5);
    return w > 0 && isJfifAt(media, n, o);
}

QString eventText(const char *media, int n)
{
    if (n <= EventTextPrefix)
        return {};
    const char *text = media + EventTextPrefix;
    const int limit = qMin(n - EventTextPrefix, MaxEventTextLength);
    const void *nul = std::memchr(text, 0, size_t(limit));
    const int length = nul ? int(static_cast<const char *>(nul) - text) : limit;
    return QString::fromLatin1(text, length);
}

} // namespace

TarnFrameParser::TarnFrameParser() = default;

TarnFrameParser::~TarnFrameParser() = default;

void TarnFrameParser::clear()
{
    for (CacheEntry &entry : m_cache) {
        entry.bytes.clear();
        entry.meta.clear();
    }
}

bool TarnFrameParser::parse(const TarnFrameHeader &header, const char *payload,
                            IfFrameAllocator *allocator, IfFrame **out)
{
    if (!allocator || !out || !payload)
        return false;
    const int p = header.payloadLength;
    const int m = header.metaLength;
    // The metadata block must lie inside the payload; anything else would
    // make the media part reach outside the received body.
    if (p < 0 || m < 0 || m > p)
        return false;
    const int n = p - m;
    const char *media = payload;

    if (isPrefixedJfif(media, n))
        return false;
    if (n > JfifSize && std::memcmp(media, JfifSignature, JfifSize) == 0)
        return false;

    IfFrame *frame = nullptr;
    if (header.flags & TarnFrameHeader::FlagText) {
        if (!allocator->allocateText(&frame, eventText(media, n)))
            return false;
    } else {
        if (n <= TarnMediaPart::HeaderSize
            || !allocator->allocate(n - TarnMediaPart::HeaderSize, &frame))
            return false;
        const quint8 check = quint8(media[0]);
        const quint8 formatByte = quint8(media[1]);
        const quint8 heightUnits = quint8(media[2]);
        const quint8 widthUnits = quint8(media[3]);
        const int format = formatByte & 0x7F;
        if (check != quint8(formatByte + heightUnits + widthUnits)
            || (format != FrameFormat::Mpeg4 && format != FrameFormat::Mjpeg
                && format != FrameFormat::H264)) {
            frame->release();
            return false;
        }
        const int unit = (formatByte & TarnMediaPart::Unit8Flag) ? 8 : 16;
        IfFrameMeta *meta = frame->meta();
        meta->setFormat(format);
        meta->setWidth(widthUnits * unit);
        meta->setHeight(heightUnits * unit);
        meta->setCodec(quint8(media[7]));
        if (header.flags & TarnFrameHeader::FlagKey1)
            meta->setKeyFrame(1);
        else if (header.flags & TarnFrameHeader::FlagKey2)
            meta->setKeyFrame(2);
        std::memcpy(frame->data(), media + TarnMediaPart::HeaderSize,
                    size_t(n - TarnMediaPart::HeaderSize));
    }

    IfFrameMeta *meta = frame->meta();
    meta->setChannel(header.channel);
    meta->setTime(QCoreTimeUtils::localFileTimeToMSecs(header.time));
    meta->setExtraFlag(header.flags & TarnFrameHeader::FlagExtra);

    if (m != 0) {
        const QByteArray block(payload + n, m);
        const int channel = header.channel;
        if (channel < TarnProtocol::ChannelCount && m_cache[channel].meta
            && m_cache[channel].bytes == block) {
            meta->setExtension(0, m_cache[channel].meta.get());
        } else {
            QIfPtr<IfFrameMetaText> text(new QMediaFrameMetaText);
            text->setLines(TarnMetadata::unscramble(block.constData(), int(block.size())));
            meta->setExtension(0, text.get());
            if (channel < TarnProtocol::ChannelCount) {
                m_cache[channel].bytes = block;
                m_cache[channel].meta = text;
            }
        }
    }
    *out = frame;
    return true;
}

bool TarnFrameParser::parseArchive(const TarnArchiveFrameHeader &header, const char *payload,
                                   IfFrameAllocator *allocator, IfFrame **out)
{
    TarnFrameHeader live;
    live.time = header.time;
    live.frameNumber = quint16(header.frameNumber & 0xFFFF);
    live.metaLength = header.metaLength;
    live.channel = quint8(header.channel);
    switch (header.kind) {
    case TarnArchiveFrameHeader::KindKey1:
        live.flags = TarnFrameHeader::FlagKey1;
        break;
    case TarnArchiveFrameHeader::KindKey2:
        live.flags = TarnFrameHeader::FlagKey2;
        break;
    case TarnArchiveFrameHeader::KindText:
        live.flags = TarnFrameHeader::FlagText;
        break;
    default:
        live.flags = 0;
        break;
    }
    live.reserved = 0;
    live.payloadLength = header.payloadLength;
    return parse(live, payload, allocator, out);
}

// Audio frames

namespace {

constexpr int AudioTimeOffset = 12;
constexpr int AudioMaskOffset = 20;
constexpr int AudioCountOffset = 24;
constexpr int AudioParamOffset = 26;
constexpr int AudioSamplesOffset = 90;
constexpr int AudioLengthOffset = 154;
constexpr int AudioChannelOffset = 218;
constexpr int AudioDataOffset = TarnAudioFrame::PrefixSize + TarnAudioFrame::TableSize;

} // namespace

QByteArray TarnAudioFrame::build(qint64 recorderTime, const QList<Entry> &entries)
{
    const int count = int(qMin<qsizetype>(entries.size(), MaxEntries));
    // Every entry is read from the start of the audio data: the first entry
    // with samples gives it.
    QByteArray data;
    for (int e = 0; e < count && data.isEmpty(); ++e) {
        const Entry &entry = entries.at(e);
        if (!entry.samples.isEmpty()) {
            TarnRecord codec(4);
            codec.setU16(2, entry.codec);
            data = codec.bytes() + entry.samples;
        }
    }
    TarnRecord record(AudioDataOffset);
    record.setI32(0, TableSize + int(data.size()));
    record.setI64(AudioTimeOffset, recorderTime);
    quint32 mask = 0;
    for (int e = 0; e < count; ++e) {
        const Entry &entry = entries.at(e);
        if (entry.channel < 0 || entry.channel >= TarnProtocol::ChannelCount)
            continue;
        mask |= 1u << entry.channel;
        record.setU16(AudioParamOffset + 2 * entry.channel, entry.audioParam);
        record.setU16(AudioSamplesOffset + 2 * entry.channel, entry.sampleCount);
        record.setU16(AudioLengthOffset + 2 * e,
                      quint16(entry.samples.isEmpty() ? 0 : entry.samples.size() + 4));
        record.setU16(AudioChannelOffset + 2 * e, quint16(entry.channel));
    }
    record.setU32(AudioMaskOffset, mask);
    record.setU16(AudioCountOffset, quint16(count));
    return record.bytes() + data;
}

bool parseAudioFrame(const char *body, int length, IfFrameAllocator *allocator,
                     IfFrame *out[TarnProtocol::ChannelCount])
{
    if (!out)
        return true;
    for (int k = 0; k < TarnProtocol::ChannelCount; ++k)
        out[k] = nullptr;
    if (!body || !allocator || length < AudioDataOffset)
        return true;
    const TarnRecord table = TarnRecord::fromBody(body, length, AudioDataOffset);
    const qint64 l = table.i32(0);
    const int count = table.u16(AudioCountOffset);
    if (length < TarnAudioFrame::PrefixSize + l || l < TarnAudioFrame::TableSize
        || count > TarnAudioFrame::MaxEntries)
        return true;
    const quint32 mask = table.u32(AudioMaskOffset);
    const qint64 time = QCoreTimeUtils::localFileTimeToMSecs(table.i64(AudioTimeOffset));
    const char *data = body + AudioDataOffset;
    const qint64 present = l - TarnAudioFrame::TableSize;

    bool raw = true;
    for (int e = 0; e < count; ++e) {
        const int k = table.u16(AudioChannelOffset + 2 * e);
        if (k >= TarnProtocol::ChannelCount || !(mask & (1u << k)))
            continue;
        const int param = table.u16(AudioParamOffset + 2 * k);
        const int samples = table.u16(AudioSamplesOffset + 2 * k);
        int bytes = table.u16(AudioLengthOffset + 2 * e);
        if (param == 0 || samples == 0 || bytes > present)
            continue;
        // Every entry's data starts at the start of the audio data; only the
        // codec header moves the samples on.
        const char *sampleData = data;
        if (bytes >= 4) {
            if (qFromLittleEndian<quint16>(data + 2) != TarnAudioFrame::CodecRaw) {
                raw = false;
                continue;
            }
            bytes -= 4;
            sampleData += 4;
        }
        IfFrame *frame = nullptr;
        if (!allocator->allocateAudio(&frame, samples, param))
            continue;
        const int size = frame->size();
        const int copy = qMin(bytes, size);
        if (copy > 0)
            std::memcpy(frame->data(), sampleData, size_t(copy));
        std::memset(frame->data() + copy, 0, size_t(size - copy));
        frame->meta()->setChannel(k);
        frame->meta()->setTime(time);
        if (out[k])
            out[k]->release();
        out[k] = frame;
    }
    return raw;
}
