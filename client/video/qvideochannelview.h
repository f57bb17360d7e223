#pragma once

#include "client/base/qitemcontext.h"
#include "client/base/qviewwidget.h"

#include <QtGui/QImage>
#include <QtGui/QPixmap>

class QAction;
class QCallback;
class IfApp;
class IfVideoChannel;
class QVideoChannelViewProcess;

// A view that shows one camera in an ordinary widget, without OpenGL: the
// pictures are converted to RGB on the decoding thread by its process and
// painted with QPainter. Its view id is the camera id ("video." ...). The
// context menu chooses one of the camera's streams (stored under "stream"); a
// mouse press makes the camera current; a red frame marks it while it is
// current; `showInfo` prints the stream's statistics over the picture; status
// texts show green on black. Without a channel of that name the view stays
// empty. GUI thread only.
class QVideoChannelView : public QViewWidget
{
    Q_OBJECT
    Q_PROPERTY(bool showInfo READ showInfo WRITE setShowInfo)

public:
    static constexpr int DefaultStream = 2;
    static constexpr int StreamChoices = 3;

    QVideoChannelView(KivInterface *application, const QString &id,
                      LocalSettingsInterface *localSettings,
                      GlobalSettingsInterface *globalSettings, const QContextData &context,
                      QWidget *parent = nullptr);
    ~QVideoChannelView() override;

    bool showInfo() const { return m_showInfo; }
    void setShowInfo(bool show) { m_showInfo = show; }

    int stream() const { return m_stream; }
    bool isCurrent() const { return m_isCurrent; }
    QString cameraId() const { return m_cameraId; }
    QImage image() const { return m_image; }
    QVideoChannelViewProcess *process() const { return m_process; }
    QAction *streamAction(int index) const;

    // The width and height each made even by dropping an odd last pixel.
    static QSize evenSize(const QSize &size);
    // "MPEG4", "MJPEG", "H264" or "Unknown" for a frame format code.
    static QString codecName(int format);
    // The statistics line drawn with showInfo.
    static QString infoText(int codec, int width, int height, qint64 bitrate, int frameRate);

    void saveSettings(SettingsInterface *settings) override;
    void loadSettings(SettingsInterface *settings) override;

public slots:
    void setStream(int stream);
    void onCurrentVideoChanged();

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    // What the context menu does with the chosen entry (null: none chosen).
    void streamChosen(QAction *action);

private slots:
    void onVideoConnected();

private:
    int streamCount() const;
    // The stream to subscribe: the chosen one within the camera's streams.
    int effectiveStream() const;
    void subscribe();
    void checkStreamAction();
    void takeReadyImage();

    bool m_isCurrent = false;
    QString m_cameraId;
    QVideoChannelViewProcess *m_process = nullptr; // one reference held
    QImage m_image;
    QPixmap m_pixmap;
    IfVideoChannel *m_channel = nullptr; // one reference held
    QCallback *m_connectionCallback = nullptr;
    bool m_primed = false;
    int m_stream = DefaultStream;
    bool m_showInfo = false;
    QAction *m_streamActions[StreamChoices] = {};
    QItemContext m_context;
    KivInterface *m_application;
    IfApp *m_core = nullptr;
};
