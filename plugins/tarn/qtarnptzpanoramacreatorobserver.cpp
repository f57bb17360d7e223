/*
 * Drives the camera over a grid and assembles one decoded picture per cell into a panorama.
 * startCreation() opens the socket, sends the camera to the first cell and starts the capture
 * task; when that fires, m_ready lets the next usable frame of the channel through onMediaFrame()
 * to capture(). capture() blends it, advances the cell and either moves on and restarts the task
 * or calls finish(), which stores the image. m_finished guards the whole cycle: a new start needs
 * it true, and both finish() and fail() set it and drop the creator, decoder and scaler.
 */
#include "plugins/tarn/qtarnptzpanoramacreatorobserver.h"

#include "plugins/tarn/qptzpanoramacreator.h"
#include "plugins/tarn/qtarnconnectioncommands.h"
#include "plugins/tarn/tarnprotocol.h"

#include "core/app/ifapp.h"
#include "core/app/ifapplog.h"
#include "core/app/ifcmdline.h"
#include "core/app/ifframe.h"
#include "core/app/ifsettings.h"
#include "core/app/qcoreutils.h"
#include "core/media/qdecoder.h"
#include "core/media/qframeconverter.h"
#include "messages/qtarnrecords.h"

#include <cmath>
#include <limits>

namespace {

// 1 / the option's value; the default factor when the value is missing, not
// a number or not positive.
double frameFactor(IfApp *app, const char *key, double defaultValue)
{
    double value = defaultValue;
    if (IfCmdLine *options = app ? app->cmdLine() : nullptr) {
        bool ok = false;
        const double read = options->value(QString::fromLatin1(key), defaultValue).toDouble(&ok);
        // Text such as "inf" or "nan" also converts with ok set, and would give a factor of 0 or
        // NaN without the finite test.
        if (ok && std::isfinite(read) && read > 0.0)
            value = read;
    }
    return 1.0 / value;
}

} // namespace

// The decoder is disposed of through its own deleteThis(), so the unique_ptr must not apply a
// plain delete.
void QTarnPtzPanoramaCreatorObserver::DecoderDeleter::operator()(QDecoder *decoder) const
{
    if (decoder)
        decoder->deleteThis();
}

QTarnPtzPanoramaCreatorObserver::QTarnPtzPanoramaCreatorObserver(
    IfApp *app, IfTaskScheduler *scheduler, IfNetworkSocketFactory *sockets,
    const QTarnServer &server, QTarnConnectionCommands *commands, int channel,
    const QString &deviceId)
    : QTarnSocketClient(scheduler, server, TarnLogin::Media), m_app(app), m_sockets(sockets),
      m_commands(commands), m_settingsName(settingsName(deviceId, channel)), m_channel(channel),
      m_captureTask(scheduler)
{
    m_captureTask.setMethod(this, &QTarnPtzPanoramaCreatorObserver::onCaptureTask);
    m_frameWidthFactor = frameFactor(app, FramesPerWidthOption, DefaultFramesPerWidth);
    m_frameHeightFactor = frameFactor(app, FramesPerHeightOption, DefaultFramesPerHeight);
    m_firstCaptureDelayMs = delayOption(FirstCaptureDelayOption, FirstCaptureDelayMs);
    m_captureDelayMs = delayOption(CaptureDelayOption, CaptureDelayMs);
    // A link's bound is at least 1 ms, which fails the creation at once: 0
    // or below means the default.
    const qint64 answerBound = delayOption(AnswerTimeoutOption, AnswerTimeoutMs);
    setAnswerTimeout(answerBound > 0 ? answerBound : AnswerTimeoutMs);

    IfSettingsManager *manager = app ? app->settingsManager() : nullptr;
    IfSettings *settings = nullptr;
    if (manager && manager->globalSettings(m_settingsName, &settings) && settings) {
        m_settings = QIfPtr<IfSettings>::adopt(settings);
        const QImage stored = m_settings->value(QString::fromLatin1(SettingsKey)).value<QImage>();
        // Converted to the format refreshImage() expects, so a creation of the same size can reuse
        // this image. With nothing stored, m_image stays null.
        if (!stored.isNull())
            m_image = stored.convertToFormat(QImage::Format_ARGB32);
    }
}

QTarnPtzPanoramaCreatorObserver::~QTarnPtzPanoramaCreatorObserver()
{
    m_captureTask.cancel();
    // A creation in progress is discarded; the stored panorama stays.
    dropCreation();
}

QString QTarnPtzPanoramaCreatorObserver::settingsName(const QString &deviceId, int channel)
{
    // The dots are replaced after both arguments are filled in, so those of the device id are
    // covered: "cam.1" with channel 3 gives "PtzPanorama_cam_1_3".
    return QStringLiteral("PtzPanorama_%1_%2")
        .arg(deviceId)
        .arg(channel)
        .replace(QLatin1Char('.'), QLatin1Char('_'));
}

int QTarnPtzPanoramaCreatorObserver::frameSize(int panoramaSize, double factor)
{
    const double size = double(panoramaSize) * factor;
    // Written as a negated comparison so that NaN is refused too. The upper bound leaves room for
    // the + 7 below without overflow.
    if (!(size > 0.0) || size > double(std::numeric_limits<int>::max() - 8))
        return 0;
    const int value = int(size);
    // With 1920 pixels and a factor of 1/7, the size is 274 and (274 + 7) / 8 * 8 gives 280. A
    // size below 1 gives 0, which capture() treats as unusable.
    return (value + 7) / 8 * 8;
}

qint64 QTarnPtzPanoramaCreatorObserver::delayOption(const char *key, qint64 defaultMs) const
{
    IfCmdLine *options = m_app ? m_app->cmdLine() : nullptr;
    if (!options)
        return defaultMs;
    bool ok = false;
    const qint64 value = options->value(QString::fromLatin1(key), defaultMs).toLongLong(&ok);
    // Zero is a valid delay; negative or unreadable values fall back to the default.
    return ok && value >= 0 ? value : defaultMs;
}

void QTarnPtzPanoramaCreatorObserver::startCreation(int columns, int rows, int width, int height)
{
    // A start during a running creation is ignored, leaving its grid and progress untouched.
    if (!m_finished)
        return;
    // The product is taken in 64 bits because two large int values would overflow. 8192 x 8192 is
    // exactly MaxPixels and still accepted.
    if (columns <= 0 || rows <= 0 || width <= 0 || height <= 0
        || qint64(width) * qint64(height) > MaxPixels) {
        writeLog(QStringLiteral("Invalid panorama: %1 x %2 cells, %3 x %4 pixels")
                     .arg(columns)
                     .arg(rows)
                     .arg(width)
                     .arg(height));
        return;
    }
    openSocket();

    m_finished = false;
    m_ready = false;
    m_width = width;
    m_height = height;
    m_columns = columns;
    m_rows = rows;
    // Cell sizes are rounded down to even numbers, so every cell starts at an even pixel. A width
    // of 1920 in 9 columns gives 213, then 212.
    m_cellWidth = width / columns;
    m_cellWidth -= m_cellWidth % 2;
    m_cellHeight = height / rows;
    m_cellHeight -= m_cellHeight % 2;
    // Pan spans 2.0 and tilt 0.5 over the grid. Four columns give pans -1, -0.5, 0 and 0.5; two
    // rows give tilts 0 and -0.25.
    m_panStep = 2.0 / columns;
    m_tiltStep = 0.5 / rows;
    m_column = 0;
    m_row = 0;

    m_creator = std::make_unique<QPtzPanoramaCreator>(width, height);
    m_decoder.reset(new QDecoder(m_app->frameAllocator()));
    m_scaler = std::make_unique<QFrameConverter>();

    // The same position capture() would compute for column 0, row 0; capture() itself only sends
    // the moves to later cells.
    moveCamera(-1.0, 0.0);
    m_captureTask.setMethod(this, &QTarnPtzPanoramaCreatorObserver::onCaptureTask);
    m_captureTask.start(m_firstCaptureDelayMs);
}

QImage QTarnPtzPanoramaCreatorObserver::panoramaImage(int width, int height)
{
    if (m_image.isNull())
        return QImage();
    // The aspect ratio is kept, so the result can be smaller than asked: a 2000 x 1000 panorama
    // requested at 400 x 400 comes back as 400 x 200.
    return m_image.scaled(width, height, Qt::KeepAspectRatio, Qt::FastTransformation);
}

void QTarnPtzPanoramaCreatorObserver::openSocket()
{
    closeSocket();
    startSocket(m_sockets, 0);
}

void QTarnPtzPanoramaCreatorObserver::writeLog(const QString &message)
{
    if (IfAppLog *log = m_app ? m_app->log() : nullptr)
        log->write(message, QString::fromLatin1(LogId),
                   QCoreUtils::compositeName(server().address));
}

void QTarnPtzPanoramaCreatorObserver::moveCamera(double pan, double tilt)
{
    if (m_commands)
        m_commands->sendPanoramaMove(m_channel, pan, tilt);
}

void QTarnPtzPanoramaCreatorObserver::onCaptureTask()
{
    // Nothing is captured here. Frames that arrive before this point may show the camera still
    // moving, and onMediaFrame() drops them.
    m_ready = true;
}

void QTarnPtzPanoramaCreatorObserver::onStateChanged(int, int state)
{
    // Behind a relay the login's relay record names the recorder, as for the
    // other media connections.
    applySocketState(state);
    if (state == QMsgSocketState::Error)
        fail(m_stateText);
}

void QTarnPtzPanoramaCreatorObserver::fail(const QString &reason)
{
    // A creation that cannot go on ends here: left running, it would keep the
    // channel's PTZ commands blocked.
    writeLog(reason);
    // A failure reported after the end is logged but changes nothing. Otherwise the creation stops
    // without writing the settings.
    if (m_finished)
        return;
    writeLog(QStringLiteral("Panorama creation failed"));
    m_captureTask.cancel();
    closeSocket();
    m_finished = true;
    m_ready = false;
    dropCreation();
}

void QTarnPtzPanoramaCreatorObserver::onLoggedInFrame(int type, const char *data, int length)
{
    if (type == TarnFrameType::MediaFrame)
        onMediaFrame(data, length);
}

void QTarnPtzPanoramaCreatorObserver::onLoginReply(const char *data, int length)
{
    const qint32 result = TarnLoginReply::resultOf(data, length);
    if (!applyLoginResult(result)) {
        fail(TarnProtocol::loginResultText(result));
        return;
    }
    if (!m_socket)
        return;
    // One frame per second of the channel is plenty: only one per cell is used.
    const QByteArray frames[] = {
        TarnProtocol::intBody({1}),
        TarnProtocol::intBody({qint32(quint32(1) << m_channel)}),
        TarnProtocol::intBody({m_channel, 1, 0, 0}),
    };
    // Paired with frames by index. For channel 5 the bodies are {1}, the mask {32} and {5, 1, 0,
    // 0}; sending stops as soon as the socket is gone.
    const int types[]
        = {TarnFrameType::SendingSwitch, TarnFrameType::ChannelMask, TarnFrameType::FrameRate};
    for (int i = 0; i < 3 && m_socket; ++i)
        send(types[i], frames[i]);
    // The channel's frames are awaited until the creation ends.
    if (m_socket && !m_finished)
        expectAnswer();
}

void QTarnPtzPanoramaCreatorObserver::onMediaFrame(const char *data, int length)
{
    // Called before any check, so a frame that is dropped below still counts as an answer.
    answerReceived(!m_finished);
    TarnFrameHeader header;
    if (!TarnFrameHeader::readComplete(data, length, &header))
        return;
    if (!m_ready || m_finished || !m_creator || header.channel != m_channel)
        return;
    IfFrameAllocator *allocator = m_app->frameAllocator();
    IfFrame *frame = nullptr;
    if (!allocator || !m_parser.parse(header, data + TarnFrameHeader::Size, allocator, &frame)
        || !frame)
        return; // ready stays set: the next frame is taken
    capture(frame);
    frame->release();
}

void QTarnPtzPanoramaCreatorObserver::capture(IfFrame *frame)
{
    // Copies the mosaic before this frame is added, so m_image runs one cell behind during a
    // creation; finish() copies the last cell.
    refreshImage();
    IfFrameAllocator *allocator = m_app->frameAllocator();
    const int frameWidth = frameSize(m_width, m_frameWidthFactor);
    const int frameHeight = frameSize(m_height, m_frameHeightFactor);
    IfFrame *picture = nullptr;
    if (m_decoder->process(frame, &picture) && picture) {
        IfFrame *scaled = nullptr;
        if (frameWidth > 0 && frameHeight > 0
            && m_scaler->scale(picture, allocator, &scaled, frameWidth, frameHeight) && scaled) {
            IfFrameRaw *raw = scaled->raw();
            const quint8 *bytes = scaled->data();
            // The picture's own width: the line stride may be padded.
            m_creator->addFrame(bytes + raw->planeOffset(0), bytes + raw->planeOffset(1),
                                bytes + raw->planeOffset(2), raw->stride(0), raw->stride(1),
                                scaled->meta()->width(), scaled->meta()->height(),
                                m_column * m_cellWidth, m_row * m_cellHeight);
            scaled->release();
        }
        picture->release();
    }

    // The cell advances even if decoding or scaling failed, so one bad picture leaves its cell
    // without a contribution instead of stalling the creation.
    ++m_column;
    m_ready = false;
    if (m_column >= m_columns) {
        ++m_row;
        m_column = 0;
    }
    if (m_row < m_rows) {
        // With 4 columns and 2 rows, column 3 of row 1 gives pan 3 * 0.5 - 1 = 0.5 and tilt -0.25.
        moveCamera(m_column * m_panStep - 1.0, -(m_row * m_tiltStep));
        m_captureTask.start(m_captureDelayMs);
    } else {
        finish();
    }
}

void QTarnPtzPanoramaCreatorObserver::refreshImage()
{
    if (!m_creator)
        return;
    if (m_image.width() != m_width || m_image.height() != m_height
        || m_image.format() != QImage::Format_ARGB32)
        m_image = QImage(m_width, m_height, QImage::Format_ARGB32);
    if (m_image.isNull())
        return;
    // bits() detaches a shared image, so copies handed out by image() keep their pixels. MaxPixels
    // limits the size to 268435456 bytes, which fits an int.
    m_creator->copyImage(m_image.bits(), int(m_image.sizeInBytes()));
}

void QTarnPtzPanoramaCreatorObserver::finish()
{
    // Set before the socket closes, so a failure reported during the close cannot end the creation
    // a second time through fail().
    m_finished = true;
    m_ready = false;
    closeSocket();
    // Must come before dropCreation(), because the last cell exists only in the creator until it
    // is copied.
    refreshImage();
    if (m_settings) {
        m_settings->setValue(QString::fromLatin1(SettingsKey), m_image);
        m_settings->sync();
        m_settings.clear();
        // Anew: the profile may have changed since the observer was made.
        IfSettings *settings = nullptr;
        IfSettingsManager *manager = m_app->settingsManager();
        if (manager && manager->globalSettings(m_settingsName, &settings) && settings)
            m_settings = QIfPtr<IfSettings>::adopt(settings);
    }
    dropCreation();
}

void QTarnPtzPanoramaCreatorObserver::dropCreation()
{
    // Without a creator, onMediaFrame() captures nothing and refreshImage() leaves m_image alone.
    // capture() can reach this through finish(), so it must not use these objects after that call.
    m_creator.reset();
    m_decoder.reset();
    m_scaler.reset();
}
