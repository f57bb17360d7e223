// Fuzz target: the recorder plug-in's readers of recorder frames. The
// input's first byte picks the frame kind, the rest is the frame body:
//   0 live media frame (frame 14: header, picture or text event, metadata)
//   1 archive frame (frame 1004, playback and export)
//   2 audio frame (frame 37)
//   3 archive map reply (frame 17) into a core archive map
//   4 the fixed-size records (login reply, objects, I/O words, status text,
//     events, server state, recorded range, seek reply) and a metadata block
// Each reader is called as its connection calls it, after the same checks.

#include "fuzz/fuzzseeds.h"

#include "core/app/ifframe.h"
#include "core/app/qcoretimeutils.h"
#include "core/app/qmediaframeallocator.h"
#include "core/objects/qcorearchivemap.h"
#include "plugins/tarn/qtarnarchive.h"
#include "plugins/tarn/qtarnarchiveconnectionmap.h"
#include "plugins/tarn/tarnarchiveprotocol.h"
#include "plugins/tarn/tarnframeparser.h"

#include <cstdint>
#include <limits>

namespace {

// Each input becomes an exact copy of its body, and the kind byte sends that copy to one function.
// The media and map functions first apply the length and range checks that their parsers leave to
// the caller, and drop a refused input without a word. Audio and fixed-size records go in
// unchecked, so those readers face short and empty bodies themselves. Frames come from one pool
// shared by all inputs, and whoever receives a frame must release it. The seeds are built with the
// plug-in's own serializers and start with the same kind byte.
enum Kind { LiveFrame, ArchiveFrame, AudioFrame, MapReply, Records, KindCount };

QMediaFrameAllocator &allocator()
{
    static QMediaFrameAllocator pool;
    return pool;
}

// Twice through one parser: the second frame meets the cached metadata.
void liveFrame(const char *data, int length)
{
    // The header is read at fixed offsets, so a shorter body stops here; this also keeps out the
    // null pointer that stands for an empty body.
    if (length < TarnFrameHeader::Size)
        return;
    const TarnFrameHeader header = TarnFrameHeader::fromBody(data, length);
    // parse gets a pointer but no buffer length, so the payload the header claims must be proved
    // present first. A negative length is refused separately because it would shrink the sum and
    // pass, and the sum is made in 64 bits so that a claim near the int maximum cannot overflow.
    // Bytes after the payload are allowed.
    if (header.payloadLength < 0
        || qint64(length) < qint64(TarnFrameHeader::Size) + header.payloadLength
        || header.channel >= TarnProtocol::ChannelCount)
        return;
    TarnFrameParser parser;
    for (int i = 0; i < 2; ++i) {
        IfFrame *frame = nullptr;
        if (parser.parse(header, data + TarnFrameHeader::Size, &allocator(), &frame) && frame)
            frame->release();
    }
}

void archiveFrame(const char *data, int length)
{
    if (length < TarnArchiveFrameHeader::Size)
        return;
    const TarnArchiveFrameHeader header = TarnArchiveFrameHeader::fromBody(data, length);
    // The cast does the work of a sign check: a payloadLength of -1 becomes 4294967295, more than
    // an int length can reach, so it is refused here. The 64-bit sum cannot wrap.
    if (quint64(length) < quint64(TarnArchiveFrameHeader::Size) + quint32(header.payloadLength))
        return;
    if (header.channel > 31 || header.time <= 0)
        return;
    TarnFrameParser parser;
    for (int i = 0; i < 2; ++i) {
        IfFrame *frame = nullptr;
        // parseArchive reports an outcome rather than a bool, and a frame is taken and released
        // only when that outcome is Frame.
        if (parser.parseArchive(header, data + TarnArchiveFrameHeader::Size, &allocator(), &frame)
                == TarnFrameParser::Parsed::Frame
            && frame)
            frame->release();
    }
}

void audioFrame(const char *data, int length)
{
    // One slot per channel. The array has no initial values and the loop below reads each slot, so
    // this relies on parseAudioFrame writing them all, with null where there is no frame.
    IfFrame *frames[TarnProtocol::ChannelCount];
    parseAudioFrame(data, length, &allocator(), frames);
    for (IfFrame *frame : frames) {
        if (frame)
            frame->release();
    }
}

void mapReply(const char *data, int length)
{
    TarnRecordingMap map;
    if (!TarnRecordingMap::fromBody(data, length, &map))
        return;
    if (!(map.flags & TarnRecordingMap::FlagValid))
        return;
    if (length < TarnRecordingMap::HeaderSize + qint64(map.payloadLength))
        return;
    // Run-length data can expand far beyond the input's size, so the decoded lengths are measured
    // before anything is decoded. Each array is held to the limit by itself, and one of exactly
    // the limit still passes.
    constexpr qint64 limit = QTarnArchiveConnectionMap::MaxDecodedCells;
    if (QTarnArchiveConnectionMap::decodedLength(map.array1) > limit
        || QTarnArchiveConnectionMap::decodedLength(map.array2) > limit
        || QTarnArchiveConnectionMap::decodedLength(map.array3) > limit)
        return;
    QList<qint32> cells1, cells2, cells3;
    runLengthDecode(map.array1, cells1);
    runLengthDecode(map.array2, cells2);
    runLengthDecode(map.array3, cells3);
    // One target takes both updates, so the second meets a map already filled by the first.
    const QIfPtr<QCoreArchiveMap> target(new QCoreArchiveMap);
    // Channels 0 and 31 only: the others read the same cells through another bit.
    for (int channel : {0, 31}) {
        const QList<int> colours =
            QTarnArchiveConnectionMap::cellColours(channel, cells1, cells2, cells3);
        target->update(QCoreTimeUtils::localFileTimeToMSecs(map.rangeBegin),
                       QCoreTimeUtils::localFileTimeToMSecs(map.rangeEnd),
                       QCoreTimeUtils::localFileTimeToMSecs(map.coveredBegin),
                       QCoreTimeUtils::localFileTimeToMSecs(map.coveredEnd), colours.constData(),
                       int(colours.size()));
    }
}

void records(const char *data, int length)
{
    // The same bytes go through each reader whatever record they were built as, and the results
    // are dropped: only the reading matters. No length is checked first, so a reader may get null
    // with length 0.
    TarnLoginReply::fromBody(data, length);
    TarnLoginReply::resultOf(data, length);
    TarnCameraRecord::fromBody(data, length).cameraType();
    TarnNameRecord::fromBody(data, length);
    TarnAudioNameRecord::fromBody(data, length);
    TarnStateMasks::fromBody(data, length);
    TarnStatusText status;
    TarnStatusText::fromBody(data, length, &status);
    TarnEventRecord::fromBody(data, length);
    TarnServerState::fromBody(data, length);
    TarnArchiveRange::fromBody(data, length);
    TarnArchiveSeekReply::fromBody(data, length);
    // The indexes are fixed whatever the length, so a short body also asks for integers past its
    // end.
    for (int i = 0; i < 4; ++i)
        TarnProtocol::intAt(data, length, i);
    TarnMetadata::unscramble(data, length);
}

QByteArray withKind(Kind kind, const QByteArray &body)
{
    return QByteArray(1, char(kind)) + body;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An empty input has no kind byte, and the readers take int lengths, so a larger size would be
    // cut by the conversion below.
    if (size < 1 || size > size_t(std::numeric_limits<int>::max()))
        return 0;
    // A copy of exactly the body: reads past it are caught.
    const QByteArray body(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    // constData of an empty QByteArray is not null, so null is passed explicitly to give the
    // readers that case.
    const char *bytes = body.isEmpty() ? nullptr : body.constData();
    const int length = int(body.size());
    // The modulo lets any byte pick a kind: 7 % 5 is 2, an audio frame. Only Records is left for
    // the default.
    switch (data[0] % KindCount) {
    case LiveFrame:
        liveFrame(bytes, length);
        break;
    case ArchiveFrame:
        archiveFrame(bytes, length);
        break;
    case AudioFrame:
        audioFrame(bytes, length);
        break;
    case MapReply:
        mapReply(bytes, length);
        break;
    default:
        records(bytes, length);
        break;
    }
    return 0;
}

// Frames as the simulated recorder builds them.
QList<KivFuzzSeed> kivFuzzSeeds()
{
    QList<KivFuzzSeed> seeds;
    // A millisecond is 10000 ticks. The value is above zero, as archiveFrame demands of a header's
    // time.
    const qint64 ticks = (QCoreTimeUtils::FileTimeEpochOffsetMSecs + 5000) * 10000LL;
    // The explicit length is needed because the data starts with a zero byte, where a plain string
    // constructor would stop.
    const QByteArray coded("\0\0\0\x01\x67\x42\x00\x1e\0\0\0\x01\x65\x88\x84", 15);
    const QByteArray meta = TarnMetadata::scramble({QStringLiteral("Plate"), QStringLiteral("AB 123")});

    auto live = [&](quint8 flags, const QByteArray &media, const QByteArray &metadata) {
        TarnFrameHeader header;
        header.time = ticks;
        header.channel = 3;
        header.flags = flags;
        header.metaLength = int(metadata.size());
        // payloadLength covers media and metadata together, while metaLength counts only the tail.
        // The body therefore ends exactly where liveFrame's length check expects.
        header.payloadLength = int(media.size() + metadata.size());
        return header.toBytes() + media + metadata;
    };
    seeds.append({QStringLiteral("live-key"),
                  withKind(LiveFrame, live(TarnFrameHeader::FlagKey1,
                                           TarnMediaPart::build(5, 320, 256, 7, coded), {}))});
    seeds.append({QStringLiteral("live-meta"),
                  withKind(LiveFrame, live(TarnFrameHeader::FlagKey2,
                                           TarnMediaPart::build(5, 168, 120, 7, coded), meta))});
    seeds.append({QStringLiteral("live-text"),
                  withKind(LiveFrame, live(TarnFrameHeader::FlagText,
                                           TarnMediaPart::buildText("Motion"), {}))});

    auto archive = [&](qint32 kind, const QByteArray &media, const QByteArray &metadata) {
        TarnArchiveFrameHeader header;
        header.channel = 2;
        header.time = ticks;
        header.position = ticks;
        header.metaLength = int(metadata.size());
        header.requestId = 7;
        header.frameNumber = 1;
        header.kind = kind;
        header.payloadLength = int(media.size() + metadata.size());
        return header.toBytes() + media + metadata;
    };
    seeds.append({QStringLiteral("archive-key"),
                  withKind(ArchiveFrame, archive(TarnArchiveFrameHeader::KindKey1,
                                                 TarnMediaPart::build(5, 320, 256, 7, coded), meta))});
    seeds.append({QStringLiteral("archive-text"),
                  withKind(ArchiveFrame, archive(TarnArchiveFrameHeader::KindText,
                                                 TarnMediaPart::buildText("Alarm"), {}))});

    QByteArray samples;
    // Four 16-bit samples make 8 bytes, matching the count of 4 in the first block below. The
    // second block has 9 in place of CodecRaw, so a codec other than raw is read too.
    for (qint16 s : {100, -100, 2000, -2000})
        samples.append(reinterpret_cast<const char *>(&s), 2);
    seeds.append({QStringLiteral("audio"),
                  withKind(AudioFrame,
                           TarnAudioFrame::build(ticks, {{3, 8000, 4, TarnAudioFrame::CodecRaw, samples},
                                                         {5, 8000, 2, 9, QByteArray(4, '\2')}}))});

    TarnRecordingMap map;
    map.rangeBegin = ticks;
    // 3600 seconds of 10000000 ticks: the range is one hour, and the covered part equals it.
    map.rangeEnd = ticks + 3600LL * 10000000LL;
    map.coveredBegin = map.rangeBegin;
    map.coveredEnd = map.rangeEnd;
    // Without this flag mapReply returns before it decodes any cells.
    map.flags = TarnRecordingMap::FlagValid;
    QList<qint32> cells;
    // The first 20 cells form one long run. From cell 20 on the values go 2, 0, 1 and repeat, so
    // no neighbours match and the runs have length one.
    for (int i = 0; i < 40; ++i)
        cells.append(i < 20 ? 0x9 : i % 3);
    map.array1 = runLengthEncode(cells);
    map.array2 = runLengthEncode(QList<qint32>(40, 0x1));
    map.array3 = runLengthEncode(QList<qint32>(40, 0));
    seeds.append({QStringLiteral("map"), withKind(MapReply, map.toBody())});

    TarnLoginReply login;
    login.liveCameraMask = 0xF;
    login.archiveCameraMask = 0xF;
    login.recorderName = QStringLiteral("Recorder");
    seeds.append({QStringLiteral("login-reply"), withKind(Records, login.toBody())});
    TarnCameraRecord camera;
    camera.channel = 1;
    camera.flags = TarnCameraRecord::FlagPtz;
    camera.name = QStringLiteral("Gate");
    seeds.append({QStringLiteral("camera"), withKind(Records, camera.toBody())});
    TarnStatusText status;
    status.text = QStringLiteral("Recording");
    seeds.append({QStringLiteral("status"), withKind(Records, status.toBody())});
    // The block goes in bare, with no frame header, because records unscrambles the whole body.
    seeds.append({QStringLiteral("metadata"), withKind(Records, meta)});
    return seeds;
}
