/*
 * Stands in for the video layer interfaces with objects that keep state in plain fields instead of
 * painting. The display hands out the renderer and layout settings it was built with, and answers
 * questions about tiles from a list that a test edits directly. Textures point back to the
 * renderer that made them, and the renderer remembers them by address only, so it has to outlive
 * them. Nothing moves by itself: a test changes the counter, the fades and the flags between
 * calls.
 */
#pragma once

// A display, renderer, textures and layout settings that record what the
// overlay layers draw and ask, so the layers run without OpenGL.

#include "client/base/gridlayoutsettingsinterface.h"
#include "client/base/videodisplayinterface.h"
#include "client/base/videorendererinterface.h"
#include "core/app/qifptr.h"
#include "core/objects/ifvideochannel.h"

#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtGui/QImage>

namespace overlaytest {

// Declared early because the texture classes store a pointer to it, while its own definition has
// to come after theirs.
class FakeRenderer;

// One drawing call as the renderer saw it, in call order.
struct DrawOp
{
    enum Kind { Fill, Outline, Line, Texture };
    Kind kind = Fill;
    QRectF rect;
    QColor color;
    qreal alpha = 0;
    // Only an address to compare with: the operation does not keep the texture alive, so it must
    // not be followed once the texture is deleted.
    const void *texture = nullptr; // for Texture: the texture drawn
};

class FakeTextureRGB;
// The RGB texture a Texture operation drew (the fakes make only these and
// FakeTextureYUV; the caller knows which).
inline FakeTextureRGB *rgbTexture(const DrawOp &op)
{
    // Nothing checks the type here. Passing an operation that drew a FakeTextureYUV, or one that
    // is not a Texture, gives a pointer that must not be used. The forward declaration is enough
    // for a cast from void.
    return static_cast<FakeTextureRGB *>(const_cast<void *>(op.texture));
}

class FakeTextureRGB : public VideoRendererTextureRGBInterface
{
public:
    FakeTextureRGB(FakeRenderer *renderer, QSize size);
    ~FakeTextureRGB() override;

    void draw(const QPointF &topLeft, qreal alpha) override;
    void draw(const QPoint &topLeft, qreal alpha) override;
    bool draw(const QRectF &rect, qreal alpha) override;
    bool draw(const QRect &rect, qreal alpha) override;
    bool draw(const QPoint &topLeft, const QSize &size, qreal alpha) override;
    QSize size() override { return m_size; }
    // The two sizes are separate: size() answers from the private m_size, while this answers from
    // a public field that a test can read or overwrite.
    QSize pictureSize() override { return picture; }
    bool setImage(const QImage &image) override;
    bool setData(const uchar *rgba, int bytesPerLine, const QSize &size) override;

    // Starts at zero for each new texture, so a count does not carry over when a layer replaces
    // its texture.
    int uploads = 0;
    QImage image; // the last image or data, as ARGB32
    QSize picture;

private:
    // Not owned. A test declares the renderer before whatever holds textures, so that it is
    // destroyed after them.
    FakeRenderer *m_renderer;
    QSize m_size;
};

// Takes video frames instead of images. It has no field for pixels, only the upload count and the
// sizes, so colours cannot be checked through it.
class FakeTextureYUV : public VideoRendererTextureYUVInterface
{
public:
    FakeTextureYUV(FakeRenderer *renderer, QSize size);
    ~FakeTextureYUV() override;

    void draw(const QPointF &topLeft, qreal alpha) override;
    void draw(const QPoint &topLeft, qreal alpha) override;
    bool draw(const QRectF &rect, qreal alpha) override;
    bool draw(const QRect &rect, qreal alpha) override;
    bool draw(const QPoint &topLeft, const QSize &size, qreal alpha) override;
    QSize size() override { return m_size; }
    QSize pictureSize() override { return picture; }
    bool setFrame(IfFrame *frame) override;

    int uploads = 0;
    QSize picture;

private:
    FakeRenderer *m_renderer;
    QSize m_size;
};

// Records fills, outlines and texture draws; keeps track of live textures.
class FakeRenderer : public VideoRendererGlInterface
{
public:
    void init() override { }
    // The caller owns the result and deletes it; the renderer itself holds no owning pointer to a
    // texture.
    VideoRendererTextureRGBInterface *createTextureRGB(int width, int height) override;
    VideoRendererTextureYUVInterface *createTextureYUV(int width, int height) override;
    // A test clears the public flag to send a layer down its path for renderers without shaders.
    bool hasShaders() override { return shaders; }
    void clear(const QColor &) override { }
    void drawLine(const QPointF &from, const QPointF &to, const QColor &color) override;
    void drawLine(const QPoint &from, const QPoint &to, const QColor &color) override;
    void fillRect(const QRectF &rect, const QColor &color) override;
    void fillRect(const QRect &rect, const QColor &color) override;
    void drawRect(const QRectF &rect, const QColor &color) override;
    void drawRect(const QRect &rect, const QColor &color) override;
    QSize size() override { return viewSize; }
    void resize(const QSize &size) override { viewSize = size; }
    // Does not empty `ops`, so operations pile up over several frames. A test that wants the calls
    // of one paint clears the list just before it.
    void beginFrame() override { }
    void setClipRegion(const QRegion &) override { }
    bool keepsScene() override { return true; }
    bool present() override { return true; }
    void doneCurrent() override { }
    // There is no context to give, so code run on this renderer has to keep to the drawing calls
    // of the interface.
    QOpenGLContext *context() override { return nullptr; }

    QList<DrawOp> opsOf(DrawOp::Kind kind) const;
    QList<DrawOp> textureDraws(const void *texture) const;
    int liveTextures() const { return int(live.size()); }

    bool shaders = true;
    QSize viewSize {800, 600};
    QList<DrawOp> ops;
    // Untyped addresses let RGB and YUV textures share one set and be counted together.
    QSet<const void *> live;
    QList<QSize> created; // sizes asked for, in order
};

// A layout of `count` areas whose setters behave like the real settings:
// changes emit their signal, zooms are clamped to the picture.
class FakeLayoutSettings : public QObject, public GridLayoutSettingsInterfaceEx
{
    Q_OBJECT
    Q_INTERFACES(GridLayoutSettingsInterface GridLayoutSettingsInterfaceEx)

public:
    explicit FakeLayoutSettings(int count);

    bool enabled() override { return true; }
    int scope() override { return 2; }
    QString id() override { return QStringLiteral("layout.overlay"); }
    int areaCount() override { return m_count; }
    void gridData(QSize &size, QList<QRect> &rects) override;
    void gridData(GridDataInterface *) override { }
    void setView(int area, const QString &name) override;
    QString view(int area) override;
    void setZoom(int area, const QRect &zoom) override;
    QRect zoom(int area) override;
    bool isZoom(int area) override;
    void setParam(const QString &, const QVariant &) override { }
    QVariant param(const QString &) override { return {}; }
    void setValue(int, const QString &, const QVariant &) override { }
    QVariant value(int, const QString &) override { return {}; }
    bool setStream(int area, int stream) override;
    int stream(int area) override;
    void setContext(int, const QContextData &) override { }
    QContextData context(int) override { return {}; }
    // Empty means out of range, not without a view: with a count of 2, areas 0 and 1 are never
    // empty, while -1 and 2 are.
    bool isAreaEmpty(int area) override { return area < 0 || area >= m_count; }
    bool swap(int, int) override { return false; }
    GlobalSettingsInterface *areaGlobalSettings(int) override { return nullptr; }
    LocalSettingsInterface *areaLocalSettings(int) override { return nullptr; }
    void removeAreaGlobalSettings(int) override { }
    void removeAreaLocalSettings(int) override { }
    // Accepts any rectangle but stores none, so a later gridData() does not reflect it.
    bool setRect(int, const QRect &) override { return true; }
    bool checkRect(int, const QRect &) override { return true; }

    QStringList changes; // "view 0 x", "stream 1 2", "zoom 0 (l,t wxh)"

signals:
    void viewChanged(int area, QString newView);
    void streamChanged(int item, int stream);
    void zoomChanged(int item, QRect zoom);

private:
    bool valid(int area) const { return area >= 0 && area < m_count; }

    int m_count;
    QStringList m_views;
    QList<int> m_streams;
    QList<QRect> m_zooms;
};

// A layout settings object without the editing face.
class PlainLayoutSettings : public QObject, public GridLayoutSettingsInterface
{
    Q_OBJECT
    Q_INTERFACES(GridLayoutSettingsInterface)

public:
    bool enabled() override { return true; }
    int scope() override { return 2; }
    QString id() override { return QStringLiteral("layout.plain"); }
    int areaCount() override { return 1; }
    void gridData(QSize &, QList<QRect> &) override { }
    void gridData(GridDataInterface *) override { }
    void setView(int, const QString &) override { }
    QString view(int) override { return {}; }
    void setZoom(int, const QRect &) override { }
    // Zooms are counted in ten-thousandths of the picture, so this is the whole picture, in
    // agreement with isZoom(). On the same scale (0, 0, 5000, 10000) is the left half.
    QRect zoom(int) override { return QRect(0, 0, 10000, 10000); }
    bool isZoom(int) override { return false; }
    void setParam(const QString &, const QVariant &) override { }
    QVariant param(const QString &) override { return {}; }
    void setValue(int, const QString &, const QVariant &) override { }
    QVariant value(int, const QString &) override { return {}; }
    bool setStream(int, int) override { return false; }
    int stream(int) override { return 0; }
    void setContext(int, const QContextData &) override { }
    QContextData context(int) override { return {}; }
    bool isAreaEmpty(int) override { return false; }
    bool swap(int, int) override { return false; }
};

// One tile of the fake display.
struct FakeTile
{
    // Kept beside the other constructor so that a tile can be added blank and filled in later, as
    // OverlayWorld does.
    FakeTile() = default;
    explicit FakeTile(QRect pixels, QRect picture = QRect(), QString viewId = QString(),
                      QIfPtr<IfVideoChannel> bound = {})
        : rect(pixels), video(picture), view(std::move(viewId)), channel(std::move(bound))
    { }

    QRect rect;
    QRect video; // the picture rectangle; `rect` when null
    QString view;
    QIfPtr<IfVideoChannel> channel;
    bool archive = false;
    bool streamFlag = false;
    // At 1.0 the tile is opaque. A test lowers it to make the camera layer draw its picture
    // blended instead of copying it.
    qreal fade = 1.0;
};

// The display as the layers see it; tiles are set by the test.
class FakeDisplay : public VideoDisplayInterfaceEx
{
public:
    // Both pointers are borrowed and must outlive the display; OverlayWorld declares the renderer
    // and the settings ahead of it for that reason.
    FakeDisplay(VideoRendererGlInterface *renderer, GridLayoutSettingsInterface *settings)
        : m_renderer(renderer), m_settings(settings)
    { }

    bool start() override { return true; }
    void resize(const QSize &size) override { m_size = size; }
    bool event(QEvent *) override { return false; }
    QList<QRect> tileRects() override;
    QList<QAction *> actions(const QPoint &, int) override { return {}; }
    // With no notifier to subscribe to, layers hear of changed tiles only when the test calls
    // their tilesChanged().
    IfNotify *tilesNotify() override { return nullptr; }
    IfNotify *geometryNotify() override { return nullptr; }

    // Both thread questions get a yes, since tests call the GUI side and the render side of a
    // layer from one thread.
    bool isGuiThread() override { return true; }
    bool isRenderThread() override { return true; }
    int layerCount() override { return 0; }
    VideoLayerInterface *layer(int) override { return nullptr; }
    VideoRendererGlInterface *renderer() override { return m_renderer; }
    GridLayoutSettingsInterface *gridLayoutSettings() override { return m_settings; }
    // Gives the address, not the value, so a layer can keep it and see each later change. It is
    // valid only as long as the display exists.
    const qint64 *frameCounter() override { return &counter; }
    QRecursiveMutex *mutex() override { return &m_mutex; }
    QSize size() override { return m_size; }
    int tileCount() override { return int(tiles.size()); }
    QList<int> videoTiles() override;
    QList<int> visibleTiles() override;
    // An index out of range gives a null rectangle instead of reading past the list. The other
    // inline tile getters follow the same rule with an empty string, false or a fade of 0.
    QRect tileRect(int tile) override { return valid(tile) ? tiles[tile].rect : QRect(); }
    QRect videoRect(int tile) override;
    QString tileView(int tile) override { return valid(tile) ? tiles[tile].view : QString(); }
    bool hasChannel(int tile) override { return valid(tile) && tiles[tile].channel; }
    bool channel(int tile, IfVideoChannel **out) override;
    bool tileIsArchive(int tile) override { return valid(tile) && tiles[tile].archive; }
    bool tileStreamFlag(int tile) override { return valid(tile) && tiles[tile].streamFlag; }
    int tileStreamCount(int tile) override;
    // The grid is a single row whatever the pixel rectangles say: three tiles make a 3 x 1 grid in
    // which tile 2 takes the cell (2, 0).
    QSize gridSize() override { return QSize(int(tiles.size()), 1); }
    QRect areaRect(int tile) override { return valid(tile) ? QRect(tile, 0, 1, 1) : QRect(); }
    QRect cellToPixelRect(const QRect &) override { return QRect(); }
    qreal tileFade(int tile) override { return valid(tile) ? tiles[tile].fade : 0; }
    int tileAt(const QPoint &pos) override;
    bool isAdminMode() override { return false; }
    int inputContext() override { return 0; }

    // A tile's number is its position here, so removing or inserting one renumbers those behind
    // it.
    QList<FakeTile> tiles;
    qint64 counter = 0;

private:
    bool valid(int tile) const { return tile >= 0 && tile < tiles.size(); }

    VideoRendererGlInterface *m_renderer;
    GridLayoutSettingsInterface *m_settings;
    QRecursiveMutex m_mutex;
    QSize m_size;
};

} // namespace overlaytest
