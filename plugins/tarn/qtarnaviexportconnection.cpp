#include "plugins/tarn/qtarnaviexportconnection.h"

#include "plugins/tarn/qtarnarchive.h"
#include "plugins/tarn/qtarnrecordingsquery.h"
#include "plugins/tarn/tarnarchiveprotocol.h"
#include "plugins/tarn/tarnprotocol.h"
#include "plugins/tarn/tarnrecordingsafter.h"

#include "core/app/ifapp.h"
#include "core/app/ifapplog.h"
#include "core/app/ifframe.h"
#include "core/app/ifiomanager.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qcoretimeutils.h"
#include "core/media/aviwriter.h"
#include "core/network/ifnetworkmanager.h"
#include "core/objects/qobjectproxyobserver.h"
#include "messages/qtarnmessages.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

namespace {

// A coded picture, as the AVI writer takes it (text events are frames too).
bool isPicture(IfFrame *frame)
{
    const int format = frame->meta()->format();
    return format == FrameFormat::Mpeg4 || format == FrameFormat::Mjpeg
        || format == FrameFormat::H264;
}

// The writer's names for an output of base name `base`: "base.avi" while it
// fits one file, "base_01.avi", "base_02.avi", ... for the parts.
QRegularExpression outputNames(const QString &base)
{
    return QRegularExpression(
        QStringLiteral("^%1(_\\d{2,})?\\.avi$").arg(QRegularExpression::escape(base)));
}

} // namespace

QTarnAviExportConnection::QTarnAviExportConnection(QTarnArchive *owner, const QString &objectName)
    : QTarnSocketClient(owner->scheduler(), owner->server(), TarnLogin::SecondSocket),
      m_owner(owner), m_log(owner->app()->log()),
      m_observer(std::make_unique<QObjectProxyObserver>(owner->scheduler(), objectName, 0)),
      m_objectName(objectName)
{
    setProbeByRange(true);
    m_observer->addHandler<IfTarnExportAviStart>(this, &QTarnAviExportConnection::onExportStart);
    m_observer->addHandler<IfTarnExportAviProgress>(this,
                                                    &QTarnAviExportConnection::onExportProgress);
    m_observer->addHandler<IfTarnExportAviCancel>(this, &QTarnAviExportConnection::onExportCancel);
    m_observer->attach(owner->app()->objectManager(), m_objectName);
    m_writer = std::make_unique<AviWriter>(m_log);
    m_query = std::make_unique<QTarnRecordingsQuery>(
        owner, [this](TarnRecordingMap::Recordings recordings) {
            onRecordingsAnswer(int(recordings));
        });
}

QTarnAviExportConnection::~QTarnAviExportConnection()
{
    m_leadIn.clear();
    m_query.reset();
    m_writer.reset();
    // An export that never ended leaves nothing behind.
    if (m_exporting)
        removeFiles();
    m_observer.reset();
}

void QTarnAviExportConnection::setPartSize(qint64 bytes)
{
    if (!m_exporting)
        m_writer = std::make_unique<AviWriter>(m_log, bytes);
}

QString QTarnAviExportConnection::timeText(qint64 ticks)
{
    return QCoreTimeUtils::fromMSecs(QCoreTimeUtils::localFileTimeToMSecs(ticks))
        .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

qint32 QTarnAviExportConnection::progress() const
{
    if (!m_exporting || !(m_duration > 0.0))
        return 0;
    const double percent = double(m_current - m_start) * 100.0 / m_duration;
    // Bounded first: positions far outside the range must not overflow.
    return qRound(std::clamp(percent, double(std::numeric_limits<qint32>::min()),
                             double(std::numeric_limits<qint32>::max())));
}

void QTarnAviExportConnection::onExportStart(int, IfTarnExportAviStart *command)
{
    const auto *request = static_cast<const QTarnExportAviStartRequest *>(command->request());
    const qint64 start = QCoreTimeUtils::mSecsToLocalFileTime(request->startTime);
    const qint64 end = QCoreTimeUtils::mSecsToLocalFileTime(request->endTime);
    const double duration = double(end) - double(start);
    // A refused start leaves a running export alone: the writer changes
    // nothing when it refuses the output either.
    const bool cameraValid = request->camera >= 0 && request->camera < TarnProtocol::ChannelCount;
    const QString temporaryBase = temporaryBaseName(request->path);
    if (!(duration > 0.0) || !cameraValid
        || !m_writer->setOutput(request->path, temporaryBase, request->fps)) {
        command->fail(QCmdResult::InvalidArgument);
        return;
    }
    // A running export is replaced: what it wrote goes.
    if (m_exporting)
        removeFiles();
    m_camera = request->camera;
    resetRange();
    m_directory = QDir::cleanPath(request->path);
    m_baseName = request->baseName;
    m_temporaryBase = temporaryBase;
    m_start = start;
    m_current = start;
    m_end = end;
    m_duration = duration;
    m_exporting = true;
    closeSocket();
    m_query->close();
    openSocket();
    command->complete(true);
}

void QTarnAviExportConnection::onExportProgress(int, IfTarnExportAviProgress *command)
{
    if (m_exporting)
        static_cast<QTarnExportAviProgressResponse *>(command->response())->progress = progress();
    command->complete(true);
}

void QTarnAviExportConnection::onExportCancel(int, IfTarnExportAviCancel *)
{
    // The folder stays as it was.
    if (m_exporting)
        finishExport(tr("Export canceled"), false);
}

void QTarnAviExportConnection::openSocket()
{
    startSocket(m_owner->socketFactory(), 0);
}

void QTarnAviExportConnection::log(const QString &text)
{
    if (m_log)
        m_log->write(text, QString::fromLatin1(LogId), QStringLiteral("Core"));
}

void QTarnAviExportConnection::sendSeek()
{
    sendSeekTo(m_start);
}

void QTarnAviExportConnection::sendSeekTo(qint64 ticks)
{
    TarnArchiveSeek seek;
    seek.time = ticks;
    seek.channelMask = quint32(1) << m_camera;
    seek.streamCode = TarnArchiveSeek::streamCodeOf(0);
    seek.requestId = m_requestCounter++;
    Recovery &r = m_recovery;
    r.seekBody = seek.toBody();
    r.seekId = seek.requestId;
    // A new reading: from the start, or again from a key frame at or before
    // the last frame received.
    r.filter.resend(seek.requestId);
    r.seekIds.append(seek.requestId);
    // Only requests of the latest few can still be answered.
    if (r.seekIds.size() > 32)
        r.seekIds.removeFirst();
    r.seekAwaited = true;
    r.seekAsks = 0;
    // The seek's frames answer what is asked after it.
    r.frameAwaited = false;
    send(TarnFrameType::ArchiveSeek, r.seekBody);
    expectAnswer();
}

void QTarnAviExportConnection::onProbeAnswered()
{
    if (!m_exporting)
        return;
    if (m_rangeAwaited) {
        // The probe's answer came first: the recorder is there; asked again.
        sendRangeRequest();
        expectAnswer();
        return;
    }
    Recovery &r = m_recovery;
    if (r.seekAwaited) {
        // It may have lost the seek: asked once more; unanswered again, the
        // recorder counts as silent.
        if (++r.seekAsks >= 2) {
            giveUp(); // the connection error follows
            return;
        }
        send(TarnFrameType::ArchiveSeek, r.seekBody);
        expectAnswer();
        return;
    }
    const bool recoveryDue = r.schedule.onBound();
    if (r.schedule.bounds() >= m_giveUpBounds) {
        // The recorder answered every probe (a silent one ends the export as
        // a connection error), but sent no more frames and did not say that
        // the camera's recordings end. Only the camera's own map showing a
        // recording after the last frame's span says that it has more; the
        // recorder's range (which other cameras extend), a map that could
        // not be read, or one whose marks may be that span itself leave it
        // untold.
        if (r.recordingsShown)
            finishFailed(tr("The camera has recordings after the last frame the recorder sent, "
                            "but no more frames came: nothing was exported."),
                         tr("The camera has recordings after the last frame the recorder sent, "
                            "but no more frames came: the export is incomplete. The file ends "
                            "at %1."));
        else
            finishFailed(tr("The recorder did not say whether the camera's recordings go on: "
                            "nothing was exported."),
                         tr("The recorder did not say whether the camera's recordings go on: "
                            "the export is incomplete. The file ends at %1."));
        return;
    }
    // The frame asked for is still awaited: it may come late.
    expectAnswer();
    // One question or recovery at a time: the one under way may still be
    // answered. A recovery that brings nothing (its seek's frame request may
    // be lost) is asked again at a growing interval, as playback does.
    if (r.asking)
        return;
    if (r.recoveryOutstanding) {
        if (recoveryDue)
            recover();
        return;
    }
    if (!r.filter.hasReceived()) {
        // Nothing came since the seek found recordings: read them again.
        recover();
        return;
    }
    // Do the recordings go on after the last frame received? The probe's
    // answer, which follows, is the recorder's range.
    r.rangeDecides = true;
}

void QTarnAviExportConnection::onStallRange(const TarnArchiveRange &range)
{
    Recovery &r = m_recovery;
    // Recorded time within the last frame's own span is no more recordings
    // (TarnRecordingsAfter), as for playback.
    const qint64 afterMs = QCoreTimeUtils::localFileTimeToMSecs(r.lastTime);
    const qint64 spanMs = lastSpanMs();
    const qint64 steadySpanMs = lastSteadySpanMs();
    const qint64 rangeEndMs = QCoreTimeUtils::localFileTimeToMSecs(range.end);
    if (range.end <= 0 || TarnRecordingsAfter::rangeEnds(afterMs, steadySpanMs, rangeEndMs)) {
        // The recorder has nothing after the last frame received (an empty
        // range: nothing at all).
        finishAtEndOfRange(m_current);
        return;
    }
    // Recorded time after the last frame's steady span, of this camera or
    // another (within the span: a camera whose rate dropped, or a clip after
    // pauses whose frames are held): the camera's map tells, from just after
    // the last frame to the export's end (or just past the recordings' end,
    // when that comes first).
    qint64 endMs = QCoreTimeUtils::localFileTimeToMSecs(m_end);
    r.askedToEnd = true;
    if (range.end < m_end) {
        endMs = QCoreTimeUtils::localFileTimeToMSecs(range.end) + 1;
        r.askedToEnd = false;
    }
    if (endMs <= afterMs + steadySpanMs + 1) {
        // No time left to record in after the last frame's span.
        finishAtEndOfRange(r.askedToEnd ? 0 : m_current);
        return;
    }
    r.asking = true;
    r.askedAfter = r.lastTime;
    m_query->ask(m_camera, afterMs, endMs, spanMs, steadySpanMs);
}

void QTarnAviExportConnection::onRecordingsAnswer(int recordings)
{
    Recovery &r = m_recovery;
    // A new frame since the question makes its answer moot.
    if (!m_exporting || !r.asking || r.askedAfter != r.lastTime)
        return;
    r.asking = false;
    if (recordings == int(TarnRecordingMap::Recordings::None)) {
        // The recorder's word: the camera recorded nothing more (in the
        // range, when the map reached its end).
        finishAtEndOfRange(r.askedToEnd ? 0 : m_current);
        return;
    }
    // The map marks the camera's recordings after the last frame's span;
    // that is the camera's own word only where the span is known: with one
    // picture (no interval) or a rate slower than the span allows for, the
    // marks may be the last frame's own span as the recorder counts it.
    if (recordings == int(TarnRecordingMap::Recordings::Some)) {
        const qint64 intervalMs = m_frameInterval.interval() / QCoreTimeUtils::FileTimeTicksPerMSec;
        if (intervalMs > 0 && intervalMs <= TarnRecordingsAfter::MaxIntervalMs)
            r.recordingsShown = true;
    }
    // Recorded after it, or the recorder cannot say: the archive side is busy.
    recover();
}

void QTarnAviExportConnection::recover()
{
    Recovery &r = m_recovery;
    // Just after the last frame received (the recorder starts at a key frame
    // at or before it; what comes again is dropped), or at the start.
    r.recoveryOutstanding = true;
    r.schedule.asked();
    sendSeekTo(r.filter.hasReceived() ? r.lastTime + QCoreTimeUtils::FileTimeTicksPerMSec
                                      : m_start);
}

qint64 QTarnAviExportConnection::lastSpanMs() const
{
    return TarnRecordingsAfter::spanOf(m_frameInterval.interval()
                                       / QCoreTimeUtils::FileTimeTicksPerMSec);
}

qint64 QTarnAviExportConnection::lastSteadySpanMs() const
{
    return TarnRecordingsAfter::spanOf(m_frameInterval.least()
                                       / QCoreTimeUtils::FileTimeTicksPerMSec);
}

bool QTarnAviExportConnection::receivedBefore(qint64 ticks,
                                              const TarnResendFilter::Fingerprint &fingerprint,
                                              qint32 requestId)
{
    Recovery &r = m_recovery;
    if (!r.filter.take(ticks, fingerprint, readingOf(requestId)))
        return true;
    // A new frame: the recordings go on.
    r.lastTime = r.filter.last();
    r.recordingsShown = false;
    r.schedule.reset();
    r.asking = false;
    r.recoveryOutstanding = false;
    return false;
}

qint32 QTarnAviExportConnection::readingOf(qint32 requestId) const
{
    const QList<qint32> &seeks = m_recovery.seekIds;
    for (auto it = seeks.rbegin(); it != seeks.rend(); ++it) {
        if (*it <= requestId)
            return *it;
    }
    return -1; // older than the seeks kept
}

void QTarnAviExportConnection::readOn(bool latest)
{
    // Asked for while nothing else is: one request at a time.
    if (latest && m_exporting && m_socket && !m_recovery.seekAwaited)
        requestNextFrame();
}

void QTarnAviExportConnection::requestNextFrame()
{
    TarnArchiveFrameRequest request;
    request.count = 1;
    request.requestId = m_requestCounter++;
    m_recovery.frameAwaited = true;
    m_recovery.frameRequestId = request.requestId;
    send(TarnFrameType::ArchiveFrameRequest, request.toBody());
    expectAnswer();
}

void QTarnAviExportConnection::onLoggedInFrame(int type, const char *data, int length)
{
    if (!m_exporting)
        return;
    Recovery &r = m_recovery;
    if (type == TarnFrameType::RangeReply) {
        // The answer to the export's own request, or the probe's after a
        // stall; other probes' say only that the recorder is there.
        if (m_rangeAwaited) {
            answerReceived(false);
            onRange(data, length);
        } else if (r.rangeDecides) {
            r.rangeDecides = false;
            onStallRange(TarnArchiveRange::fromBody(data, length));
        }
        return;
    }
    if (type == TarnFrameType::ArchiveSeekReply) {
        // Only the seek awaited (the second answer of a seek asked twice,
        // and answers to older seeks, are none).
        const qint32 id = TarnProtocol::intAt(data, length,
                                              TarnArchiveSeekReply::RequestIdOffset / 4);
        if (!r.seekAwaited || id != r.seekId)
            return;
        answerReceived(false);
        onSeekReply(data, length);
        return;
    }
    if (type != TarnFrameType::ArchiveFrame)
        return;
    // One request at a time: the latest request's answer ends the bound and
    // asks for the next frame. A frame of an earlier request (answered late,
    // after a recovery) is used when it continues the recordings, and the
    // latest request is still awaited.
    const bool latest = length < TarnArchiveFrameHeader::Size
        || (r.frameAwaited
            && TarnArchiveFrameHeader::fromBody(data, length).requestId == r.frameRequestId);
    if (latest) {
        // A recovery is answered once its frame request is.
        r.frameAwaited = false;
        r.recoveryOutstanding = false;
        answerReceived(r.seekAwaited);
    } else {
        answerReceived(r.seekAwaited || r.frameAwaited);
    }
    onFrame(data, length, latest);
}

void QTarnAviExportConnection::onStateChanged(int, int state)
{
    const bool error = state == QMsgSocketState::Error;
    if (!error && socketStateText(state).isEmpty())
        return;
    applySocketState(state);
    log(m_stateText);
    if (error) {
        if (m_exporting)
            finishFailed(tr("TARN connection error!"),
                         tr("TARN connection error: the export is incomplete. The file ends at %1."));
        else
            closeSocket();
    }
}

void QTarnAviExportConnection::onLoginReply(const char *data, int length)
{
    if (!m_exporting)
        return;
    const qint32 result = TarnLoginReply::resultOf(data, length);
    if (applyLoginResult(result)) {
        log(m_stateText);
        send(TarnFrameType::ArchiveStart, TarnProtocol::intBody({1, 0}));
        // Where the recordings end, before anything is read.
        m_rangeAwaited = true;
        sendRangeRequest();
        expectAnswer();
        return;
    }
    // A result without a text of its own is not logged.
    if (!TarnProtocol::loginResultText(result).isEmpty())
        log(m_stateText);
    finishExport(QStringLiteral("TARN authorization error!"), false);
}

void QTarnAviExportConnection::onRange(const char *data, int length)
{
    m_rangeAwaited = false;
    const TarnArchiveRange range = TarnArchiveRange::fromBody(data, length);
    // Nothing recorded at or after the start (a recorder without
    // recordings answers an empty range): nothing to wait for.
    if (range.end <= 0 || range.end < range.begin || range.end < m_start) {
        finishAtEndOfRange();
        return;
    }
    // The range reaches past the recordings: the export ends where they
    // end now, whatever the recorder records meanwhile.
    if (range.end < m_end) {
        m_recordedEnd = range.end;
        m_duration = double(range.end) - double(m_start);
    }
    sendSeek();
}

void QTarnAviExportConnection::onSeekReply(const char *data, int length)
{
    if (!m_exporting)
        return;
    m_recovery.seekAwaited = false;
    // The recorder's answer that it has nothing to go from: nothing was
    // recorded in the range, or nothing after the last frame received.
    if (TarnArchiveSeekReply::fromBody(data, length).found <= 0) {
        finishAtEndOfRange(m_current);
        return;
    }
    if (m_socket)
        requestNextFrame();
}

void QTarnAviExportConnection::onFrame(const char *data, int length, bool latest)
{
    if (!m_exporting)
        return;
    if (!data || length < TarnArchiveFrameHeader::Size) {
        finishReadError();
        return;
    }
    const TarnArchiveFrameHeader header = TarnArchiveFrameHeader::fromBody(data, length);
    // The recorder's marker for the end of its recordings: a frame without
    // payload and without a time or a channel. A frame that carries a payload
    // is a frame, and unusable as such.
    if (header.payloadLength == 0 && header.endsData()) {
        // It ends only the latest request's data: an earlier request's says
        // nothing about what the latest one reads.
        if (latest)
            finishAtEndOfRange(m_current);
        return;
    }
    const quint64 needed = quint64(TarnArchiveFrameHeader::Size) + quint32(header.payloadLength);
    IfFrameAllocator *allocator = m_owner->app()->frameAllocator();
    IfFrame *frame = nullptr;
    TarnFrameParser::Parsed parsed = TarnFrameParser::Parsed::Unusable;
    if (quint64(length) >= needed && header.time > 0 && header.channel == quint32(m_camera)
        && allocator)
        parsed
            = m_parser.parseArchive(header, data + TarnArchiveFrameHeader::Size, allocator, &frame);
    if (parsed != TarnFrameParser::Parsed::Unusable
        && receivedBefore(header.time,
                          TarnResendFilter::fingerprint(header.kind,
                                                        data + TarnArchiveFrameHeader::Size,
                                                        header.payloadLength),
                          header.requestId)) {
        // Sent again after a recovery's seek: written before.
        if (frame)
            frame->release();
        readOn(latest);
        return;
    }
    if (parsed == TarnFrameParser::Parsed::Skipped) {
        // One lost event; the recordings go on after it.
        readOn(latest);
        return;
    }
    if (parsed != TarnFrameParser::Parsed::Frame || !frame) {
        finishReadError();
        return;
    }
    // The interval before a new picture is the last frame's span.
    if (isPicture(frame))
        m_frameInterval.add(header.time);
    // The range is over at its end (a frame without a position cannot be
    // placed in it either), and so are the recordings it reaches past after
    // where they ended: that frame is no recording of the export.
    if (m_recordedEnd > 0 && header.position > m_recordedEnd) {
        frame->release();
        finishAtEndOfRange(m_recordedEnd);
        return;
    }
    if (header.position >= m_end || header.position == 0) {
        frame->release();
        finishAtEndOfRange();
        return;
    }
    m_current = header.position;
    // Once the range has begun, every frame goes on into the file (a later
    // picture may depend on it, wherever the recorder's clock stood).
    if (m_current < m_start && !m_wroteInRange) {
        holdLeadIn(frame);
        readOn(latest);
        return;
    }
    const bool written = writeInRange(frame);
    frame->release();
    if (!written) {
        // The file would miss this frame: the export must not end as a success.
        finishFailed(tr("AVI file write error!"),
                     tr("AVI file write error: the export is incomplete. The file ends at %1."));
        return;
    }
    // The last frame recorded when the export started.
    if (m_recordedEnd > 0 && m_current >= m_recordedEnd) {
        finishAtEndOfRange(m_recordedEnd);
        return;
    }
    readOn(latest);
}

void QTarnAviExportConnection::holdLeadIn(IfFrame *frame)
{
    QIfPtr<IfFrame> held = QIfPtr<IfFrame>::adopt(frame);
    if (!isPicture(frame))
        return;
    // Decoding begins at a key picture: what came before it is not needed,
    // and pictures before the first one would not be written anyway.
    if (frame->meta()->keyFrame() != 0) {
        m_leadIn.clear();
        m_leadInBytes = 0;
        m_leadInDropped = false;
    } else if (m_leadIn.isEmpty()) {
        return;
    }
    const qint64 size = qMax(0, frame->size());
    if (m_leadIn.size() >= m_maxLeadInPictures || m_leadInBytes + size > m_maxLeadInBytes) {
        // Too long to hold: the pictures up to the next key picture cannot
        // be decoded any more, and the file starts at a key picture.
        m_leadIn.clear();
        m_leadInBytes = 0;
        m_leadInDropped = true;
        return;
    }
    m_leadIn.append(std::move(held));
    m_leadInBytes += size;
}

bool QTarnAviExportConnection::writeInRange(IfFrame *frame)
{
    const bool picture = isPicture(frame);
    if (picture && !m_wroteInRange) {
        const QList<QIfPtr<IfFrame>> leadIn = std::exchange(m_leadIn, {});
        m_leadInBytes = 0;
        if (frame->meta()->keyFrame() == 0) {
            for (const QIfPtr<IfFrame> &before : leadIn) {
                if (!m_writer->write(before.get()))
                    return false;
            }
        }
    }
    if (!m_writer->write(frame))
        return false;
    // A picture the writer took: a file is open (it skips pictures before a
    // file's first key picture).
    if (picture && m_writer->isOpen()) {
        m_wroteInRange = true;
        m_lastWritten = m_current;
    }
    return true;
}

void QTarnAviExportConnection::finishAtEndOfRange(qint64 recordingsEnd)
{
    if (!m_exporting)
        return;
    // The frames before the start only lead up to it (the seek lands on the
    // key frame before the start): alone they are no recording of the range,
    // and they were never written.
    if (!m_wroteInRange) {
        // Pictures of the range came, but none could be decoded without the
        // lead-in that was too long to hold.
        finishExport(m_leadInDropped && m_current >= m_start
                         ? tr("Nothing was exported: the range holds no key picture, and the "
                              "pictures before its start were too many to hold.")
                         : tr("Nothing was recorded between the start and the end."),
                     false);
        return;
    }
    // Short of the range's end: the recorder said where its recordings end.
    if (recordingsEnd > 0)
        finishExport(tr("Export success. The recordings end at %1.").arg(timeText(recordingsEnd)),
                     true);
    else
        finishExport(tr("Export success"), true);
}

void QTarnAviExportConnection::finishReadError()
{
    finishFailed(tr("Archive read error!"),
                 tr("Archive read error: the export is incomplete. The file ends at %1."));
}

void QTarnAviExportConnection::finishFailed(const QString &reason, const QString &incomplete)
{
    if (m_wroteInRange)
        finishExport(incomplete.arg(timeText(m_lastWritten)), true);
    else
        finishExport(reason, false);
}

void QTarnAviExportConnection::finishExport(const QString &result, bool keepFiles)
{
    closeSocket();
    m_query->close();
    m_writer->close();
    QString text = result;
    if (m_exporting) {
        if (!keepFiles)
            removeFiles();
        else if (!publishFiles())
            text = tr("The export's file could not be given its name: it was left as %1.")
                       .arg(temporaryFiles().join(QStringLiteral(", ")));
    }
    if (m_exporting && m_observer) {
        IfMsgBase *item = nullptr;
        IfIoManager *io = m_owner->app()->ioManager();
        if (io && io->create(IfTarnExportAviFinished::IID, &item) && item) {
            if (auto message = QIfPtr<IfTarnExportAviFinished>::query(item))
                static_cast<QTarnExportAviFinishedData *>(message->data())->message = text;
            m_observer->notifyClients(item);
            item->release();
        }
    }
    resetRange();
    m_exporting = false;
}

QString QTarnAviExportConnection::temporaryBaseName(const QString &directory)
{
    const QDir dir(directory);
    for (;;) {
        const QString base = QStringLiteral(".export-%1")
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // No file of that name, nor any part of it, may be there.
        if (dir.entryList({base + QStringLiteral("*")}, QDir::AllEntries | QDir::Hidden | QDir::System)
                .isEmpty())
            return base;
    }
}

QStringList QTarnAviExportConnection::temporaryFiles() const
{
    if (m_temporaryBase.isEmpty())
        return {};
    const QDir dir(m_directory);
    const QRegularExpression names = outputNames(m_temporaryBase);
    QStringList found;
    const QStringList entries = dir.entryList({m_temporaryBase + QStringLiteral("*")},
                                              QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &entry : entries) {
        if (names.match(entry).hasMatch())
            found << dir.filePath(entry);
    }
    return found;
}

bool QTarnAviExportConnection::publishFiles()
{
    bool ok = true;
    const QDir dir(m_directory);
    for (const QString &from : temporaryFiles()) {
        // "T.avi" becomes "base.avi", "T_01.avi" becomes "base_01.avi".
        const QString part = QFileInfo(from).fileName().mid(m_temporaryBase.size());
        const QString to = dir.filePath(m_baseName + part);
        // Replaces a file of that name in one step: it stays as it was
        // until then.
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                                std::filesystem::path(QFile::encodeName(to).toStdString()), error);
        if (error) {
            log(QStringLiteral("%1 : cannot rename to %2: %3")
                    .arg(from, to, QString::fromStdString(error.message())));
            ok = false;
        }
    }
    return ok;
}

void QTarnAviExportConnection::removeFiles()
{
    for (const QString &file : temporaryFiles())
        QFile::remove(file);
}

void QTarnAviExportConnection::resetRange()
{
    m_recovery = {};
    m_frameInterval.reset();
    m_start = 0;
    m_current = 0;
    m_end = 0;
    m_recordedEnd = 0;
    m_rangeAwaited = false;
    m_lastWritten = 0;
    m_duration = -1.0;
    m_wroteInRange = false;
    m_leadIn.clear();
    m_leadInBytes = 0;
    m_leadInDropped = false;
}
