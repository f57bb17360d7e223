/*
 * Keeps a sliding status text per tile and paints one of three backgrounds for each tile that has
 * a rectangle. frame turns a text into a texture in m_messages and a Yuv420 picture takes it away
 * again; paint chooses by channel first and by message texture second, and moves a text on by one
 * pixel after drawing it. damage reports where these texts were and will be, including the area in
 * m_vacated left by texts that ended. start builds the dealer's textures, tilesChanged has to size
 * m_messages before frame accepts anything, and stop deletes the textures.
 */
#include "client/video/qvideolayerbackground.h"

#include "client/base/dealerdatainterface.h"
#include "client/base/kivinterface.h"
#include "client/base/videodisplayinterface.h"
#include "client/base/videorendererinterface.h"
#include "client/video/qvideopainter.h"
#include "client/video/videoframetext.h"
#include "core/app/ifframe.h"

#include <QtGui/QFont>

#include <utility>

namespace {
const QColor MessageTextColor(0, 0, 0, 255);
const QColor BandColor(255, 255, 255, 128);
constexpr int LargeFontSize = 20;
constexpr int SmallFontSize = 10;
constexpr int BandMargin = 5;
constexpr int BandHeightDivisor = 5;

// Null images pass through unconverted and makeImageTexture turns them into a null texture, so
// start needs no special case for a missing dealer picture.
QImage toArgb32(const QImage &image)
{
    if (image.isNull() || image.format() == QImage::Format_ARGB32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}

VideoRendererTextureRGBInterface *makeImageTexture(VideoRendererGlInterface *renderer,
                                                   const QImage &image)
{
    if (!renderer || image.isNull())
        return nullptr;
    VideoRendererTextureRGBInterface *texture
        = renderer->createTextureRGB(image.width(), image.height());
    if (texture)
        texture->setImage(image);
    return texture;
}
} // namespace

QVideoLayerBackground::QVideoLayerBackground(KivInterface *app, QWidget *widget,
                                             VideoDisplayInterfaceEx *display)
    : m_widget(widget), m_renderer(display ? display->renderer() : nullptr), m_display(display),
      m_app(app)
{
    // Without dealer data both images stay null, and empty tiles are then painted plain black.
    if (DealerDataInterface *dealers = app ? app->dealers() : nullptr) {
        m_largeImage = dealers->cameraImage();
        m_smallImage = dealers->cameraImageSmall();
    }
    // valid(1, 1) is false for a null image and for one that is a single pixel wide or high, so
    // pixelColor is not asked outside the picture.
    if (m_smallImage.valid(1, 1))
        m_backgroundColor = m_smallImage.pixelColor(1, 1);
    else
        m_backgroundColor = Qt::black;
}

QVideoLayerBackground::~QVideoLayerBackground() = default;

bool QVideoLayerBackground::layerEvent(QEvent *)
{
    return false;
}

QList<QAction *> QVideoLayerBackground::actions(const QPoint &, int)
{
    return {};
}

void QVideoLayerBackground::start(IfTaskScheduler *)
{
    // stop keeps the images, and converted ones come back unchanged, so a later start rebuilds the
    // textures from them.
    m_largeImage = toArgb32(m_largeImage);
    m_smallImage = toArgb32(m_smallImage);
    m_largeTexture = makeImageTexture(m_renderer, m_largeImage);
    m_smallTexture = makeImageTexture(m_renderer, m_smallImage);
    m_messageImage = QImage(MessageWidth, MessageHeight, QImage::Format_ARGB32);
}

void QVideoLayerBackground::tilesChanged()
{
    // The textures go before the resize, because shrinking the vector would drop the owning
    // pointers of the removed tiles.
    deleteMessages();
    m_messages.resize(m_display->tileCount());
    for (Message &message : m_messages)
        message = Message();
}

void QVideoLayerBackground::geometryChanged() { }

void QVideoLayerBackground::frame(int tile, IfFrame *frame)
{
    if (!frame || tile < 0 || tile >= m_messages.size())
        return;
    Message &message = m_messages[tile];
    switch (frame->meta()->format()) {
    case FrameFormat::Text: {
        // Later texts reuse the texture and leave offset and direction alone, so a changed text
        // goes on sliding from where the last one was.
        if (!message.texture && m_renderer)
            message.texture = m_renderer->createTextureRGB(MessageWidth, MessageHeight);
        if (!message.texture)
            return;
        const QString text = videoFrameText(frame);
        QVideoPainter painter(message.texture);
        painter.setPen(MessageTextColor);
        QFont font(QStringLiteral("Arial"), messageFontSize(text));
        font.setWeight(QFont::Normal);
        font.setItalic(false);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, MessageWidth, MessageHeight),
                         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, text);
        // The painter uploads the image into the texture when it goes.
        break;
    }
    case FrameFormat::Yuv420:
        // Once the texture is gone damage no longer reports this tile's message, so its reach is
        // saved here first; otherwise whatever was drawn beyond the tile would go unreported.
        if (message.texture)
            m_vacated += messageReach(tile);
        delete message.texture;
        message.texture = nullptr;
        break;
    default:
        break;
    }
}

void QVideoLayerBackground::paint()
{
    if (!m_renderer)
        return;
    const int count = m_display->tileCount();
    for (int i = 0; i < count; ++i) {
        const QRect r = m_display->tileRect(i);
        const qreal fade = m_display->tileFade(i);
        if (r.isNull())
            continue;
        if (!m_display->hasChannel(i)) {
            m_renderer->fillRect(r, m_backgroundColor);
            if (!m_smallTexture)
                continue;
            QRect target(QPoint(0, 0),
                         m_smallTexture->size().scaled(r.size(), Qt::KeepAspectRatio));
            target.moveCenter(r.center());
            // The target has the small picture's shape whichever texture is drawn. A 100 x 50
            // small picture in a 400 x 300 tile gives 400 x 200, larger in both directions, so the
            // large texture is taken if there is one.
            const bool large
                = target.width() > m_smallImage.width() && target.height() > m_smallImage.height();
            VideoRendererTextureRGBInterface *texture
                = large && m_largeTexture ? m_largeTexture : m_smallTexture;
            texture->draw(target, fade);
            continue;
        }
        if (i < m_messages.size() && m_messages[i].texture) {
            Message &message = m_messages[i];
            paintMessage(i, message);
            // Moves after paintMessage, which may just have reversed the direction. messageReach
            // depends on this order when it takes offset - direction as the place drawn last.
            message.offset += message.direction;
            continue;
        }
        m_renderer->fillRect(r, Qt::black);
    }
}

void QVideoLayerBackground::paintMessage(int tile, Message &message)
{
    const QRect r = m_display->tileRect(tile);
    const qreal fade = m_display->tileFade(tile);
    const QRect band = messageBand(r, message.offset);
    // The darkening follows the tile's fade, for example alpha 127 at a fade of 0.5, while the
    // band and its text are drawn at the same strength throughout.
    m_renderer->fillRect(r, QColor(0, 0, 0, int(fade * 255)));
    m_renderer->fillRect(band, BandColor);
    message.texture->draw(messageTextRect(band), 1.0);
    // Turns round one pixel past the edge. In a tile of height 100 the band is 20 high, so at
    // offset 81 its bottom is at 100, past the last row 99, and the next offset is 80; at offset
    // -1 it turns down again.
    if (band.bottom() > r.bottom())
        message.direction = -1;
    if (band.top() < r.top())
        message.direction = 1;
}

// m_messages keeps its length with null textures, so hasMessage answers false for each tile
// afterwards.
void QVideoLayerBackground::stop()
{
    deleteMessages();
    delete m_largeTexture;
    m_largeTexture = nullptr;
    delete m_smallTexture;
    m_smallTexture = nullptr;
}

void QVideoLayerBackground::deleteMessages()
{
    for (Message &message : m_messages) {
        delete message.texture;
        message.texture = nullptr;
    }
}

int QVideoLayerBackground::messageOffset(int tile) const
{
    return tile >= 0 && tile < m_messages.size() ? m_messages[tile].offset : 0;
}

int QVideoLayerBackground::messageDirection(int tile) const
{
    return tile >= 0 && tile < m_messages.size() ? m_messages[tile].direction : 0;
}

bool QVideoLayerBackground::hasMessage(int tile) const
{
    return tile >= 0 && tile < m_messages.size() && m_messages[tile].texture;
}

QRect QVideoLayerBackground::messageBand(const QRect &tile, int offset)
{
    return QRect(tile.left() + BandMargin, tile.top() + offset, tile.width() - 2 * BandMargin,
                 tile.height() / BandHeightDivisor);
}

QRect QVideoLayerBackground::messageTextRect(const QRect &band)
{
    // The band's height sets the size up to the texture's own: a band 20 high gives 160 x 20, one
    // 50 or higher gives 400 x 50. The band's width is not considered.
    QRect text(QPoint(0, 0),
               QSize(MessageWidth, MessageHeight)
                   .scaled(MessageWidth, band.height(), Qt::KeepAspectRatio));
    text.moveCenter(band.center());
    return text;
}

int QVideoLayerBackground::messageFontSize(const QString &message)
{
    // A text of 20 units gets size 20, one of 21 units gets size 10.
    return message.size() <= ShortMessageLength ? LargeFontSize : SmallFontSize;
}

QRegion QVideoLayerBackground::messageReach(int tile) const
{
    // The band bounces one pixel past the tile's edges, its text may be
    // wider than a narrow tile, and after a resize the band may lie anywhere
    // until it has slid back: where it was drawn last and where it goes next.
    const QRect r = m_display->tileRect(tile);
    const Message &message = m_messages[tile];
    QRegion reach(r);
    // After a paint at offset 81 the state is offset 80 and direction -1, so the two offsets are
    // 81, drawn last, and 80, drawn next.
    for (int offset : {message.offset - message.direction, message.offset}) {
        const QRect band = messageBand(r, offset);
        reach += band;
        reach += messageTextRect(band);
    }
    return reach;
}

bool QVideoLayerBackground::damage(QRegion *region)
{
    *region += std::exchange(m_vacated, QRegion());
    // A status text's band moves on every drawn tick.
    bool sliding = false;
    // The channel test mirrors paint, which draws and moves a message just for tiles with a
    // channel; a text on another tile stands still and must not count as sliding.
    for (int i = 0; i < m_messages.size(); ++i) {
        if (m_messages[i].texture && m_display->hasChannel(i)) {
            *region += messageReach(i);
            sliding = true;
        }
    }
    return sliding;
}
