#pragma once

#include "plugins/tarn/ifptzpanorama.h"
#include "plugins/tarn/qtarnsocketclient.h"
#include "plugins/tarn/tarnframeparser.h"

#include "core/app/qcoretask.h"
#include "core/app/qifptr.h"

#include <QtCore/QString>
#include <QtGui/QImage>

#include <memory>

class IfApp;
class IfFrame;
class IfNetworkSocketFactory;
class IfSettings;
class IfTaskScheduler;
class QDecoder;
class QFrameConverter;
class QPtzPanoramaCreator;
class QTarnConnectionCommands;
struct QTarnServer;

// The panorama of one camera channel. A creation opens a message socket of its
// own to the recorder (one frame per second of the channel), moves the camera
// from cell to cell of a grid through the recorder connection, and once each
// move has settled decodes the next frame, scales it and blends it into the
// mosaic at the cell's place. Cells go row by row from tilt 0 downwards, each
// row from pan -1 to +1. When the last cell is done the panorama is kept as an
// image and stored in the profile's global core settings
// ("PtzPanorama_<device>_<channel>", key "panorama"), so a new observer starts
// with the last stored panorama.
//
// A socket failure, a refused login or frames that stop coming (QTarnLink's
// answer bound) end the creation (logged): the observer is finished again and
// keeps the last stored panorama. Behind a relay address
// the socket logs in with the relay record.
//
// Threading: the network thread only (the connection's handlers, the socket's
// callbacks and the capture task); no lock. Lifetime: owned by the recorder
// connection's command handlers (QTarnConnectionCommands), which outlive it,
// as do the server record and the scheduler.
class QTarnPtzPanoramaCreatorObserver final : public IfPtzPanoramaCreatorObserver,
                                              public QTarnSocketClient
{
public:
    // Core options: the size of one scaled frame against the panorama.
    static constexpr const char *FramesPerWidthOption = "ptzPanoramaCreator.framesPerWidth";
    static constexpr const char *FramesPerHeightOption = "ptzPanoramaCreator.framesPerHeight";
    static constexpr double DefaultFramesPerWidth = 7.0;
    static constexpr double DefaultFramesPerHeight = 3.5;
    // Time the camera gets to reach the first cell and each later one
    // before a frame is taken; the options exist so tests can shorten them.
    static constexpr qint64 FirstCaptureDelayMs = 5000;
    static constexpr qint64 CaptureDelayMs = 2500;
    static constexpr const char *FirstCaptureDelayOption = "ptzPanoramaCreator.firstCaptureDelayMs";
    static constexpr const char *CaptureDelayOption = "ptzPanoramaCreator.captureDelayMs";
    // The bound on the channel's frames (QTarnLink::AnswerTimeoutMs), an
    // option for the same reason; 0 or below means the default.
    static constexpr const char *AnswerTimeoutOption = "ptzPanoramaCreator.answerTimeoutMs";
    // Largest panorama accepted, in pixels.
    static constexpr qint64 MaxPixels = 64 * 1024 * 1024;
    // Settings key of the stored image.
    static constexpr const char *SettingsKey = "panorama";
    // Id of the core log lines.
    static constexpr const char *LogId = "Ptz Panorama Creation";

    QTarnPtzPanoramaCreatorObserver(IfApp *app, IfTaskScheduler *scheduler,
                                    IfNetworkSocketFactory *sockets, const QTarnServer &server,
                                    QTarnConnectionCommands *commands, int channel,
                                    const QString &deviceId);
    ~QTarnPtzPanoramaCreatorObserver() override;

    QTarnPtzPanoramaCreatorObserver(const QTarnPtzPanoramaCreatorObserver &) = delete;
    QTarnPtzPanoramaCreatorObserver &operator=(const QTarnPtzPanoramaCreatorObserver &) = delete;

    // IfPtzPanoramaCreatorObserver. A start with a non-positive or oversized
    // grid or panorama is refused and the observer stays finished.
    void startCreation(int columns, int rows, int width, int height) override;
    bool isFinished() override { return m_finished; }
    QImage panoramaImage(int width, int height) override;

    // IfMsgSocketObserver
    void onStateChanged(int socketId, int state) override;

    // "PtzPanorama_<device id>_<channel>" with every "." made "_".
    static QString settingsName(const QString &deviceId, int channel);
    // int(panorama size x factor) raised to the next multiple of 8.
    static int frameSize(int panoramaSize, double factor);

    QString settingsName() const { return m_settingsName; }
    int channel() const { return m_channel; }
    int currentColumn() const { return m_column; }
    int currentRow() const { return m_row; }
    // The panorama as it stands (unscaled); null while there is none.
    QImage image() const { return m_image; }

private:
    struct DecoderDeleter
    {
        void operator()(QDecoder *decoder) const;
    };

    // QTarnSocketClient: no reconnect, a failure ends the creation.
    void reconnect() override { }
    void onLoginReply(const char *data, int length) override;
    void onLoggedInFrame(int type, const char *data, int length) override;

    void openSocket();
    void onMediaFrame(const char *data, int length);
    void capture(IfFrame *frame);
    void refreshImage();
    void finish();
    void onCaptureTask();
    void writeLog(const QString &message);
    void moveCamera(double pan, double tilt);
    void dropCreation();
    void fail(const QString &reason);
    qint64 delayOption(const char *key, qint64 defaultMs) const;

    QImage m_image; // holds its own pixels, 32-bit ARGB
    IfApp *const m_app; // not counted
    IfNetworkSocketFactory *const m_sockets; // not owned
    QIfPtr<IfSettings> m_settings;
    QTarnConnectionCommands *const m_commands; // not owned
    std::unique_ptr<QPtzPanoramaCreator> m_creator;
    std::unique_ptr<QDecoder, DecoderDeleter> m_decoder;
    std::unique_ptr<QFrameConverter> m_scaler;
    TarnFrameParser m_parser;
    const QString m_settingsName;
    const int m_channel;
    bool m_finished = true;
    QCoreTask m_captureTask;
    int m_width = 0;
    int m_height = 0;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_columns = 0;
    int m_rows = 0;
    int m_column = 0;
    int m_row = 0;
    double m_panStep = 0.0;
    double m_tiltStep = 0.0;
    double m_frameWidthFactor = 1.0 / DefaultFramesPerWidth;
    double m_frameHeightFactor = 1.0 / DefaultFramesPerHeight;
    qint64 m_firstCaptureDelayMs = FirstCaptureDelayMs;
    qint64 m_captureDelayMs = CaptureDelayMs;
    bool m_ready = false;
};
