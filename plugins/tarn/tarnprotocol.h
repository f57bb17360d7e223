#pragma once

// The TARN recorder protocol: frame types and the fixed little-endian records
// of their bodies. Every frame is a message frame of the core's message socket
// (int32 type, int32 body length, body). Each record's layout (layout()) is a
// field table in the source file; TarnRecordCodec builds bodies at their exact
// size from it and reads received bodies through it (cut at the record size,
// missing tail zero), and TARN_RECORD gives each record its toBody() and
// fromBody() from it.
//
// The recorder side (what a recorder sends and reads) is given too, for tests
// that stand in for a recorder frame by frame. The simulated recorder
// (tools/tarnsim) has its own encoding, so that a fault here shows against it.
//
// Everything here is a plain value or a stateless function; safe from any thread.

#include "plugins/tarn/tarnrecord.h"
#include "plugins/tarn/tarnrecordcodec.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

#include <initializer_list>

namespace TarnFrameType {
enum : int {
    RelayLogin = 0, // to recorder: TarnRelayLoginRecord (composite relay address)
    StatusText = 1, // from recorder, socket 0: TarnStatusText
    Login = 3, // to recorder: TarnLoginRecord + flag byte (61 bytes)
    LoginReply = 4, // from recorder: TarnLoginReply
    ObjectRequest = 5, // to recorder, socket 0: TarnObjectRequest
    CameraRecord = 6, // from recorder, socket 0: TarnCameraRecord
    StateMasks = 7, // from recorder, socket 0: TarnStateMasks
    InputName = 8, // from recorder, socket 0: TarnNameRecord
    OutputName = 9, // from recorder, socket 0: TarnNameRecord
    KeepAlive = 10, // from recorder, socket 0: any body
    Event = 10, // from recorder, socket 1: TarnEventRecord
    SendingSwitch = 11, // to recorder: int32 0 or 1
    ChannelMask = 13, // to recorder: uint32 channel mask
    MediaFrame = 14, // from recorder: TarnFrameHeader + payload
    MapSubscribe = 15, // archive map
    MapRequest = 16, // archive map
    MapReply = 17, // archive map
    Login2 = 20, // to recorder: TarnLoginRecord (60 bytes)
    LoginReply2 = 21, // from recorder: TarnLoginReply
    OutputSwitch = 22, // to recorder, socket 1: TarnOutputRecord
    Ptz = 24, // to recorder, socket 1: TarnPtzRecord
    Encoding = 25, // to recorder, socket 0: TarnEncodingRecord
    RangeRequest = 26, // archive playback
    RangeReply = 27, // archive playback
    AudioName = 30, // from recorder, socket 0: TarnAudioNameRecord
    AfterLogin36 = 36, // to recorder, socket 1: int32 1
    AudioFrame = 37, // from recorder, socket 1: TarnAudioFrame
    AudioMask = 39, // to recorder, socket 1: uint32 mask, 0, 0
    AfterLogin41 = 41, // to recorder: socket 1 {1, 0, 0}; direct streams {channel, 1, 0, 0}
    Codec = 42, // to recorder, socket 0: TarnCodecRecord
    ServerStateReply = 42, // from recorder, socket 1: any body
    ServerState = 43, // from recorder, socket 1: TarnServerState
    PictureSize = 44, // to recorder, socket 0: TarnPictureSizeRecord
    FrameRate = 45, // to recorder, direct streams: channel, fps, 0, 0
    ArchiveStart = 1000,
    ArchiveSeek = 1001,
    ArchiveSeekReply = 1002,
    ArchiveFrameRequest = 1003,
    ArchiveFrame = 1004, // from recorder: TarnArchiveFrameHeader + payload
    AfterLogin1020 = 1020, // to recorder, socket 1: int32 1, 0
    ArchivePictureSize = 1021,
};
} // namespace TarnFrameType

namespace TarnProtocol {
// Object indices (cameras, audio channels, inputs, outputs) are 0..31.
constexpr int ChannelCount = 32;
// Texts of the login results 0..4; empty for any other result.
QString loginResultText(qint32 result);
// Socket 1, the archive playback and the AVI export use the port above the
// base port (16-bit arithmetic), except behind a composite relay address.
quint16 secondPort(quint16 basePort);
// A body of int32 little-endian words (frames 11, 13, 36, 39, 41, 45, 1000, 1020 ...).
QByteArray intBody(std::initializer_list<qint32> values);
// Word `index` of a body read as int32 words (0 beyond the body).
qint32 intAt(const char *data, int length, int index);
} // namespace TarnProtocol

// Frame 20 body (60 bytes); frame 3 adds a flag byte (61 bytes).
struct TarnLoginRecord
{
    static constexpr int Size = 60;
    static constexpr int FieldSize = 30;
    static constexpr int LoginOffset = 0;
    static constexpr int PasswordOffset = 30;
    static constexpr int FlagOffset = 60;
    // Flag byte of frame 3: socket 0 of the recorder connection, and the
    // media connections (direct streams, archive map, panorama).
    static constexpr quint8 FlagCommandSocket = 0x42;
    static constexpr quint8 FlagMedia = 0xC0;

    QString login;
    QString password;
    quint8 flag = 0; // frame 3 only

    // 61 bytes, the flag byte included: Latin-1 fields of at most 29
    // characters, NUL-terminated, then `flag`. The recorder side reads either
    // form (fromBody).
    TARN_RECORD_LAYOUT_DECL
    TARN_RECORD_WRITER(toBodyWithFlag)
    TARN_RECORD_READER(TarnLoginRecord)
    // 60 bytes: toBodyWithFlag() without the flag byte.
    QByteArray toBody() const { return toBodyWithFlag().left(Size); }
};

// Frame 0 body (792 bytes): the relay login naming the recorder behind a relay.
struct TarnRelayLoginRecord
{
    static constexpr int Size = 792;
    static constexpr int NameOffset = 0;
    static constexpr int NumberOffset = 256;
    static constexpr int FlagOffset = 260;
    static constexpr int LoginOffset = 262;
    static constexpr int PasswordOffset = 518;
    static constexpr int FieldSize = 256;
    // Numbers of the recorder connection's sockets.
    static constexpr quint32 NumberSocket0 = 1;
    static constexpr quint32 NumberSocket1 = 2;

    QString name;
    quint32 number = 0;
    quint8 flag = 0;
    QString login;
    QString password;

    TARN_RECORD(TarnRelayLoginRecord)
    // The record for a (composite) address: name and number sections of the
    // address, the login and password as UTF-16 fields, then `number` and
    // `flag` written over the address's number and the flag byte.
    static QByteArray build(const QString &address, const QString &login,
                            const QString &password, quint32 number, quint8 flag);
    // Like build but keeps the number section of the address.
    static QByteArray buildWithAddressNumber(const QString &address, const QString &login,
                                             const QString &password, quint8 flag);
};

// Frames 4 and 21 (66 bytes).
struct TarnLoginReply
{
    static constexpr int Size = 66;
    static constexpr int ResultOffset = 28;
    // From this reply code on, the audio, input and output masks are not
    // entered in the device description.
    static constexpr qint32 ReplyCodeNoObjectMasks = 40;

    enum Result : qint32 {
        Connected = 0,
        AccessDenied = 1,
        MaxConnections = 2,
        TimeExpired = 3,
        TimeRestriction = 4,
    };

    quint32 liveCameraMask = 0;
    quint32 archiveCameraMask = 0;
    quint32 inputMask = 0;
    quint32 outputMask = 0;
    qint32 replyCode = 0; // offset 24
    qint32 result = 0;
    quint32 audioMask = 0;
    QString recorderName; // 30-byte 8-bit field, at most 29 characters

    TARN_RECORD(TarnLoginReply)
    // Only the result (what every connection but socket 0 reads).
    static qint32 resultOf(const char *data, int length);
};

// Frame 5 (2 bytes).
struct TarnObjectRequest
{
    static constexpr int Size = 2;
    enum Kind : quint8 {
        Camera = 1,
        Input = 2,
        Output = 3,
        AfterLogin = 4, // index 0, once after every successful socket-0 login
        Audio = 5,
    };

    quint8 kind = 0;
    quint8 index = 0;

    TARN_RECORD(TarnObjectRequest)
};

// Frame 6 (35 bytes).
struct TarnCameraRecord
{
    static constexpr int Size = 35;
    static constexpr quint8 FlagPtz = 0x01;
    static constexpr quint8 FlagPtzAbsolute = 0x04;

    quint8 channel = 0;
    quint8 flags = 0;
    QString name; // 30-byte 8-bit field at offset 5

    // 2 with absolute positioning, else 1 for PTZ, else 0.
    int cameraType() const;
    TARN_RECORD(TarnCameraRecord)
};

// Frames 8 (input) and 9 (output) (31 bytes).
struct TarnNameRecord
{
    static constexpr int Size = 31;

    quint8 index = 0;
    QString name; // 30-byte 8-bit field at offset 1

    TARN_RECORD(TarnNameRecord)
};

// Frame 30 (36 bytes).
struct TarnAudioNameRecord
{
    static constexpr int Size = 36;

    qint32 channel = 0;
    QString name; // 32-byte 8-bit field at offset 4

    TARN_RECORD(TarnAudioNameRecord)
};

// Frame 7 (8 bytes).
struct TarnStateMasks
{
    static constexpr int Size = 8;

    quint32 inputs = 0; // bit i: input i active
    quint32 outputs = 0; // bit i: output i on

    TARN_RECORD(TarnStateMasks)
};

// Frame 1 (exactly 276 bytes): a status text for every camera.
struct TarnStatusText
{
    static constexpr int Size = 276;

    QString text; // UTF-16LE, at most 127 units

    TARN_RECORD_LAYOUT_DECL
    TARN_RECORD_WRITER(toBody)
    // False (text untouched) for a body of any length but Size.
    TARN_RECORD_CHECKED_READER(TarnStatusText)
};

// Frame 10 on socket 1 (8 bytes).
struct TarnEventRecord
{
    static constexpr int Size = 8;
    enum Code : qint32 {
        OutputOn = 10,
        OutputOff = 11,
        InputOn = 22,
        InputOff = 23,
    };

    qint32 code = 0;
    qint32 index = 0;

    TARN_RECORD(TarnEventRecord)
};

// Frame 43 (28 bytes).
struct TarnServerState
{
    static constexpr int Size = 28;

    quint32 wordA = 0; // offset 0, bit i for camera channel i
    quint32 wordB = 0; // offset 8

    TARN_RECORD(TarnServerState)
};

// Frame 22 (2 bytes).
struct TarnOutputRecord
{
    static constexpr int Size = 2;

    quint8 index = 0;
    quint8 state = 0; // 0 off, 1 on

    TARN_RECORD(TarnOutputRecord)
};

// Frame 24 (52 bytes); the doubles sit unaligned at 4, 12, ... 44.
struct TarnPtzRecord
{
    static constexpr int Size = 52;

    quint16 channel = 0;
    quint16 operation = 0;
    double d[6] = {0, 0, 0, 0, 0, 0};

    TARN_RECORD(TarnPtzRecord)
};

// Frame 25 (16 bytes): encoding of stream index 2.
struct TarnEncodingRecord
{
    static constexpr int Size = 16;

    qint32 channel = 0;
    qint32 keyQuality = 0;
    qint32 deltaQuality = 0;
    qint32 frameRate3 = 0;

    TARN_RECORD(TarnEncodingRecord)
};

// Frame 42 to the recorder (16 bytes).
struct TarnCodecRecord
{
    static constexpr int Size = 16;

    qint32 channel = 0;
    qint32 codec = 0;

    TARN_RECORD(TarnCodecRecord)
};

// Frame 44 (44 bytes): the picture size the viewers of stream index 2 ask for.
struct TarnPictureSizeRecord
{
    static constexpr int Size = 44;

    qint32 channel = 0;
    qint32 width = 0;
    qint32 height = 0;

    TARN_RECORD(TarnPictureSizeRecord)
};

// The first 21 bytes of a live media frame (frame 14); the payload follows.
// The payload's last metaLength bytes are the metadata block.
struct TarnFrameHeader
{
    static constexpr int Size = 21;
    static constexpr quint8 FlagKey1 = 0x01;
    static constexpr quint8 FlagKey2 = 0x02;
    static constexpr quint8 FlagText = 0x04;
    static constexpr quint8 FlagExtra = 0x40;

    qint64 time = 0; // recorder time form
    quint16 frameNumber = 0; // not read for live frames
    qint32 metaLength = 0;
    quint8 channel = 0;
    quint8 flags = 0;
    quint8 reserved = 0;
    qint32 payloadLength = 0;

    TARN_RECORD_LAYOUT_DECL
    TARN_RECORD_WRITER(toBytes)
    TARN_RECORD_READER(TarnFrameHeader)

    // The header of a media frame body that holds the whole payload; false
    // for a short body or a payload length beyond it.
    static bool readComplete(const char *data, int length, TarnFrameHeader *out);
};

// The 64-byte header of an archive frame (frame 1004); the payload follows,
// laid out as a live media frame's payload.
struct TarnArchiveFrameHeader
{
    static constexpr int Size = 64;
    enum Kind : qint32 {
        KindKey1 = 1,
        KindKey2 = 2,
        KindText = 3,
    };

    quint32 channel = 0; // offset 0
    qint64 time = 0; // offset 16, recorder time form
    qint64 position = 0; // offset 32, recorder time form
    qint32 metaLength = 0; // offset 40
    qint32 requestId = 0; // offset 44
    qint32 frameNumber = 0; // offset 48
    qint32 kind = 0; // offset 52
    qint32 payloadLength = 0; // offset 56

    // No time or no channel: the frame ends the data of its request. The
    // recorder's end marker is such a frame without a payload.
    bool endsData() const { return time <= 0 || channel >= quint32(TarnProtocol::ChannelCount); }

    TARN_RECORD_LAYOUT_DECL
    TARN_RECORD_WRITER(toBytes)
    TARN_RECORD_READER(TarnArchiveFrameHeader)
};

// The media part of a payload that is not a text event: an 8-byte picture
// header followed by the coded picture. The header holds a check byte (the
// sum of the three bytes after it), the format code with the size unit
// (Unit8Flag set: 8 pixels, else 16), the height and width in units and, at
// offset 7, the codec byte. The record is the header.
struct TarnMediaPart
{
    static constexpr int Size = 8;
    static constexpr int HeaderSize = Size;
    static constexpr quint8 Unit8Flag = 0x80;

    quint8 check = 0;
    quint8 formatByte = 0;
    quint8 heightUnits = 0;
    quint8 widthUnits = 0;
    quint8 codec = 0;

    int format() const { return formatByte & 0x7F; }
    int unit() const { return (formatByte & Unit8Flag) ? 8 : 16; }
    // The check byte the header's other bytes ask for.
    quint8 expectedCheck() const { return quint8(formatByte + heightUnits + widthUnits); }

    TARN_RECORD(TarnMediaPart)
    // Recorder side: the media part for a coded picture; the size unit is 16
    // pixels when both sides are multiples of 16, else 8.
    static QByteArray build(int format, int width, int height, quint8 codec,
                            const QByteArray &coded);
    // Recorder side: the media part of a text event (TarnMediaText).
    static QByteArray buildText(const QByteArray &text);
};

// The media part of a text event: a 4-byte prefix, then the text in Latin-1
// up to a NUL; at most MaxLength characters are read.
struct TarnMediaText
{
    static constexpr int Size = 4;
    static constexpr int MaxLength = 99;

    QString text;

    TARN_RECORD(TarnMediaText)
};

// The text lines that travel as a media frame's metadata block: UTF-16LE
// units separated by "|", scrambled byte by byte.
namespace TarnMetadata {
// Only the first MaxBlockBytes of a block are read.
constexpr int MaxBlockBytes = 4096;
QStringList unscramble(const char *data, int length);
// Recorder side.
QByteArray scramble(const QStringList &lines);
} // namespace TarnMetadata

// Run-length coded int32 arrays (archive map replies): a word with bit 31 set
// repeats the next word (low 31 bits) times; a positive word k copies the next
// k words; a zero word adds nothing. Appends to `out` until the input ends.
// A run never makes `out` grow beyond maxWords, so a corrupt count cannot
// exhaust memory.
constexpr qsizetype RunLengthMaxWords = 1 << 20;
void runLengthDecode(const QList<qint32> &in, QList<qint32> &out,
                     qsizetype maxWords = RunLengthMaxWords);
