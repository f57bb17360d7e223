#pragma once

// The archive frames of the recorder protocol: recorded range (26, 27), seek
// (1001, 1002), frame request (1003), archive picture size (1021) and the
// archive map frames (15, 16, 17). The archive frame itself (1004) is
// TarnArchiveFrameHeader of tarnprotocol.h. Times are in the recorder time
// form (100 ns ticks since 1601-01-01 of the local wall clock).
//
// Each record's layout is a field table in the source file, built and read by
// TarnRecordCodec (received bodies cut at the record size, missing tail zero).
// The recorder side (toBody of received records, fromBody of sent ones) serves
// tests that stand in for a recorder.
// Plain values and stateless functions; safe from any thread.

#include "plugins/tarn/tarnprotocol.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QtGlobal>

// Frame 27 (20 bytes): the recorded range.
struct TarnArchiveRange
{
    static constexpr int Size = 20;

    qint64 begin = 0; // offset 4
    qint64 end = 0; // offset 12

    TARN_RECORD(TarnArchiveRange)
};

// Frame 1001 (24 bytes).
struct TarnArchiveSeek
{
    static constexpr int Size = 24;

    qint64 time = 0;
    quint32 channelMask = 0; // bit i for channel i
    qint32 streamCode = 0; // streamCodeOf(stream index)
    qint32 requestId = 0;

    // 0, 8 and 16 for the stream indices 0, 1 and 2.
    static qint32 streamCodeOf(int streamIndex) { return streamIndex * 8; }

    TARN_RECORD(TarnArchiveSeek)
};

// Frame 1002 (at least 36 bytes; read into a 40-byte record).
struct TarnArchiveSeekReply
{
    static constexpr int Size = 40;
    static constexpr int RequestIdOffset = 32;

    qint64 found = 0; // offset 8; above 0 when the seek found recordings
    qint32 requestId = 0; // offset 32

    TARN_RECORD(TarnArchiveSeekReply)
};

// Frame 1003 (12 bytes).
struct TarnArchiveFrameRequest
{
    static constexpr int Size = 12;

    qint32 count = 0;
    qint32 requestId = 0; // offset 8

    TARN_RECORD(TarnArchiveFrameRequest)
};

// Frame 1021 (32 bytes): the picture size the viewers of an archive channel ask for.
struct TarnArchivePictureSize
{
    static constexpr int Size = 32;

    qint32 channel = 0;
    qint32 width = 0; // offset 8
    qint32 height = 0; // offset 12

    TARN_RECORD(TarnArchivePictureSize)
};

// Frame 16 (20 bytes): asks for the recording map of a range.
struct TarnMapRequest
{
    static constexpr int Size = 20;
    // Bit 31 and the cell count of a core archive map.
    static constexpr quint32 DefaultFlags = 0x800005DCu;

    quint32 flags = DefaultFlags;
    qint64 begin = 0; // offset 4
    qint64 end = 0; // offset 12

    // The map of what was recorded after `afterMs` up to `endMs` (milliseconds
    // since 1970): from the millisecond after `afterMs` on, so that no cell
    // holds a picture at `afterMs` itself.
    static TarnMapRequest after(qint64 afterMs, qint64 endMs);

    TARN_RECORD(TarnMapRequest)
};

// Frame 17: a 56-byte header and three run-length coded int32 arrays.
struct TarnRecordingMap
{
    static constexpr int HeaderSize = 56;
    static constexpr quint32 FlagValid = 0x80000000u;

    qint64 rangeBegin = 0;
    qint64 rangeEnd = 0;
    qint64 coveredBegin = 0;
    qint64 coveredEnd = 0;
    qint32 count1 = 0;
    qint32 count2 = 0;
    qint32 count3 = 0;
    qint32 payloadLength = 0; // bytes after the header
    quint32 flags = 0;
    // The coded words of the three arrays.
    QList<qint32> array1;
    QList<qint32> array2;
    QList<qint32> array3;

    // The header (HeaderSize bytes); the arrays follow it.
    TARN_RECORD_LAYOUT_DECL
    // Recorder side: the header (counts and payload length from the arrays,
    // `flags` as set) and the arrays.
    TARN_RECORD_WRITER(toBody)
    // Reads the header and as many words of each array as the body holds
    // (no more than its count). False for a body shorter than the header.
    TARN_RECORD_CHECKED_READER(TarnRecordingMap)

    // What the map says about the recordings of the channels of
    // `channelMask` (bit i for channel i) in the range it maps.
    enum class Recordings {
        Some, // a cell of one of the three arrays holds one of them
        None, // the cells cover the whole range and none holds one
        Unknown, // not a valid map, or its cells cover part of the range only
    };
    Recordings recordingsOf(quint32 channelMask) const;
};

// Recorder side: run-length codes `cells` (runs of equal words, literals
// otherwise); runLengthDecode gives the cells back.
QList<qint32> runLengthEncode(const QList<qint32> &cells);
