/*
 * Records what an overlay layer draws and changes as structured values that a test can query.
 * Textures append their draws to the ops list of the renderer that made them, in one sequence with
 * its lines, fills and outlines, so painting order can be checked. They also enter themselves in
 * the renderer's live set and leave it when destroyed, which exposes leaks and requires the
 * renderer to outlive them. The layout settings store a value, note it in changes and then emit a
 * signal, skipping values equal to the stored one. The display answers tile questions from a list
 * filled in by the test.
 */
#include "tests/client/video/overlaylayerfakes.h"

#include "core/app/ifframe.h"
#include "core/objects/ifvideostream.h"

namespace overlaytest {

namespace {
// QRect(1, 2, 30, 40) becomes "(1,2 30x40)", the form used in the zoom entries of changes.
QString rectText(const QRect &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
} // namespace

// --- textures ---------------------------------------------------------------

FakeTextureRGB::FakeTextureRGB(FakeRenderer *renderer, QSize size)
    : m_renderer(renderer), m_size(size)
{
    // The matching removal is in the destructor, so what remains in live after a layer is gone was
    // not deleted.
    m_renderer->live.insert(this);
}

FakeTextureRGB::~FakeTextureRGB()
{
    m_renderer->live.remove(this);
}

// Uses the size of the last uploaded picture, not the size the texture was created with.
void FakeTextureRGB::draw(const QPointF &topLeft, qreal alpha)
{
    draw(QRectF(topLeft, QSizeF(picture)), alpha);
}

void FakeTextureRGB::draw(const QPoint &topLeft, qreal alpha)
{
    draw(QRectF(topLeft, QSizeF(picture)), alpha);
}

// The other draw overloads end here. The texture's own address is stored so that textureDraws()
// can pick out its entries; the colour has no meaning for this kind.
bool FakeTextureRGB::draw(const QRectF &rect, qreal alpha)
{
    m_renderer->ops.append({DrawOp::Texture, rect, QColor(), alpha, this});
    return true;
}

bool FakeTextureRGB::draw(const QRect &rect, qreal alpha)
{
    return draw(QRectF(rect), alpha);
}

bool FakeTextureRGB::draw(const QPoint &topLeft, const QSize &size, qreal alpha)
{
    return draw(QRectF(topLeft, QSizeF(size)), alpha);
}

bool FakeTextureRGB::setImage(const QImage &source)
{
    ++uploads;
    // One fixed format makes pixel checks independent of the source format.
    image = source.convertToFormat(QImage::Format_ARGB32);
    picture = source.size();
    return true;
}

bool FakeTextureRGB::setData(const uchar *rgba, int bytesPerLine, const QSize &size)
{
    ++uploads;
    // The inner QImage only wraps rgba; the format conversion copies the pixels, so the caller's
    // buffer need not outlive the call.
    image = QImage(rgba, size.width(), size.height(), bytesPerLine, QImage::Format_RGBA8888)
                .convertToFormat(QImage::Format_ARGB32);
    picture = size;
    return true;
}

FakeTextureYUV::FakeTextureYUV(FakeRenderer *renderer, QSize size)
    : m_renderer(renderer), m_size(size)
{
    // Shares the live set with the RGB textures, so one check covers both kinds.
    m_renderer->live.insert(this);
}

FakeTextureYUV::~FakeTextureYUV()
{
    m_renderer->live.remove(this);
}

void FakeTextureYUV::draw(const QPointF &topLeft, qreal alpha)
{
    draw(QRectF(topLeft, QSizeF(picture)), alpha);
}

void FakeTextureYUV::draw(const QPoint &topLeft, qreal alpha)
{
    draw(QRectF(topLeft, QSizeF(picture)), alpha);
}

bool FakeTextureYUV::draw(const QRectF &rect, qreal alpha)
{
    m_renderer->ops.append({DrawOp::Texture, rect, QColor(), alpha, this});
    return true;
}

bool FakeTextureYUV::draw(const QRect &rect, qreal alpha)
{
    return draw(QRectF(rect), alpha);
}

bool FakeTextureYUV::draw(const QPoint &topLeft, const QSize &size, qreal alpha)
{
    return draw(QRectF(topLeft, QSizeF(size)), alpha);
}

// Accepts Yuv420 frames only. A null frame or another format returns false and leaves uploads and
// picture as they were. No pixels are kept, just the frame size, which later point draws use.
bool FakeTextureYUV::setFrame(IfFrame *frame)
{
    if (!frame || frame->meta()->format() != FrameFormat::Yuv420)
        return false;
    ++uploads;
    picture = QSize(frame->meta()->width(), frame->meta()->height());
    return true;
}

// --- renderer ---------------------------------------------------------------

VideoRendererTextureRGBInterface *FakeRenderer::createTextureRGB(int width, int height)
{
    created.append(QSize(width, height));
    return new FakeTextureRGB(this, QSize(width, height));
}

// The request is noted in created even when shaders is off and the caller gets null, so a test can
// see that the layer tried.
VideoRendererTextureYUVInterface *FakeRenderer::createTextureYUV(int width, int height)
{
    created.append(QSize(width, height));
    return shaders ? new FakeTextureYUV(this, QSize(width, height)) : nullptr;
}

void FakeRenderer::drawLine(const QPointF &from, const QPointF &to, const QColor &color)
{
    // The rectangle holds the two end points rather than a normalized area. A line from (10,0) to
    // (0,5) is stored with x 10, width -10 and height 5, so its direction can be recovered.
    ops.append({DrawOp::Line, QRectF(from, to), color, color.alphaF(), nullptr});
}

void FakeRenderer::drawLine(const QPoint &from, const QPoint &to, const QColor &color)
{
    drawLine(QPointF(from), QPointF(to), color);
}

void FakeRenderer::fillRect(const QRectF &rect, const QColor &color)
{
    // Alpha is taken from the colour as a fraction from 0 to 1, so it can be compared with the
    // alpha of texture draws.
    ops.append({DrawOp::Fill, rect, color, color.alphaF(), nullptr});
}

void FakeRenderer::fillRect(const QRect &rect, const QColor &color)
{
    fillRect(QRectF(rect), color);
}

void FakeRenderer::drawRect(const QRectF &rect, const QColor &color)
{
    ops.append({DrawOp::Outline, rect, color, color.alphaF(), nullptr});
}

void FakeRenderer::drawRect(const QRect &rect, const QColor &color)
{
    drawRect(QRectF(rect), color);
}

// Keeps drawing order within the kind; positions relative to other kinds have to be read from ops.
QList<DrawOp> FakeRenderer::opsOf(DrawOp::Kind kind) const
{
    QList<DrawOp> result;
    for (const DrawOp &op : ops) {
        if (op.kind == kind)
            result.append(op);
    }
    return result;
}

// Matches by address alone and does not dereference it, so the draws of a deleted texture can
// still be counted.
QList<DrawOp> FakeRenderer::textureDraws(const void *texture) const
{
    QList<DrawOp> result;
    for (const DrawOp &op : ops) {
        if (op.kind == DrawOp::Texture && op.texture == texture)
            result.append(op);
    }
    return result;
}

// --- layout settings --------------------------------------------------------

FakeLayoutSettings::FakeLayoutSettings(int count) : m_count(count)
{
    // resize() fills in defaults: empty view names, stream 0 and null zooms, which zoom() reads as
    // the full picture.
    m_views.resize(count);
    m_streams.resize(count);
    m_zooms.resize(count);
}

// Lays the areas out in a single row: a count of 3 gives a 3x1 grid with cells at x 0, 1 and 2.
// Earlier contents of rects are dropped.
void FakeLayoutSettings::gridData(QSize &size, QList<QRect> &rects)
{
    size = QSize(m_count, 1);
    rects.clear();
    for (int i = 0; i < m_count; ++i)
        rects.append(QRect(i, 0, 1, 1));
}

// A bad area or an unchanged name ends silently. The new name is stored before the signal, so a
// slot that calls view() already gets it.
void FakeLayoutSettings::setView(int area, const QString &name)
{
    if (!valid(area) || m_views[area] == name)
        return;
    m_views[area] = name;
    changes.append(QStringLiteral("view %1 %2").arg(area).arg(name));
    emit viewChanged(area, name);
}

QString FakeLayoutSettings::view(int area)
{
    return valid(area) ? m_views[area] : QString();
}

// Fits the zoom into the 10000 by 10000 picture. QRect(8000, -500, 5000, 20000) is cut to height
// 10000, moved down to top 0, then moved left because its right edge would be 12999, giving
// (5000,0 5000x10000).
void FakeLayoutSettings::setZoom(int area, const QRect &zoom)
{
    if (!valid(area))
        return;
    QRect r = zoom.normalized();
    // An empty zoom means the whole picture, not an error.
    if (r.isEmpty())
        r = QRect(0, 0, 10000, 10000);
    // Size is limited before position. With a width of at most 10000, moving the right edge to
    // 9999 cannot push the left edge below 0; a width of 12000 would end up at -2000.
    if (r.width() > 10000)
        r.setWidth(10000);
    if (r.height() > 10000)
        r.setHeight(10000);
    if (r.left() < 0)
        r.moveLeft(0);
    if (r.top() < 0)
        r.moveTop(0);
    if (r.right() > 9999)
        r.moveRight(9999);
    if (r.bottom() > 9999)
        r.moveBottom(9999);
    // Compares with the stored value after fitting. A fresh area stores a null rectangle, so its
    // first full zoom still counts as a change.
    if (r == m_zooms[area])
        return;
    m_zooms[area] = r;
    changes.append(QStringLiteral("zoom %1 %2").arg(area).arg(rectText(r)));
    emit zoomChanged(area, r);
}

QRect FakeLayoutSettings::zoom(int area)
{
    if (!valid(area) || m_zooms[area].isEmpty())
        return QRect(0, 0, 10000, 10000);
    return m_zooms[area];
}

bool FakeLayoutSettings::isZoom(int area)
{
    return zoom(area) != QRect(0, 0, 10000, 10000);
}

// Returns false whether or not the stream changed; a change is visible in changes and through
// streamChanged.
bool FakeLayoutSettings::setStream(int area, int stream)
{
    if (!valid(area) || m_streams[area] == stream)
        return false;
    m_streams[area] = stream;
    changes.append(QStringLiteral("stream %1 %2").arg(area).arg(stream));
    emit streamChanged(area, stream);
    return false;
}

int FakeLayoutSettings::stream(int area)
{
    return valid(area) ? m_streams[area] : 0;
}

// --- display ----------------------------------------------------------------

QList<QRect> FakeDisplay::tileRects()
{
    // Null rectangles are kept, so positions in the result equal tile numbers.
    QList<QRect> rects;
    for (const FakeTile &tile : std::as_const(tiles))
        rects.append(tile.rect);
    return rects;
}

QList<int> FakeDisplay::videoTiles()
{
    QList<int> result;
    for (int i = 0; i < tiles.size(); ++i) {
        if (tiles[i].channel)
            result.append(i);
    }
    return result;
}

QList<int> FakeDisplay::visibleTiles()
{
    QList<int> result;
    for (int i = 0; i < tiles.size(); ++i) {
        if (!tiles[i].rect.isNull())
            result.append(i);
    }
    return result;
}

// A tile without its own video rectangle is taken as filled by the picture.
QRect FakeDisplay::videoRect(int tile)
{
    if (!valid(tile))
        return QRect();
    return tiles[tile].video.isNull() ? tiles[tile].rect : tiles[tile].video;
}

// A null out or a tile without a channel gives false before anything is written.
bool FakeDisplay::channel(int tile, IfVideoChannel **out)
{
    if (!out || !hasChannel(tile))
        return false;
    return tiles[tile].channel.copyTo(out);
}

// -1 sets a missing channel apart from one that reports 0 streams.
int FakeDisplay::tileStreamCount(int tile)
{
    return hasChannel(tile) ? tiles[tile].channel->streamCount() : -1;
}

// Where rectangles overlap, the lowest tile number wins.
int FakeDisplay::tileAt(const QPoint &pos)
{
    for (int i = 0; i < tiles.size(); ++i) {
        if (tiles[i].rect.contains(pos))
            return i;
    }
    return -1;
}

} // namespace overlaytest
