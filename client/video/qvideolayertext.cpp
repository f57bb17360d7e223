/*
 * Draws captions and status marks over the camera tiles, keeping one record per tile in m_tiles.
 * tilesChanged builds these records, so frame, paint and the getters have nothing to work on
 * before it has run; stop empties them again. frame turns a picture's time into cached textures,
 * buildName does the same for the camera name, and paint places those textures and draws the marks
 * that change from tick to tick. damage works out what the next paint will change, so its
 * rectangles must follow the geometry used in paint. A camera switch arrives through
 * onVideoChannelChanged, which leaves a flag for paint to act on.
 */
#include "client/video/qvideolayertext.h"

#include "client/base/currentiteminterface.h"
#include "client/base/kivinterface.h"
#include "client/base/videodisplayinterface.h"
#include "client/base/videorendererinterface.h"
#include "client/video/qvideopainter.h"
#include "core/app/ifframe.h"
#include "core/app/qcoretimeutils.h"
#include "core/app/qifptr.h"
#include "core/objects/ifvideochannel.h"

#include <QtCore/QDateTime>
#include <QtCore/QMutexLocker>
#include <QtGui/QStaticText>
#include <QtGui/QTextOption>

#include <algorithm>

namespace {
constexpr int LineHeights[QVideoLayerText::LineStyleCount] = {16, 22, 28, 36};
constexpr qint64 MSecsPerSecond = 1000;
constexpr qint64 MSecsPerDay = 86400000;
constexpr int IndicatorSize = 16;
const QColor IndicatorColor(196, 0, 0, 255);
const QColor SmallTextColor(0, 176, 0, 255);
const QColor LargeTextColor(0, 224, 0, 196);
// Name, time and date only on tiles larger than this.
constexpr int MinTextTileWidth = 192;
constexpr int MinTextTileHeight = 128;
constexpr int HighlightOuterAlpha = 196;
constexpr int HighlightInnerAlpha = 128;
const QPoint NameOffset(15, 5);

// The highlight's spring curve overshoots 1, so the scaled alpha can leave the 0..255 range that
// QColor accepts: 1.5 * 196 gives 294 and becomes 255.
int clampedAlpha(qreal value)
{
    return int(std::clamp(value, 0.0, 255.0));
}

struct ShadowPass
{
    QPoint offset;
    int alpha;
};

// A later pass overwrites an earlier one where they overlap, so the order runs from faint to
// strong; with the strongest pass first, the fainter ones would erase parts of it.
const ShadowPass SmallShadow[] = {{{1, 2}, 16}, {{2, 1}, 16}, {{2, 2}, 32}};
const ShadowPass LargeShadow[] = {{{4, 4}, 16}, {{4, 3}, 16}, {{3, 4}, 16}, {{3, 3}, 32},
                                  {{3, 2}, 32}, {{2, 3}, 32}, {{2, 2}, 128}};
} // namespace

QVideoLayerText::QVideoLayerText(KivInterface *app, QWidget *widget,
                                 VideoDisplayInterfaceEx *display)
    : m_app(app), m_widget(widget), m_renderer(display ? display->renderer() : nullptr),
      m_display(display), m_wallClock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    CurrentItemInterface *current = app ? app->current() : nullptr;
    // The interface type is not known to be a QObject, hence the cast and the string-based
    // connect. Without a current item there is no connection and the camera name stays empty.
    if (auto *object = dynamic_cast<QObject *>(current))
        connect(object, SIGNAL(videoChannelChanged()), this, SLOT(onVideoChannelChanged()));
    if (current)
        m_currentCamera = current->videoChannel();
    m_channelChanged = true;
    m_forceRedraw = true;
    for (int i = 0; i < LineStyleCount; ++i) {
        m_lineStyles[i].height = LineHeights[i];
        QFont font(QStringLiteral("Arial"), 10);
        font.setPixelSize(LineHeights[i] - 4);
        if (i == 0)
            font.setWeight(QFont::Bold);
        m_lineStyles[i].font = font;
    }
}

QVideoLayerText::~QVideoLayerText() = default;

bool QVideoLayerText::layerEvent(QEvent *)
{
    return false;
}

QList<QAction *> QVideoLayerText::actions(const QPoint &, int)
{
    return {};
}

// The limits are exclusive: a height of 300 still gives style 0, 301 gives style 1, and 900 gives
// style 2.
int QVideoLayerText::lineStyleIndex(int tileHeight)
{
    if (tileHeight > 900)
        return 3;
    if (tileHeight > 600)
        return 2;
    if (tileHeight > 300)
        return 1;
    return 0;
}

int QVideoLayerText::lineHeight(int style)
{
    return LineHeights[std::clamp(style, 0, LineStyleCount - 1)];
}

QFont QVideoLayerText::lineFont(int style) const
{
    return m_lineStyles[std::clamp(style, 0, LineStyleCount - 1)].font;
}

// Returns a null texture when there is no renderer, so callers test the result before drawing.
QVideoLayerText::Texture QVideoLayerText::makeTexture(const QSize &size)
{
    if (!m_renderer)
        return Texture();
    return Texture(m_renderer->createTextureRGB(size.width(), size.height()));
}

// Lays the text out once and draws it several times, first as black shadow passes, then in green
// on top. The style must be a valid index, as it is not clamped here. The finished picture goes to
// `painted` if given, which lets updateStamp hand it to other tiles.
void QVideoLayerText::drawText(int style, int width, VideoRendererTextureRGBInterface *texture,
                               Qt::Alignment alignment, const QString &text, QImage *painted)
{
    const QFont &font = m_lineStyles[style].font;
    QVideoPainter painter(texture);
    painter.setFont(font);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QStaticText staticText(text);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setAlignment(alignment);
    staticText.setTextOption(option);
    // The 5 pixels keep right-aligned text and its shadow inside the texture: at width 132 the
    // text box is 127 wide, and the shadow pass shifted by 4 ends at 131.
    staticText.setTextWidth(width - 5);
    staticText.prepare(QTransform(), font);

    // Each shadow pass replaces what it covers, so the passes do not add up.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    auto passes = [&](const ShadowPass *begin, const ShadowPass *end) {
        for (const ShadowPass *pass = begin; pass != end; ++pass) {
            painter.setPen(QColor(0, 0, 0, pass->alpha));
            painter.drawStaticText(pass->offset, staticText);
        }
    };
    if (style == 0)
        passes(std::begin(SmallShadow), std::end(SmallShadow));
    else
        passes(std::begin(LargeShadow), std::end(LargeShadow));

    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(style == 0 ? SmallTextColor : LargeTextColor);
    painter.drawStaticText(QPoint(1, 1), staticText);
    painter.endTexture();
    if (painted)
        *painted = painter.image();
}

// Reads the camera's name and renders it for the tile's present size. If the tile has no channel
// or a null rectangle, the old name and texture stay as they are.
void QVideoLayerText::buildName(int tile)
{
    if (tile < 0 || tile >= m_tiles.size())
        return;
    const QRect r = m_display->tileRect(tile);
    IfVideoChannel *out = nullptr;
    if (!m_display->channel(tile, &out))
        return;
    auto channel = QIfPtr<IfVideoChannel>::adopt(out);
    if (!channel || r.isNull())
        return;
    TileText &record = m_tiles[tile];
    record.name = channel->name();
    const int style = lineStyleIndex(r.height());
    const QSize size(qMax(r.width(), 10), lineHeight(style) + 5);
    // The texture is replaced only when its size differs; a mere change of name draws into the
    // existing one.
    if (!record.nameTexture || record.nameTexture->size() != size)
        record.nameTexture = makeTexture(size);
    if (record.nameTexture)
        drawText(style, size.width(), record.nameTexture.get(), Qt::AlignLeft | Qt::AlignTop,
                 record.name);
}

// Both damage and paint call this, and they share one interval per tile, so whichever comes first
// after it has run out does the lookup. The tile index must be valid, since it is not checked
// here.
void QVideoLayerText::checkName(int tile)
{
    TileText &record = m_tiles[tile];
    const qint64 now = m_wallClock();
    // The absolute difference also lets the check run when the wall clock has been set back by
    // more than the interval, instead of waiting for it to catch up.
    if (qAbs(now - record.lastNameCheck) <= NameCheckIntervalMs)
        return;
    // Stored before the lookup, so a tile without a channel also waits for the next interval and
    // is not queried at each call.
    record.lastNameCheck = now;
    IfVideoChannel *out = nullptr;
    if (!m_display->channel(tile, &out))
        return;
    auto channel = QIfPtr<IfVideoChannel>::adopt(out);
    if (channel && channel->name() != record.name)
        buildName(tile);
}

// Brings the time or date texture of one tile up to date in three stages: leave it if nothing
// changed, copy another tile's picture if one matches, otherwise render the text. The references
// below select the fields, so both stamps share the same logic.
void QVideoLayerText::updateStamp(int tile, qint64 time, Stamp stamp)
{
    if (tile < 0 || tile >= m_tiles.size())
        return;
    const int style = lineStyleIndex(m_display->tileRect(tile).height());
    const int h = lineHeight(style);
    const QSize size(6 * h, h);
    const bool isTime = stamp == Stamp::Time;
    const qint64 unit = isTime ? MSecsPerSecond : MSecsPerDay;
    // Rounding to the unit makes pictures within one second or day compare equal: with the second
    // as unit, 5999 and 5000 both give 5000, while 6000 starts a new text.
    const qint64 value = time / unit * unit; // truncated toward zero

    TileText &record = m_tiles[tile];
    qint64 &shown = isTime ? record.shownSecond : record.shownDay;
    QImage &image = isTime ? record.timeImage : record.dateImage;
    Texture &texture = isTime ? record.timeTexture : record.dateTexture;

    // A stamp of another line style (the tile was resized) is drawn anew
    // even when its second or day is the same: the redraw that a resize
    // forces lasts only until the first tile's next frame, and a date
    // changes once a day.
    const bool fits = !texture || (texture->size() == size && image.size() == size);
    if (value == shown && fits && !m_forceRedraw)
        return;
    if (!texture || texture->size() != size)
        texture = makeTexture(size);
    if (!texture)
        return;

    // Another tile may already show this second or day in this style.
    bool reused = false;
    // The size must match as well as the value, because tiles of different line styles need
    // different pictures. A tile that has not drawn yet has a null image and therefore never
    // matches.
    for (const TileText &other : std::as_const(m_tiles)) {
        const qint64 otherShown = isTime ? other.shownSecond : other.shownDay;
        const QImage &otherImage = isTime ? other.timeImage : other.dateImage;
        if (otherShown == value && otherImage.size() == size) {
            image = otherImage;
            texture->setImage(image);
            shown = value;
            reused = true;
            break;
        }
    }
    // A forced redraw goes on to render the text even if a matching picture was found.
    if (reused && !m_forceRedraw)
        return;

    // A stamp of zero or less means there is no time to show, so no text is drawn.
    if (value > 0) {
        const QString text
            = isTime ? QCoreTimeUtils::timeText(time) : QCoreTimeUtils::dateText(time);
        drawText(style, size.width(), texture.get(), Qt::AlignRight | Qt::AlignTop, text, &image);
    } else {
        QVideoPainter painter(texture.get());
        painter.endTexture();
        image = painter.image();
    }
    shown = value;
}

void QVideoLayerText::frame(int tile, IfFrame *frame)
{
    if (!frame || tile < 0 || tile >= m_tiles.size())
        return;
    IfFrameMeta *meta = frame->meta();
    m_tiles[tile].extraFlagFade.animateTo(meta->extraFlag() ? 1.0 : 0.0);
    const qint64 time = meta->time();
    updateStamp(tile, time, Stamp::Time);
    updateStamp(tile, time, Stamp::Date);
    m_tiles[tile].countdown = FrameCountdown;
    // Cleared after both updates, so that a forced redraw covers the date as well as the time.
    m_forceRedraw = false;
}

void QVideoLayerText::paint()
{
    // The new camera's frame springs in, while the frames of other tiles vanish at once. This is
    // done here and not in the slot, so the flag is still set when damage runs before this paint.
    if (m_channelChanged) {
        for (int t = 0; t < m_tiles.size(); ++t) {
            if (m_display->tileView(t) == m_currentCamera)
                m_tiles[t].highlight.animateTo(1.0);
            else
                m_tiles[t].highlight.setValue(0.0);
        }
        m_channelChanged = false;
    }

    const QList<int> tiles = m_display->videoTiles();
    for (int t : tiles) {
        if (t < 0 || t >= m_tiles.size() || !m_renderer)
            continue;
        TileText &record = m_tiles[t];
        const QRect r = m_display->tileRect(t);
        const QPoint dot = r.bottomRight() + QPoint(-21, -21);
        const QSize dotSize(IndicatorSize, IndicatorSize);

        // Counting down before the test gives a lone frame the large dot for 59 paints; the 60th
        // reaches 0 and shows the ring. A new frame starts the count again.
        if (record.countdown > 0)
            --record.countdown;
        if (m_display->tileIsArchive(t)) {
            const Texture &mark = record.countdown > 0 ? m_largeDot : m_ring;
            if (mark)
                mark->draw(dot, dotSize, 0.5);
        }
        if (m_display->tileStreamFlag(t))
            paintGreyBars(r);

        qreal v = record.extraFlagFade.value();
        if (v != 0 && m_solidDot)
            m_solidDot->draw(dot, dotSize, v);

        v = record.highlight.value();
        if (v != 0) {
            const QColor outer(255, 0, 0, clampedAlpha(v * HighlightOuterAlpha));
            // The two inner lines show only while the spring is past its end value: at 1.5 the
            // alpha is 64, and at 1 or below it is 0, which leaves just the outer line.
            const QColor inner(255, 0, 0,
                               clampedAlpha(v * HighlightInnerAlpha - HighlightInnerAlpha));
            const QRectF outline(r);
            m_renderer->drawRect(outline.adjusted(1, 1, -1, -1), inner);
            m_renderer->drawRect(outline.adjusted(0.5, 0.5, -0.5, -0.5), inner);
            m_renderer->drawRect(outline, outer);
        }

        checkName(t);

        if (r.width() > MinTextTileWidth && r.height() > MinTextTileHeight) {
            if (record.nameTexture)
                record.nameTexture->draw(r.topLeft() + NameOffset, 1.0);
            if (record.timeTexture) {
                const QSize s = record.timeTexture->size();
                record.timeTexture->draw(r.topRight() + QPoint(-5 - s.width(), 5), s, 1.0);
            }
            if (record.dateTexture) {
                const QSize s = record.dateTexture->size();
                record.dateTexture->draw(r.topRight() + QPoint(-5 - s.width(), s.height() + 5), s,
                                         1.0);
            }
        }
    }
    // Advances once per paint, not per tile, so the bars of all tiles run in step.
    m_tick = (m_tick + 1) % 100;
}

// Works out the bars without drawing them, so that paint and damage share one geometry. The tick
// changes only the grey levels, not the rectangles.
QList<QPair<QRect, int>> QVideoLayerText::greyBars(const QRect &tile, int tick)
{
    const QSize bar = tile.height() <= 300 ? QSize(5, 3) : QSize(10, 6);
    QRect middle(QPoint(0, 0), bar);
    middle.moveCenter(QPoint(tile.center().x(), tile.bottom()));
    middle.translate(0, -bar.height());
    const int step = bar.width() + bar.width() / 10 + 1;
    // The phase moves one step every 5 ticks. At tick 0 the greys rise from 64 on the left to 149
    // on the right; at tick 5 the leftmost bar is 149 and the darkest is the second, so the
    // pattern runs to the right.
    const int phase = 7 - (tick / 5) % 7;
    QList<QPair<QRect, int>> bars;
    for (int i = 0; i < 7; ++i)
        bars.append({middle.translated((i - 3) * step, 0), 64 + ((phase + i) % 7) * 100 / 7});
    return bars;
}

void QVideoLayerText::paintGreyBars(const QRect &tile)
{
    const auto bars = greyBars(tile, m_tick);
    for (const auto &[rect, grey] : bars)
        m_renderer->fillRect(rect, QColor(grey, grey, grey, 128));
}

void QVideoLayerText::start(IfTaskScheduler *)
{
    m_solidDot = makeTexture(QSize(IndicatorSize, IndicatorSize));
    m_ring = makeTexture(QSize(IndicatorSize, IndicatorSize));
    m_largeDot = makeTexture(QSize(IndicatorSize, IndicatorSize));
    if (m_solidDot) {
        QVideoPainter painter(m_solidDot.get());
        painter.setPen(Qt::NoPen);
        painter.setBrush(IndicatorColor);
        painter.drawEllipse(QRect(4, 4, 8, 8));
    }
    if (m_ring) {
        QVideoPainter painter(m_ring.get());
        painter.setPen(
            QPen(QBrush(IndicatorColor), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRect(4, 4, 8, 8));
    }
    if (m_largeDot) {
        QVideoPainter painter(m_largeDot.get());
        painter.setPen(Qt::NoPen);
        painter.setBrush(IndicatorColor);
        painter.drawEllipse(QRect(3, 3, 10, 10));
    }
}

void QVideoLayerText::tilesChanged()
{
    m_channelChanged = true;
    // Dropping the records also drops their textures and stamps. Names are rebuilt below, while
    // times and dates come back with each tile's next frame.
    m_tiles.clear();
    m_tiles.resize(m_display->tileCount());
    QEasingCurve spring(QEasingCurve::OutBack);
    // With this overshoot the curve peaks at about 3.7 roughly a third of the way through, then
    // settles at 1; that excess is what lights the inner lines of the frame.
    spring.setOvershoot(20);
    for (int t = 0; t < m_tiles.size(); ++t) {
        TileText &record = m_tiles[t];
        record.extraFlagFade.setClock(m_display->frameCounter());
        record.extraFlagFade.setSpeed(0.1);
        record.extraFlagFade.setEasingCurve(QEasingCurve::Linear);
        record.highlight.setClock(m_display->frameCounter());
        record.highlight.setSpeed(0.01);
        record.highlight.setEasingCurve(spring);
        buildName(t);
    }
}

void QVideoLayerText::geometryChanged()
{
    for (int t = 0; t < m_tiles.size(); ++t) {
        buildName(t);
        // No picture is at hand here, so the stored stamp serves as the time. The value is then
        // unchanged, and the size comparison in updateStamp decides whether to render again.
        updateStamp(t, m_tiles[t].shownSecond, Stamp::Time);
        updateStamp(t, m_tiles[t].shownDay, Stamp::Date);
    }
    m_forceRedraw = true;
}

void QVideoLayerText::stop()
{
    m_tiles.clear();
    m_solidDot.reset();
    m_ring.reset();
    m_largeDot.reset();
}

void QVideoLayerText::onVideoChannelChanged()
{
    // paint and damage read the camera name and the flag on the video thread, so both must change
    // under the display's mutex.
    QMutexLocker locker(m_display->mutex());
    if (CurrentItemInterface *current = m_app ? m_app->current() : nullptr)
        m_currentCamera = current->videoChannel();
    m_channelChanged = true;
}

QString QVideoLayerText::tileName(int tile) const
{
    return tile >= 0 && tile < m_tiles.size() ? m_tiles[tile].name : QString();
}

QVideoLayerText::Texture QVideoLayerText::nameTexture(int tile) const
{
    return tile >= 0 && tile < m_tiles.size() ? m_tiles[tile].nameTexture : Texture();
}

QVideoLayerText::Texture QVideoLayerText::timeTexture(int tile) const
{
    return tile >= 0 && tile < m_tiles.size() ? m_tiles[tile].timeTexture : Texture();
}

QVideoLayerText::Texture QVideoLayerText::dateTexture(int tile) const
{
    return tile >= 0 && tile < m_tiles.size() ? m_tiles[tile].dateTexture : Texture();
}

QImage QVideoLayerText::timeImage(int tile) const
{
    return tile >= 0 && tile < m_tiles.size() ? m_tiles[tile].timeImage : QImage();
}

qint64 QVideoLayerText::shownSecond(int tile) const
{
    return tile >= 0 && tile < m_tiles.size() ? m_tiles[tile].shownSecond : 0;
}

qint64 QVideoLayerText::shownDay(int tile) const
{
    return tile >= 0 && tile < m_tiles.size() ? m_tiles[tile].shownDay : 0;
}

int QVideoLayerText::countdown(int tile) const
{
    return tile >= 0 && tile < m_tiles.size() ? m_tiles[tile].countdown : 0;
}

qreal QVideoLayerText::highlight(int tile) const
{
    return tile >= 0 && tile < m_tiles.size() ? m_tiles[tile].highlight.value() : 0;
}

qreal QVideoLayerText::extraFlagFade(int tile) const
{
    return tile >= 0 && tile < m_tiles.size() ? m_tiles[tile].extraFlagFade.value() : 0;
}

QRect QVideoLayerText::tileReach(int tile) const
{
    // The outline reaches past the tile, and a long name runs over its right
    // edge (the name's texture is as wide as the tile and drawn inset).
    const QRect r = m_display->tileRect(tile);
    // For a tile 200 wide, the name texture starts at 15 and ends at 215, so repainting the tile
    // alone would miss its last 15 pixels.
    QRect reach = r | videoOutlineReach(QRectF(r));
    if (const Texture &name = m_tiles[tile].nameTexture)
        reach |= QRect(r.topLeft() + NameOffset, name->size());
    return reach;
}

// Adds to the region what the next paint will change and returns true while something is still
// moving. It leaves the channel flag, the countdown and the tick alone, since paint advances them.
bool QVideoLayerText::damage(QRegion *region)
{
    bool animating = false;
    const QList<int> tiles = m_display->videoTiles();
    for (int t : tiles) {
        if (t < 0 || t >= m_tiles.size())
            continue;
        TileText &record = m_tiles[t];
        const QRect r = m_display->tileRect(t);
        const QRect dot(r.bottomRight() + QPoint(-21, -21), QSize(IndicatorSize, IndicatorSize));
        // Copied before checkName, which may replace it; the comparison below then detects a
        // rename.
        const QString name = record.name;
        checkName(t);
        if (m_channelChanged || record.name != name || record.highlight.isAnimating())
            *region += tileReach(t);
        if (record.highlight.isAnimating())
            animating = true;
        // The archive dot turns into a ring when the countdown runs out.
        if (record.extraFlagFade.isAnimating()
            || (record.countdown > 0 && m_display->tileIsArchive(t))) {
            *region += dot;
            // A countdown of 1 still counts, because the next paint takes it to 0 and swaps the
            // dot for the ring.
            animating = true;
        }
        if (m_display->tileStreamFlag(t)) {
            for (const auto &bar : greyBars(r, m_tick))
                *region += bar.first;
            animating = true;
        }
    }
    return animating;
}
