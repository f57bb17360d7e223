#pragma once

#include "plugins/tarn/qtarnsocketclient.h"
#include "plugins/tarn/tarnframeparser.h"
#include "plugins/tarn/tarnrecordingsafter.h"
#include "plugins/tarn/tarnrecoveryschedule.h"
#include "plugins/tarn/tarnresendfilter.h"

#include "core/app/ifframe.h"
#include "core/app/qifptr.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <limits>
#include <memory>

class AviWriter;
class IfAppLog;
class QTarnRecordingsQuery;
struct TarnArchiveRange;
class IfTarnExportAviCancel;
class IfTarnExportAviProgress;
class IfTarnExportAviStart;
class QObjectProxyObserver;
class QTarnArchive;

// Exports one camera's recordings between two times into AVI files. It is
// the provider of the recorder's export object ("object.tarnAviExport.<n>" of
// the device) and serves TarnExportAviStart, TarnExportAviProgress and
// TarnExportAviCancel there. An export opens a message socket of its own,
// logs in like an archive playback connection, asks for the recorded range,
// seeks to the start, fetches the recordings one frame per request and
// writes each frame unchanged into the AVI writer (which splits the output
// into parts). Every way an export ends sends exactly one
// TarnExportAviFinished with the result text to the clients of the object;
// a new start replaces a running export silently.
//
// An export never waits for the future: it ends where the recordings ended
// when it started (the recorder's range). A range wholly after them is
// "Nothing was recorded ..." at once; one that reaches past them ends at
// their end, and its text says where that is. The progress counts to the
// end it will reach.
//
// Only frames at or after the start and before the end are recordings of the
// range. The seek lands on the key frame at or before the start: the pictures
// from there to the start are held back (at most MaxLeadInPictures and
// MaxLeadInBytes; past that the file starts at the first key picture of the
// range) and written only in front of the range's first picture, when it
// needs them to decode. The first frame at or after the end ends the export
// unwritten; so does the end of the recordings (the recorder's end marker,
// its range, or a seek that finds nothing). Either is a success once a
// picture of the range is in the file; otherwise the export says that
// nothing was recorded. A text event cut short inside its prefix is passed
// over.
//
// The files are written under a temporary name in the output folder
// (".export-<random>.avi", or its parts) and given their names (the base
// name's, as the writer names parts) only when the export ends with pictures
// in them: a success, or an error whose text says that the export is
// incomplete and where the file ends. A cancel, a replacing start, or an end
// without pictures removes them; a file of the final name stays as it was
// until the new one replaces it.
//
// A seek or frame that the recorder does not answer in time (QTarnLink's
// answer bound) is probed with the range request; a recorder that does not
// answer it ends the export like a connection error. One that answers is
// there, which says nothing about the recordings: a seek is sent once more
// (unanswered again, the connection error). For a frame the export asks the
// recorder whether the camera has recordings after the last frame received:
// the probe's range ending at or before it, or the camera's recording map
// from there on (QTarnRecordingsQuery) showing none, is the end of the
// recordings, at once. Otherwise the archive side is busy: the export seeks
// again to just after the last frame received and reads on, dropping what
// comes again; one question or recovery is under way at a time, and a
// recovery is made as often as the stalls need; one that brings nothing (the
// recorder may have lost its seek's frame request) is asked again at the
// growing interval playback uses (TarnRecoverySchedule). Which frames are new
// is decided as for playback (TarnResendFilter): frames that continue after
// the last frame received are used whatever request of the export carries
// them (a request answered late after a recovery), and only the latest
// request's answer asks for the next frame, so one request is out at a time;
// an end marker ends the export only as the answer of the latest request.
// When GiveUpBounds bounds in a row bring no new frame (the recorder
// answering every probe), the export ends, keeping what it wrote: where the
// camera's map showed recordings after the last frame's known span, saying
// that the camera has recordings after that frame but no more came;
// otherwise (the range alone, which other cameras extend, a map that could
// not be read, a span not known) that the recorder did not say whether the
// camera's recordings go on.
//
// Threading: the network thread only (socket callbacks and the proxy
// observer's dispatch on the archive owner's scheduler); no lock.
// Lifetime: owned by the archive owner, which outlives it.
class QTarnAviExportConnection final : public QTarnSocketClient
{
    Q_DECLARE_TR_FUNCTIONS(QTarnAviExportConnection)

public:
    // Id of the core log lines.
    static constexpr const char *LogId = "tarn archive export";
    // Answer bounds in a row that bring no frame (the recorder answering the
    // probe) after which the export gives up: a minute with the default bound.
    static constexpr int GiveUpBounds = 4;
    // The pictures held before the start (from the key picture the seek
    // lands on): about 20 s at 25 pictures a second, and the bytes of that
    // many 64 KiB pictures. A longer lead-in is dropped: the file then
    // starts at the first key picture of the range.
    static constexpr int MaxLeadInPictures = 500;
    static constexpr qint64 MaxLeadInBytes = 32 * 1024 * 1024;

    QTarnAviExportConnection(QTarnArchive *owner, const QString &objectName);
    ~QTarnAviExportConnection() override;

    QTarnAviExportConnection(const QTarnAviExportConnection &) = delete;
    QTarnAviExportConnection &operator=(const QTarnAviExportConnection &) = delete;

    // IfMsgSocketObserver
    void onStateChanged(int socketId, int state) override;

    QString objectName() const { return m_objectName; }
    bool isExporting() const { return m_exporting; }
    qint32 requestCounter() const { return m_requestCounter; }
    // Percent of the time range written so far; 0 while no export runs.
    qint32 progress() const;
    // The socket that asks whether the camera has recordings after the last
    // frame received (for the tests' bounds).
    QTarnRecordingsQuery *recordingsQuery() const { return m_query.get(); }
    // Test seam: GiveUpBounds (at least 1).
    void setGiveUpBounds(int bounds) { m_giveUpBounds = qMax(1, bounds); }
    // Test seam: the lead-in bounds (at least 1 picture and 1 byte).
    void setLeadInBounds(int pictures, qint64 bytes)
    {
        m_maxLeadInPictures = qMax(1, pictures);
        m_maxLeadInBytes = qMax<qint64>(1, bytes);
    }
    // Test seam: the size at which the writer starts the next part file
    // (AviWriter::MaxFileSize by default); not during an export.
    void setPartSize(qint64 bytes);
    // How an export's end is worded: `time` is the recorder time form of
    // where its file ends (or the recordings end).
    static QString timeText(qint64 ticks);

private:
    void onExportStart(int, IfTarnExportAviStart *command);
    void onExportProgress(int, IfTarnExportAviProgress *command);
    void onExportCancel(int, IfTarnExportAviCancel *message);

    // QTarnSocketClient: an export never reconnects, a failure ends it.
    void reconnect() override { }
    void onLoginReply(const char *data, int length) override;
    void onLoggedInFrame(int type, const char *data, int length) override;
    void onProbeAnswered() override;

    void openSocket();
    // The recorder's range: where the export ends, or that nothing is there.
    void onRange(const char *data, int length);
    void sendSeek();
    // A seek to `ticks` (recorder time form) for the export's camera.
    void sendSeekTo(qint64 ticks);
    // Whether a frame at `ticks` (of request `requestId`) came before, and
    // comes again after a recovery's seek; notes it otherwise.
    bool receivedBefore(qint64 ticks, const TarnResendFilter::Fingerprint &fingerprint,
                        qint32 requestId);
    // The reading a request belongs to: the id of the latest seek sent before it.
    qint32 readingOf(qint32 requestId) const;
    // The recorder's range (the probe's answer) after a stall: its end at or
    // before the last frame received ends the export; otherwise the map is asked.
    void onStallRange(const TarnArchiveRange &range);
    void onRecordingsAnswer(int recordings);
    // Seeks again to just after the last frame received (or to the start).
    void recover();
    // The last frame's own span (milliseconds), and that span at the least
    // of the last intervals (TarnFrameInterval::least).
    qint64 lastSpanMs() const;
    qint64 lastSteadySpanMs() const;
    void requestNextFrame();
    void onSeekReply(const char *data, int length);
    // `latest`: the frame answers the latest frame request.
    void onFrame(const char *data, int length, bool latest);
    // Asks for the next frame after the latest request's answer.
    void readOn(bool latest);
    // Keeps a picture before the start (takes its reference): a key picture
    // begins the lead-in again, the pictures after it join it.
    void holdLeadIn(IfFrame *frame);
    // Writes a frame of the range, in front of its first picture the lead-in
    // when that picture is no key picture; false when the file would miss it.
    bool writeInRange(IfFrame *frame);
    // Nothing more of the range comes (a frame at or after the end, or the
    // recorder has nothing after the last frame received): the export is
    // complete when a picture of the range is in the file, and otherwise
    // says that nothing was recorded there. `recordingsEnd` (above 0): the
    // file ends short of the range's end because the recorder's recordings
    // end there, which the text says.
    void finishAtEndOfRange(qint64 recordingsEnd = 0);
    void finishReadError();
    // The export ends on `reason` (an error): with pictures in the file it
    // keeps them and says where the file ends (`incomplete`, with %1 for the
    // time); without, `reason` alone.
    void finishFailed(const QString &reason, const QString &incomplete);
    // Sends the result; keeps the files (under their names) or removes them.
    void finishExport(const QString &result, bool keepFiles);
    // Picks the temporary base name for an export into `directory`.
    static QString temporaryBaseName(const QString &directory);
    // The files the writer made under the temporary name ("T.avi" or the
    // parts "T_01.avi", ...), by name.
    QStringList temporaryFiles() const;
    // Renames them to the export's names; false (logged) when one fails.
    bool publishFiles();
    void removeFiles();
    void log(const QString &text);
    void resetRange();

    QTarnArchive *const m_owner; // not owned
    IfAppLog *const m_log; // not counted
    std::unique_ptr<QObjectProxyObserver> m_observer;
    std::unique_ptr<AviWriter> m_writer;
    std::unique_ptr<QTarnRecordingsQuery> m_query;
    const QString m_objectName;
    TarnFrameParser m_parser;
    qint64 m_start = 0;
    qint64 m_current = 0;
    qint64 m_end = 0;
    // Where the recordings ended when the export started, when that is
    // before the end; 0 otherwise.
    qint64 m_recordedEnd = 0;
    // The recorder's range is awaited.
    bool m_rangeAwaited = false;
    // The position of the last picture written.
    qint64 m_lastWritten = 0;
    // The output: folder, the final base name, and the temporary one the
    // writer writes under.
    QString m_directory;
    QString m_baseName;
    QString m_temporaryBase;
    double m_duration = -1.0;
    qint32 m_requestCounter = 0;
    qint32 m_camera = 0;
    bool m_exporting = false;
    // A picture at or after the start (and before the end) is in the file.
    bool m_wroteInRange = false;
    // The pictures before the start from the latest key picture on; no file
    // is opened for them alone. Past the bounds they are dropped until the
    // next key picture.
    QList<QIfPtr<IfFrame>> m_leadIn;
    qint64 m_leadInBytes = 0;
    bool m_leadInDropped = false;
    int m_maxLeadInPictures = MaxLeadInPictures;
    qint64 m_maxLeadInBytes = MaxLeadInBytes;
    // The frames stopped coming while the recorder is there: state of asking
    // again.
    struct Recovery
    {
        // The frames received, and what a recovery's seek (the recorder sends
        // again from a key frame at or before the last frame received) or a
        // request answered late sends again of them.
        TarnResendFilter filter;
        // The latest time received (recorder time form; 0 when none).
        qint64 lastTime = 0;
        // The ids of the export's latest seeks, ascending: which reading a
        // frame's request belongs to.
        QList<qint32> seekIds;
        // The seek awaited: its id, its body and how often it was sent.
        bool seekAwaited = false;
        qint32 seekId = 0;
        QByteArray seekBody;
        int seekAsks = 0;
        // The frame request whose answer asks for the next frame.
        bool frameAwaited = false;
        qint32 frameRequestId = 0;
        // Bounds in a row without a new frame, and when a recovery is asked.
        TarnRecoverySchedule schedule;
        // The probe's range, which follows, decides what to ask.
        bool rangeDecides = false;
        // The map is asked about the time after lastTime (to the export's
        // end when `askedToEnd`).
        bool asking = false;
        bool askedToEnd = false;
        qint64 askedAfter = 0;
        // The camera's map showed recordings after the last frame's span,
        // with that span known (an interval of at most
        // TarnRecordingsAfter::MaxIntervalMs): an export that gives up says
        // that the camera has more.
        bool recordingsShown = false;
        // A recovery's seek or its first frame request is still unanswered.
        bool recoveryOutstanding = false;
    };
    Recovery m_recovery;
    int m_giveUpBounds = GiveUpBounds;
    // The camera's frame interval (recorder time form), from the pictures
    // written or held: the span of the last frame (TarnRecordingsAfter).
    TarnFrameInterval m_frameInterval;
};
