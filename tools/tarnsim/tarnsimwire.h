#pragma once

// The simulated recorder's own encoding of the frames it sends and reads.
// It shares the plug-in's frame types, constants and plain record structs,
// never its codec: every offset is stated here a second time, so that a
// layout fault in the plug-in shows up as a failing test instead of being
// mirrored by the simulator.
//
// Received bodies are read as a recorder would: missing bytes read as zero.
// Stateless; safe from any thread.

#include "plugins/tarn/tarnarchiveprotocol.h"
#include "plugins/tarn/tarnprotocol.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TarnSimWire
{
public:
    TarnSimWire() = delete;

    // A login as the simulator reads it from frame 0, 3 or 20.
    struct Login
    {
        QString login;
        QString password;
        quint8 flag = 0; // frames 0 and 3
        QString relayName; // frame 0
        quint32 relayNumber = 0; // frame 0
    };

    // ---- frames read ----
    static Login login(const QByteArray &body); // frames 3 and 20
    static Login relayLogin(const QByteArray &body); // frame 0
    // Word `index` of a body of int32 words; 0 past its end.
    static qint32 word(const QByteArray &body, int index);
    static TarnObjectRequest objectRequest(const QByteArray &body);
    static TarnOutputRecord outputSwitch(const QByteArray &body);
    static TarnArchiveSeek archiveSeek(const QByteArray &body);
    static TarnArchiveFrameRequest archiveFrameRequest(const QByteArray &body);
    static TarnMapRequest mapRequest(const QByteArray &body);

    // ---- frames sent ----
    static QByteArray words(const QList<qint32> &values);
    static QByteArray loginReply(const TarnLoginReply &reply); // frames 4 and 21
    static QByteArray cameraRecord(int channel, quint8 flags, const QString &name); // frame 6
    static QByteArray nameRecord(int index, const QString &name); // frames 8 and 9
    static QByteArray audioName(int channel, const QString &name); // frame 30
    static QByteArray stateMasks(quint32 inputs, quint32 outputs); // frame 7
    static QByteArray statusText(const QString &text); // frame 1
    static QByteArray event(qint32 code, qint32 index); // frame 10, socket 1
    static QByteArray serverState(quint32 wordA, quint32 wordB); // frame 43
    static QByteArray liveHeader(const TarnFrameHeader &header); // frame 14, before the payload
    static QByteArray archiveRange(qint64 begin, qint64 end); // frame 27
    static QByteArray seekReply(qint64 found, qint32 requestId); // frame 1002
    // Frame 1004, before the payload.
    static QByteArray archiveHeader(const TarnArchiveFrameHeader &header);
    // Frame 17: header with counts and payload length from the arrays, then
    // the arrays (already run-length coded).
    static QByteArray recordingMap(const TarnRecordingMap &map);
    // Runs of two or more equal cells as repeat words, the rest as literals.
    static QList<qint32> runLengthCode(const QList<qint32> &cells);
    // The media part of a coded picture: 8-byte picture header and the picture.
    static QByteArray mediaPart(int format, int width, int height, const QByteArray &coded);
    // The metadata block of a frame: the lines joined by "|" as UTF-16LE,
    // every byte masked with its position.
    static QByteArray metadata(const QStringList &lines);
};
