#include "plugins/tarn/qtarnaviexportconnection.h"

#include "plugins/tarn/qtarnarchive.h"
#include "plugins/tarn/tarnarchiveprotocol.h"
#include "plugins/tarn/tarnprotocol.h"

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

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// A coded picture, as the AVI writer takes it (text events are frames too).
bool isPicture(IfFrame *frame)
{
    const int format = frame->meta()->format();
    return format == FrameFormat::Mpeg4 || format == FrameFormat::Mjpeg
        || format == FrameFormat::H264;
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
}

QTarnAviExportConnection::~QTarnAviExportConnection()
{
    m_leadIn.clear();
    m_writer.reset();
    m_observer.reset();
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
    if (!(duration > 0.0) || !cameraValid
        || !m_writer->setOutput(request->path, request->baseName, request->fps)) {
        command->fail(QCmdResult::InvalidArgument);
        return;
    }
    m_camera = request->camera;
    resetRange();
    m_start = start;
    m_current = start;
    m_end = end;
    m_duration = duration;
    m_exporting = true;
    closeSocket();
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
    if (m_exporting)
        finishExport(tr("Export canceled"));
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
    m_recovery.seekBody = seek.toBody();
    m_recovery.seekAwaited = true;
    m_recovery.seekAsks = 0;
    send(TarnFrameType::ArchiveSeek, m_recovery.seekBody);
    expectAnswer();
}

void QTarnAviExportConnection::onProbeAnswered()
{
    if (!m_exporting)
        return;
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
    if (r.recovering && r.resent) {
        // Asked afresh, the recorder sent everything again up to the last
        // frame received and nothing after it: the recordings end there.
        finishAtEndOfRange();
        return;
    }
    if (++r.stalls >= m_giveUpBounds) {
        finishExport(stalledText());
        return;
    }
    // The frame asked for did not come: where do the recordings go on?
    // Just after the last frame received (the recorder starts at a key frame
    // at or before it; what comes again is dropped), or at the start.
    r.recovering = true;
    r.resent = false;
    r.again = r.atLast;
    r.currentFrom = m_requestCounter; // the recovery's seek
    sendSeekTo(r.atLast > 0 ? r.lastTime + QCoreTimeUtils::FileTimeTicksPerMSec : m_start);
}

bool QTarnAviExportConnection::receivedBefore(qint64 ticks)
{
    Recovery &r = m_recovery;
    if (r.atLast > 0 && ticks < r.lastTime && r.recovering)
        return true;
    if (r.atLast > 0 && ticks == r.lastTime) {
        if (r.again > 0) {
            if (--r.again == 0 && r.recovering)
                r.resent = true;
            return true;
        }
        ++r.atLast;
        r.recovering = false;
        r.stalls = 0;
        return false;
    }
    // A new frame: the recordings go on.
    r.lastTime = ticks;
    r.atLast = 1;
    r.again = 0;
    r.recovering = false;
    r.resent = false;
    r.stalls = 0;
    return false;
}

void QTarnAviExportConnection::requestNextFrame()
{
    TarnArchiveFrameRequest request;
    request.count = 1;
    request.requestId = m_requestCounter++;
    send(TarnFrameType::ArchiveFrameRequest, request.toBody());
    expectAnswer();
}

void QTarnAviExportConnection::onLoggedInFrame(int type, const char *data, int length)
{
    // One request at a time: its answer ends the bound, the next request
    // starts it again (an answer the recorder never gives ends the export
    // through onStateChanged).
    if (type == TarnFrameType::ArchiveSeekReply || type == TarnFrameType::ArchiveFrame) {
        // Answers to requests that a recovery's seek superseded are no
        // answer to what is awaited.
        const int offset = type == TarnFrameType::ArchiveFrame
            ? 44 // TarnArchiveFrameHeader::requestId
            : TarnArchiveSeekReply::RequestIdOffset;
        const qint32 id = TarnProtocol::intAt(data, length, offset / 4);
        if (m_exporting && length >= offset + 4 && id < m_recovery.currentFrom)
            return;
        if (type == TarnFrameType::ArchiveSeekReply && !m_recovery.seekAwaited)
            return; // the second answer of a seek asked twice
        answerReceived(false);
    }
    switch (type) {
    case TarnFrameType::ArchiveSeekReply:
        onSeekReply(data, length);
        break;
    case TarnFrameType::ArchiveFrame:
        onFrame(data, length);
        break;
    default:
        break;
    }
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
            finishExport(tr("TARN connection error!"));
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
        sendSeek();
        return;
    }
    // A result without a text of its own is not logged.
    if (!TarnProtocol::loginResultText(result).isEmpty())
        log(m_stateText);
    finishExport(QStringLiteral("TARN authorization error!"));
}

void QTarnAviExportConnection::onSeekReply(const char *data, int length)
{
    if (!m_exporting)
        return;
    m_recovery.seekAwaited = false;
    // The recorder's answer that it has nothing to go from: nothing was
    // recorded in the range, or nothing after the last frame received.
    if (TarnArchiveSeekReply::fromBody(data, length).found <= 0) {
        finishAtEndOfRange();
        return;
    }
    if (m_socket)
        requestNextFrame();
}

void QTarnAviExportConnection::onFrame(const char *data, int length)
{
    if (!m_exporting)
        return;
    if (!data || length < TarnArchiveFrameHeader::Size) {
        finishExport(tr("Archive read error!"));
        return;
    }
    const TarnArchiveFrameHeader header = TarnArchiveFrameHeader::fromBody(data, length);
    // The recorder's marker for the end of its recordings: a frame without
    // payload and without a time or a channel. A frame that carries a payload
    // is a frame, and unusable as such.
    if (header.payloadLength == 0 && header.endsData()) {
        finishAtEndOfRange();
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
    if (parsed != TarnFrameParser::Parsed::Unusable && receivedBefore(header.time)) {
        // Sent again after a recovery's seek: written before.
        if (frame)
            frame->release();
        requestNextFrame();
        return;
    }
    if (parsed == TarnFrameParser::Parsed::Skipped) {
        // One lost event; the recordings go on after it.
        requestNextFrame();
        return;
    }
    if (parsed != TarnFrameParser::Parsed::Frame || !frame) {
        finishExport(tr("Archive read error!"));
        return;
    }
    // The range is over at its end (a frame without a position cannot be
    // placed in it either): that frame is no recording of the range.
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
        requestNextFrame();
        return;
    }
    const bool written = writeInRange(frame);
    frame->release();
    if (!written) {
        // The file would miss this frame: the export must not end as a success.
        finishExport(tr("AVI file write error!"));
        return;
    }
    requestNextFrame();
}

void QTarnAviExportConnection::holdLeadIn(IfFrame *frame)
{
    QIfPtr<IfFrame> held = QIfPtr<IfFrame>::adopt(frame);
    if (!isPicture(frame))
        return;
    // Decoding begins at a key picture: what came before it is not needed,
    // and pictures before the first one would not be written anyway.
    if (frame->meta()->keyFrame() != 0)
        m_leadIn.clear();
    else if (m_leadIn.isEmpty())
        return;
    m_leadIn.append(std::move(held));
}

bool QTarnAviExportConnection::writeInRange(IfFrame *frame)
{
    const bool picture = isPicture(frame);
    if (picture && !m_wroteInRange) {
        const QList<QIfPtr<IfFrame>> leadIn = std::exchange(m_leadIn, {});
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
    if (picture && m_writer->isOpen())
        m_wroteInRange = true;
    return true;
}

void QTarnAviExportConnection::finishAtEndOfRange()
{
    if (!m_exporting)
        return;
    // The frames before the start only lead up to it (the seek lands on the
    // key frame before the start): alone they are no recording of the range,
    // and they were never written.
    finishExport(m_wroteInRange ? tr("Export success")
                                : tr("Nothing was recorded between the start and the end."));
}

void QTarnAviExportConnection::finishExport(const QString &result)
{
    closeSocket();
    m_writer->close();
    if (m_exporting && m_observer) {
        IfMsgBase *item = nullptr;
        IfIoManager *io = m_owner->app()->ioManager();
        if (io && io->create(IfTarnExportAviFinished::IID, &item) && item) {
            if (auto message = QIfPtr<IfTarnExportAviFinished>::query(item))
                static_cast<QTarnExportAviFinishedData *>(message->data())->message = result;
            m_observer->notifyClients(item);
            item->release();
        }
    }
    resetRange();
    m_exporting = false;
}

void QTarnAviExportConnection::resetRange()
{
    m_recovery = {};
    m_start = 0;
    m_current = 0;
    m_end = 0;
    m_duration = -1.0;
    m_wroteInRange = false;
    m_leadIn.clear();
}
