#pragma once

#include "client/video/qvideolayereventface.h"
#include "client/video/qvideovalueramp.h"

#include <QtCore/QObject>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>
#include <QtCore/QVector>
#include <QtGui/QFont>
#include <QtGui/QImage>

#include <functional>

class QWidget;
class KivInterface;
class VideoDisplayInterfaceEx;
class VideoRendererGlInterface;
class VideoRendererTextureRGBInterface;

// Overlay layer 30: on every camera tile the camera's name (top left), the
// time and date of the last picture (top right) in green with a soft shadow
// sized to the tile's height, a red frame that springs up around the current
// camera's tile, and at the bottom right red dots for archive tiles and for
// pictures carrying the extra flag plus running grey bars while the stream
// flag is set. Texts are rendered into textures only when they change; tiles
// showing the same second or day share one rendering.
//
// Threading: constructed on the GUI thread; onVideoChannelChanged runs there
// and takes the display mutex. Everything else runs on the video thread under
// the display mutex.
class QVideoLayerText : public QObject, public QVideoLayerEventFace,
      public VideoLayerDamageInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoLayerInterface VideoLayerDamageInterface)

public:
    using Texture = QSharedPointer<VideoRendererTextureRGBInterface>;

    // How often a tile compares its camera's name with the one drawn.
    static constexpr qint64 NameCheckIntervalMs = 2000;
    // Ticks after a frame during which an archive tile shows the large dot.
    static constexpr int FrameCountdown = 60;
    static constexpr int LineStyleCount = 4;

    QVideoLayerText(KivInterface *app, QWidget *widget, VideoDisplayInterfaceEx *display);
    ~QVideoLayerText() override;

    bool layerEvent(QEvent *e) override;
    QList<QAction *> actions(const QPoint &pos, int tile) override;
    void start(IfTaskScheduler *videoScheduler) override;
    void frame(int tile, IfFrame *frame) override;
    void paint() override;
    void geometryChanged() override;
    void tilesChanged() override;
    void stop() override;
    // VideoLayerDamageInterface
    bool damage(QRegion *region) override;

    // Line style of a tile of that height (0..3) and its line height.
    static int lineStyleIndex(int tileHeight);
    static int lineHeight(int style);
    QFont lineFont(int style) const;
    // The seven grey bars of a tile whose stream flag is set, for a tick,
    // left to right, with their grey levels.
    static QList<QPair<QRect, int>> greyBars(const QRect &tile, int tick);

    // Test seam: the wall clock of the name checks (ms since the epoch).
    void setWallClock(std::function<qint64()> clock) { m_wallClock = std::move(clock); }

    // Per-tile state for inspection (video thread); neutral out of range.
    QString tileName(int tile) const;
    Texture nameTexture(int tile) const;
    Texture timeTexture(int tile) const;
    Texture dateTexture(int tile) const;
    QImage timeImage(int tile) const;
    qint64 shownSecond(int tile) const;
    qint64 shownDay(int tile) const;
    int countdown(int tile) const;
    qreal highlight(int tile) const;
    qreal extraFlagFade(int tile) const;
    QString currentCamera() const { return m_currentCamera; }
    int tick() const { return m_tick; }

public slots:
    void onVideoChannelChanged();

private:
    struct LineStyle
    {
        int height = 0;
        QFont font;
    };

    struct TileText
    {
        qint64 lastNameCheck = 0;
        qint64 shownSecond = 0;
        qint64 shownDay = 0;
        QString name;
        int countdown = 0;
        QVideoValueRamp extraFlagFade;
        QVideoValueRamp highlight;
        QImage timeImage;
        QImage dateImage;
        Texture nameTexture;
        Texture timeTexture;
        Texture dateTexture;
    };

    // Which of the two per-second / per-day texts an update works on.
    enum class Stamp { Time, Date };

    Texture makeTexture(const QSize &size);
    void drawText(int style, int width, VideoRendererTextureRGBInterface *texture,
                  Qt::Alignment alignment, const QString &text, QImage *painted = nullptr);
    void buildName(int tile);
    void checkName(int tile);
    void updateStamp(int tile, qint64 time, Stamp stamp);
    void paintGreyBars(const QRect &tile);
    // All that the tile's outline and name may cover, within it or not.
    QRect tileReach(int tile) const;

    int m_tick = 0;
    KivInterface *m_app;
    QWidget *m_widget;
    bool m_channelChanged = true;
    bool m_forceRedraw = true;
    QString m_currentCamera;
    VideoRendererGlInterface *m_renderer;
    VideoDisplayInterfaceEx *m_display;
    Texture m_solidDot;
    Texture m_ring;
    Texture m_largeDot;
    LineStyle m_lineStyles[LineStyleCount];
    QVector<TileText> m_tiles;
    std::function<qint64()> m_wallClock;
};
