#pragma once

#include "client/video/qvideolayereventface.h"

#include <QtCore/QObject>
#include <QtCore/QVector>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QRegion>

class QWidget;
class KivInterface;
class VideoDisplayInterfaceEx;
class VideoRendererGlInterface;
class VideoRendererTextureRGBInterface;

// Overlay layer 10: the background of every tile. A tile without a camera
// shows the dealer's camera picture centred on a colour taken from it; a tile
// with a camera is cleared to black under its picture; while a camera sends
// status texts instead of pictures the text slides up and down on a white
// band over the darkened tile.
//
// Threading: constructed on the GUI thread; everything but event and actions
// runs on the video thread under the display mutex. No lock of its own.
class QVideoLayerBackground : public QObject, public QVideoLayerEventFace,
      public VideoLayerDamageInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoLayerInterface VideoLayerDamageInterface)

public:
    static constexpr int MessageWidth = 400;
    static constexpr int MessageHeight = 50;
    // Messages up to this many UTF-16 units use the large font.
    static constexpr int ShortMessageLength = 20;

    QVideoLayerBackground(KivInterface *app, QWidget *widget, VideoDisplayInterfaceEx *display);
    ~QVideoLayerBackground() override;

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

    // The colour of empty tiles (pixel (1, 1) of the small camera picture).
    QColor backgroundColor() const { return m_backgroundColor; }
    // Band position and direction of a tile's message; (0, 0) out of range.
    int messageOffset(int tile) const;
    int messageDirection(int tile) const;
    bool hasMessage(int tile) const;

    // Where a tile's message band and its text go for a band offset.
    static QRect messageBand(const QRect &tile, int offset);
    static QRect messageTextRect(const QRect &band);
    // Point size of a message's font.
    static int messageFontSize(const QString &message);

private:
    struct Message
    {
        int offset = 0;
        int direction = 1;
        VideoRendererTextureRGBInterface *texture = nullptr; // owned
    };

    void paintMessage(int tile, Message &message);
    // All that a tile's message drew last and draws next, within the tile
    // or not.
    QRegion messageReach(int tile) const;
    void deleteMessages();

    QImage m_messageImage;
    QWidget *m_widget;
    QVector<Message> m_messages;
    // Where messages that went away were drawn, until the next damage check.
    QRegion m_vacated;
    VideoRendererGlInterface *m_renderer;
    VideoDisplayInterfaceEx *m_display;
    VideoRendererTextureRGBInterface *m_largeTexture = nullptr; // owned
    VideoRendererTextureRGBInterface *m_smallTexture = nullptr; // owned
    QImage m_largeImage;
    QImage m_smallImage;
    QColor m_backgroundColor;
    KivInterface *m_app;
};
