#pragma once

// Conversion of the recorder's media frames into core media frames.

#include "plugins/tarn/tarnprotocol.h"

#include "core/app/qifptr.h"
#include "core/objects/ifframemetatext.h"

#include <QtCore/QByteArray>

#include <array>

class IfFrame;
class IfFrameAllocator;

// Turns recorder media frames (live frame 14, archive frame 1004) into core
// media frames, keeping per camera channel the last metadata block and the
// text metadata object made from it, so that frames with the same metadata
// share one object. Each connection that receives media frames owns one.
// Not thread-safe: used on its owner's thread only.
class TarnFrameParser
{
public:
    TarnFrameParser();
    ~TarnFrameParser();
    TarnFrameParser(const TarnFrameParser &) = delete;
    TarnFrameParser &operator=(const TarnFrameParser &) = delete;

    // Converts one live media frame. The caller has checked that `payload`
    // holds header.payloadLength bytes and that the channel is below 32. On
    // true *out holds a frame with one reference for the caller; on false the
    // frame was dropped (bad picture header, JFIF picture, a text event
    // shorter than its prefix, no memory ...).
    bool parse(const TarnFrameHeader &header, const char *payload, IfFrameAllocator *allocator,
               IfFrame **out);

    // What became of a frame; parse tells Frame only.
    enum class Parsed {
        Frame, // *out holds the frame
        // Dropped, as live video drops it, and nothing to stop reading for:
        // a text event shorter than its prefix.
        Skipped,
        // Anything else parse drops (bad picture header, JFIF picture, no
        // memory ...).
        Unusable,
    };
    // Converts one archive frame like parse: frame kinds 1, 2 and 3 become
    // the flags key 1, key 2 and text event.
    Parsed parseArchive(const TarnArchiveFrameHeader &header, const char *payload,
                        IfFrameAllocator *allocator, IfFrame **out);

    // Drops the cached metadata of every channel.
    void clear();

private:
    Parsed convert(const TarnFrameHeader &header, const char *payload, IfFrameAllocator *allocator,
                   IfFrame **out);

    struct CacheEntry
    {
        QByteArray bytes;
        QIfPtr<IfFrameMetaText> meta;
    };

    std::array<CacheEntry, TarnProtocol::ChannelCount> m_cache;
};

// The audio frame (frame 37 on socket 1): a 12-byte prefix, a 272-byte table
// and the audio data.
namespace TarnAudioFrame {
constexpr int PrefixSize = 12;
constexpr int TableSize = 272;
constexpr int MaxEntries = 32;
// Codec of an entry's 4-byte codec header: raw 16-bit samples.
constexpr quint16 CodecRaw = 2;

// The prefix and the table, before the audio data. Every entry's data starts
// at the start of the audio data.
struct Table
{
    static constexpr int Size = PrefixSize + TableSize;

    qint32 length = 0; // bytes after the prefix: the table and the audio data
    qint64 time = 0; // offset 12, recorder time form
    quint32 mask = 0; // offset 20, bit k: audio channel k
    quint16 count = 0; // offset 24: entries
    quint16 params[MaxEntries] = {}; // offset 26, by channel
    quint16 sampleCounts[MaxEntries] = {}; // offset 90, by channel
    quint16 lengths[MaxEntries] = {}; // offset 154, by entry: its data with the codec header
    quint16 channels[MaxEntries] = {}; // offset 218, by entry

    TARN_RECORD(Table)
};

// The 4-byte codec header in front of the samples.
struct CodecHeader
{
    static constexpr int Size = 4;

    quint16 codec = 0; // offset 2

    TARN_RECORD(CodecHeader)
};

// One entry as a recorder sends it (recorder side).
struct Entry
{
    int channel = 0;
    quint16 audioParam = 0;
    quint16 sampleCount = 0;
    quint16 codec = CodecRaw;
    QByteArray samples; // 16-bit little-endian samples
};
// Recorder side: the body of frame 37 with the given entries (at most 32).
QByteArray build(qint64 recorderTime, const QList<Entry> &entries);
} // namespace TarnAudioFrame

// Converts an audio frame: out[k] receives a frame (one reference for the
// caller) for every audio channel k that the frame carries and null
// otherwise. False when an entry had a codec other than raw (the other
// entries are still converted).
bool parseAudioFrame(const char *body, int length, IfFrameAllocator *allocator,
                     IfFrame *out[TarnProtocol::ChannelCount]);
