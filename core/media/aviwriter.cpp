#include "core/media/aviwriter.h"

#include "core/app/ifapplog.h"
#include "core/app/ifframe.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace {

constexpr qint64 MaxFrameGapMs = 1000;

AVCodecID codecIdFor(int codecType)
{
    switch (codecType) {
    case 1:
        return AV_CODEC_ID_MPEG4;
    case 2:
        return AV_CODEC_ID_MJPEG;
    case 5:
        return AV_CODEC_ID_H264;
    default:
        return AV_CODEC_ID_NONE;
    }
}

} // namespace

AviWriter::AviWriter(IfAppLog *log, qint64 maxFileSize)
    : m_log(log)
    , m_maxFileSize(maxFileSize)
    , m_format(av_guess_format("avi", nullptr, nullptr))
{
}

AviWriter::~AviWriter()
{
    close();
}

bool AviWriter::setOutput(const QString &directory, const QString &baseName, int framesPerSecond)
{
    if (!m_format || framesPerSecond < 1)
        return false;
    QDir dir(directory);
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
    if (!dir.exists())
        return false;

    close();
    m_baseName = baseName;
    m_partNumber = 0;
    m_directory = QDir::cleanPath(directory);
    m_framesPerSecond = framesPerSecond;
    m_framePeriod = 1000.0 / framesPerSecond;
    return true;
}

bool AviWriter::write(IfFrame *frame)
{
    if (!frame)
        return true;
    IfFrameMeta *meta = frame->meta();
    const int codecType = meta->format();
    if (codecIdFor(codecType) == AV_CODEC_ID_NONE)
        return true;

    if (m_open
        && (meta->width() != m_width || meta->height() != m_height || codecType != m_codecType))
        close();
    // The bytes handed to the file so far, buffered ones included: the size
    // on disk trails them by the output buffer.
    if (m_open && avio_tell(m_context->pb) >= m_maxFileSize)
        close();
    if (m_open)
        return writeFrame(frame);

    if (meta->keyFrame() == 0)
        return true;
    if (!openFile(frame))
        return false;
    return writeFrame(frame);
}

QString AviWriter::nextFileName()
{
    if (m_partNumber == 0) {
        m_partNumber = 1;
        return QStringLiteral("%1/%2.%3").arg(m_directory, m_baseName, m_extension);
    }
    const auto partName = [this](int part) {
        return QStringLiteral("%1/%2_%3.%4")
            .arg(m_directory, m_baseName, QStringLiteral("%1").arg(part, 2, 10, QLatin1Char('0')),
                 m_extension);
    };
    if (m_partNumber == 1) {
        // The export no longer fits one file: the first one becomes part 01.
        const QString first = QStringLiteral("%1/%2.%3").arg(m_directory, m_baseName, m_extension);
        const QString renamed = partName(1);
        if (QFile::exists(first)) {
            if (QFile::exists(renamed))
                QFile::remove(renamed);
            if (!QFile::rename(first, renamed))
                message(QStringLiteral("%1 : cannot rename to %2").arg(first, renamed));
        }
    }
    ++m_partNumber;
    return partName(m_partNumber);
}

bool AviWriter::openFile(IfFrame *frame)
{
    IfFrameMeta *meta = frame->meta();
    const AVCodecID codecId = codecIdFor(meta->format());
    // No output yet: there is no directory to write into.
    if (!m_format || codecId == AV_CODEC_ID_NONE || m_directory.isEmpty())
        return false;

    const QString name = nextFileName();
    const QByteArray encodedName = QFile::encodeName(name);
    if (!check(avformat_alloc_output_context2(&m_context, m_format, nullptr,
                                              encodedName.constData()))
        || !m_context) {
        freeContext();
        return false;
    }
    m_stream = avformat_new_stream(m_context, nullptr);
    if (!m_stream) {
        freeContext();
        return false;
    }

    m_width = meta->width();
    m_height = meta->height();
    AVCodecParameters *par = m_stream->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = codecId;
    par->bit_rate = 1000000;
    par->width = m_width;
    par->height = m_height;
    par->format = AV_PIX_FMT_YUV420P;
    m_stream->time_base = AVRational{1, m_framesPerSecond};
    m_stream->avg_frame_rate = AVRational{m_framesPerSecond, 1};

    av_dump_format(m_context, 0, encodedName.constData(), 1);
    if (!check(avio_open(&m_context->pb, encodedName.constData(), AVIO_FLAG_WRITE))) {
        freeContext();
        return false;
    }
    // Writing packets after a refused header is undefined in libavformat, so
    // a refused header fails the file instead of being ignored.
    if (!check(avformat_write_header(m_context, nullptr))) {
        freeContext();
        QFile::remove(name);
        return false;
    }

    m_fileName = name;
    message(QStringLiteral("%1 : writing started").arg(name));
    m_open = true;
    m_codecType = meta->format();
    m_lastFrameTime = meta->time();
    m_streamTime = 0;
    m_lastSlot = -1;
    return true;
}

bool AviWriter::writeFrame(IfFrame *frame)
{
    IfFrameMeta *meta = frame->meta();
    const qint64 time = meta->time();
    // Pauses in the recording are shortened to one second; a clock that
    // steps back does not move the file's time back.
    const qint64 gap = std::clamp<qint64>(time - m_lastFrameTime, 0, MaxFrameGapMs);
    m_lastFrameTime = time;
    m_streamTime += gap;
    // The slot of the frame's time, or the next free one. The muxer fills the
    // slots it skips with empty chunks, so the gap between two decoding
    // timestamps is how long a picture stands.
    const qint64 slot
        = std::max(qRound64(double(m_streamTime) / m_framePeriod), m_lastSlot + 1);

    AVPacket *packet = av_packet_alloc();
    if (!packet)
        return false;
    packet->data = static_cast<uint8_t *>(static_cast<void *>(frame->data()));
    packet->size = frame->size();
    packet->stream_index = m_stream->index;
    // An AVI file keeps frames in decoding order and no presentation times.
    packet->pts = slot;
    packet->dts = slot;
    if (meta->keyFrame() != 0)
        packet->flags |= AV_PKT_FLAG_KEY;

    const bool ok = check(av_interleaved_write_frame(m_context, packet));
    av_packet_free(&packet);
    if (ok)
        m_lastSlot = slot;
    return ok;
}

void AviWriter::close()
{
    if (!m_open)
        return;
    check(av_write_trailer(m_context));
    message(QStringLiteral("%1 : writing finished").arg(m_fileName));
    freeContext();
    m_width = 0;
    m_height = 0;
    m_codecType = 0;
    m_streamTime = 0;
    m_lastSlot = -1;
    m_lastFrameTime = 0;
    m_open = false;
}

void AviWriter::freeContext()
{
    if (m_context) {
        if (m_context->pb)
            check(avio_closep(&m_context->pb));
        avformat_free_context(m_context);
    }
    m_context = nullptr;
    m_stream = nullptr;
}

bool AviWriter::check(int result)
{
    if (result >= 0)
        return true;
    char text[1024] = {};
    if (av_strerror(result, text, sizeof(text)) == 0)
        message(QString::fromLocal8Bit(text));
    else
        qDebug() << "AviWriter error:" << text;
    return false;
}

void AviWriter::message(const QString &text)
{
    if (m_log)
        m_log->write(text, QStringLiteral("AviWriter"), QStringLiteral("Core"));
    else
        qDebug() << "AviWriter message: " + text;
}
