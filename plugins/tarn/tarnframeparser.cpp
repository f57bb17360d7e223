/*
 * Turns received recorder bodies into core frames taken from the caller's allocator. Live and
 * archive media meet in convert: parseArchive first rewrites its header as a live one, and parse
 * reduces the three-way outcome to a bool. A payload is media bytes followed by scrambled
 * metadata; the media is checked and copied first, then the metadata is attached through m_cache,
 * the per-channel state kept between calls. Audio is separate and stateless: parseAudioFrame reads
 * the table that TarnAudioFrame::build writes and may fill several channels from one body.
 */
#include "plugins/tarn/tarnframeparser.h"

#include "core/app/ifframe.h"
#include "core/app/qcoretimeutils.h"
#include "core/objects/qmediaframemetatext.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QtEndian>

#include <cstring>

namespace {

// A JFIF picture (JPEG SOI + APP0 "JFIF"); recorders send those as snapshots,
// which are not frames of the stream.
constexpr unsigned char JfifSignature[10] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00,
                                             0x10, 0x4A, 0x46, 0x49, 0x46};
constexpr int JfifSize = int(sizeof JfifSignature);

bool isJfifAt(const char *media, qint64 n, qint64 offset)
{
    // The sum is 64-bit because the offset comes from received data. The comparison is strict, so
    // at least one byte must follow the signature.
    return n > offset + JfifSize && std::memcmp(media + offset, JfifSignature, JfifSize) == 0;
}

// A JFIF picture behind a 16-bit or 32-bit length prefix.
bool isPrefixedJfif(const char *media, int n)
{
    // Zero-filled so that a media part shorter than 4 bytes still gives defined prefix values.
    unsigned char head[4] = {0, 0, 0, 0};
    std::memcpy(head, media, size_t(qBound(0, n, 4)));
    const qint16 s = qFromLittleEndian<qint16>(head);
    // The prefix is divided by 8 and the picture looked for 3 bytes further on: a prefix of 80
    // gives offset 13. The 32-bit form below adds 5 instead, so 80 gives 15.
    qint64 o = qMax<qint64>(0, (qint64(s) >> 3) + 3);
    if (s > 0 && isJfifAt(media, n, o))
        return true;
    const qint32 w = qFromLittleEndian<qint32>(head);
    o = qMax<qint64>(0, (qint64(w) >> 3) + 5);
    return w > 0 && isJfifAt(media, n, o);
}

} // namespace

TarnFrameParser::TarnFrameParser() = default;

TarnFrameParser::~TarnFrameParser() = default;

void TarnFrameParser::clear()
{
    // With meta null, convert cannot match the cached bytes and builds a new text object for the
    // channel's next block.
    for (CacheEntry &entry : m_cache) {
        entry.bytes.clear();
        entry.meta.clear();
    }
}

bool TarnFrameParser::parse(const TarnFrameHeader &header, const char *payload,
                            IfFrameAllocator *allocator, IfFrame **out)
{
    // Skipped and Unusable both become false here; a caller that must tell them apart needs
    // parseArchive's result.
    return convert(header, payload, allocator, out) == Parsed::Frame;
}

TarnFrameParser::Parsed TarnFrameParser::convert(const TarnFrameHeader &header, const char *payload,
                                                 IfFrameAllocator *allocator, IfFrame **out)
{
    // *out is assigned only on the way to Parsed::Frame; the other results leave it as the caller
    // had it.
    if (!allocator || !out || !payload)
        return Parsed::Unusable;
    const int p = header.payloadLength;
    const int m = header.metaLength;
    // The metadata block must lie inside the payload; anything else would
    // make the media part reach outside the received body.
    if (p < 0 || m < 0 || m > p)
        return Parsed::Unusable;
    // Metadata takes the last m bytes: with a payload of 1000 and m of 100, media is bytes 0 to
    // 899 and the block starts at 900.
    const int n = p - m;
    const char *media = payload;

    if (isPrefixedJfif(media, n))
        return Parsed::Unusable;
    if (n > JfifSize && std::memcmp(media, JfifSignature, JfifSize) == 0)
        return Parsed::Unusable;

    IfFrame *frame = nullptr;
    if (header.flags & TarnFrameHeader::FlagText) {
        // Cut short inside its prefix it is dropped rather than made an empty
        // text frame, which would clear the decoder; it is one lost event,
        // and what follows it is sound.
        if (n < TarnMediaText::Size)
            return Parsed::Skipped;
        if (!allocator->allocateText(&frame, TarnMediaText::fromBody(media, n).text))
            return Parsed::Unusable;
    } else {
        // The length test comes first, so the allocator is asked for at least one coded byte and
        // fromBody below has a full header to read.
        if (n <= TarnMediaPart::HeaderSize
            || !allocator->allocate(n - TarnMediaPart::HeaderSize, &frame))
            return Parsed::Unusable;
        const TarnMediaPart picture = TarnMediaPart::fromBody(media, n);
        const int format = picture.format();
        if (picture.check != picture.expectedCheck()
            || (format != FrameFormat::Mpeg4 && format != FrameFormat::Mjpeg
                && format != FrameFormat::H264)) {
            // The frame was allocated before the header was checked, so this exit has to give its
            // reference back.
            frame->release();
            return Parsed::Unusable;
        }
        IfFrameMeta *meta = frame->meta();
        meta->setFormat(format);
        // Sizes travel in units: 240 by 135 units of 8 make 1920 by 1080.
        meta->setWidth(picture.widthUnits * picture.unit());
        meta->setHeight(picture.heightUnits * picture.unit());
        meta->setCodec(picture.codec);
        if (header.flags & TarnFrameHeader::FlagKey1)
            meta->setKeyFrame(1);
        else if (header.flags & TarnFrameHeader::FlagKey2)
            meta->setKeyFrame(2);
        std::memcpy(frame->data(), media + TarnMediaPart::HeaderSize,
                    size_t(n - TarnMediaPart::HeaderSize));
    }

    // From here on text and picture frames are treated alike.
    IfFrameMeta *meta = frame->meta();
    meta->setChannel(header.channel);
    meta->setTime(QCoreTimeUtils::localFileTimeToMSecs(header.time));
    meta->setExtraFlag(header.flags & TarnFrameHeader::FlagExtra);

    if (m != 0) {
        // Compared in place: the block is copied only when it changes.
        const QByteArrayView block(payload + n, m);
        const int channel = header.channel;
        // The channel is compared with ChannelCount before it indexes the cache, because
        // parseArchive passes on its header's channel unchecked. A channel beyond the cache still
        // gets its metadata, built anew for that frame.
        if (channel < TarnProtocol::ChannelCount && m_cache[channel].meta
            && QByteArrayView(m_cache[channel].bytes) == block) {
            meta->setExtension(0, m_cache[channel].meta.get());
        } else {
            // A changed block gets a new object instead of new lines in the cached one, which
            // earlier frames may share.
            QIfPtr<IfFrameMetaText> text(new QMediaFrameMetaText);
            text->setLines(TarnMetadata::unscramble(block.constData(), int(block.size())));
            meta->setExtension(0, text.get());
            if (channel < TarnProtocol::ChannelCount) {
                // Copies the bytes, since the view points into the caller's payload and the cache
                // outlives this call.
                m_cache[channel].bytes = block.toByteArray();
                m_cache[channel].meta = text;
            }
        }
    }
    *out = frame;
    return Parsed::Frame;
}

TarnFrameParser::Parsed TarnFrameParser::parseArchive(const TarnArchiveFrameHeader &header,
                                                      const char *payload,
                                                      IfFrameAllocator *allocator, IfFrame **out)
{
    TarnFrameHeader live;
    live.time = header.time;
    // The live header holds 16 bits, so archive frame 65537 becomes 1.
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
    // Other kinds are converted as pictures without a key frame mark.
    default:
        live.flags = 0;
        break;
    }
    live.reserved = 0;
    live.payloadLength = header.payloadLength;
    return convert(live, payload, allocator, out);
}

// Audio frames

TARN_RECORD_LAYOUT(TarnAudioFrame::Table, TARN_INT(length, 0), TARN_INT(time, 12),
                   TARN_INT(mask, 20), TARN_INT(count, 24), TARN_INT(params, 26),
                   TARN_INT(sampleCounts, 90), TARN_INT(lengths, 154), TARN_INT(channels, 218))

TARN_RECORD_LAYOUT(TarnAudioFrame::CodecHeader, TARN_INT(codec, 2))

QByteArray TarnAudioFrame::build(qint64 recorderTime, const QList<Entry> &entries)
{
    // Entries past MaxEntries are left out, as the table's arrays have no room for them.
    const int count = int(qMin<qsizetype>(entries.size(), MaxEntries));
    // Every entry is read from the start of the audio data: the first entry
    // with samples gives it.
    QByteArray data;
    for (int e = 0; e < count && data.isEmpty(); ++e) {
        const Entry &entry = entries.at(e);
        if (!entry.samples.isEmpty())
            data = CodecHeader {entry.codec}.toBody() + entry.samples;
    }
    Table table;
    // Counts what follows the 12-byte prefix: 320 bytes of samples with their 4-byte codec header
    // give 272 + 324 = 596.
    table.length = TableSize + int(data.size());
    table.time = recorderTime;
    for (int e = 0; e < count; ++e) {
        const Entry &entry = entries.at(e);
        if (entry.channel < 0 || entry.channel >= TarnProtocol::ChannelCount)
            continue;
        table.mask |= 1u << entry.channel;
        // Parameters and sample counts are indexed by channel, lengths and channel numbers by
        // entry; parseAudioFrame goes from the entry to its channel in the same way.
        table.params[entry.channel] = entry.audioParam;
        table.sampleCounts[entry.channel] = entry.sampleCount;
        // The length includes the codec header, so 320 bytes of samples are stored as 324.
        table.lengths[e] = quint16(entry.samples.isEmpty() ? 0 : entry.samples.size() + 4);
        table.channels[e] = quint16(entry.channel);
    }
    table.count = quint16(count);
    return table.toBody() + data;
}

bool parseAudioFrame(const char *body, int length, IfFrameAllocator *allocator,
                     IfFrame *out[TarnProtocol::ChannelCount])
{
    if (!out)
        return true;
    // Cleared before the body is checked, so the caller can read the array after any result.
    // References already in it would be lost, so it must not own frames on entry.
    for (int k = 0; k < TarnProtocol::ChannelCount; ++k)
        out[k] = nullptr;
    if (!body || !allocator || length < TarnAudioFrame::Table::Size)
        return true;
    const TarnAudioFrame::Table table = TarnAudioFrame::Table::fromBody(body, length);
    const qint64 l = table.length;
    const int count = table.count;
    // The table's length must cover the table and fit the body. It is held in 64 bits so that
    // adding the prefix cannot overflow. A malformed body returns true with no frames, because
    // false is kept for a codec other than raw.
    if (length < TarnAudioFrame::PrefixSize + l || l < TarnAudioFrame::TableSize
        || count > TarnAudioFrame::MaxEntries)
        return true;
    const qint64 time = QCoreTimeUtils::localFileTimeToMSecs(table.time);
    const char *data = body + TarnAudioFrame::Table::Size;
    const qint64 present = l - TarnAudioFrame::TableSize;

    bool raw = true;
    for (int e = 0; e < count; ++e) {
        const int k = table.channels[e];
        // The range test must come first: k is then used as a shift count and as an index into the
        // table and out.
        if (k >= TarnProtocol::ChannelCount || !(table.mask & (1u << k)))
            continue;
        const int param = table.params[k];
        const int samples = table.sampleCounts[k];
        int bytes = table.lengths[e];
        if (param == 0 || samples == 0 || bytes > present)
            continue;
        // Every entry's data starts at the start of the audio data; only the
        // codec header moves the samples on.
        const char *sampleData = data;
        if (bytes >= TarnAudioFrame::CodecHeader::Size) {
            if (TarnAudioFrame::CodecHeader::fromBody(data, bytes).codec
                != TarnAudioFrame::CodecRaw) {
                // Remembered for the return value; the loop goes on because later entries may
                // still be converted.
                raw = false;
                continue;
            }
            bytes -= TarnAudioFrame::CodecHeader::Size;
            sampleData += TarnAudioFrame::CodecHeader::Size;
        }
        IfFrame *frame = nullptr;
        if (!allocator->allocateAudio(&frame, samples, param))
            continue;
        const int size = frame->size();
        // The frame's size and the received length can differ. A frame of 320 bytes with 200
        // received gets those 200 and then 120 zero bytes; surplus input is not copied.
        const int copy = qMin(bytes, size);
        if (copy > 0)
            std::memcpy(frame->data(), sampleData, size_t(copy));
        std::memset(frame->data() + copy, 0, size_t(size - copy));
        frame->meta()->setChannel(k);
        frame->meta()->setTime(time);
        // When two entries name the same channel the later one wins, and the earlier frame's
        // reference is released here.
        if (out[k])
            out[k]->release();
        out[k] = frame;
    }
    return raw;
}
