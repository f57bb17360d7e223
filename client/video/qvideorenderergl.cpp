/*
 * Draws the scene of a video widget with OpenGL and carries it over from one tick to the next, so
 * that a tick may repaint just part of it. init() comes first: it fills the function table and
 * builds the shader programs and vertex buffer, and drawing does nothing until the matching ready
 * flag is set. beginFrame() then binds the framebuffer that holds the scene, draws pass through
 * clipped(), and present() takes the result to the window. clear() and copyPicture() also record
 * which pixels they replaced, which is how keepsScene() learns that nothing undefined is left.
 */
#include "client/video/qvideorenderergl.h"

#include "client/video/qvideorenderergltexturecopy.h"
#include "client/video/qvideorenderergltexturergb.h"
#include "client/video/qvideorenderergltextureyuv.h"

#include <QtCore/QThread>
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLExtraFunctions>
#include <QtGui/QRegion>
#include <QtOpenGL/QOpenGLFramebufferObject>
#include <QtOpenGL/QOpenGLShaderProgram>
#include <QtGui/QSurface>
#include <QtGui/QWindow>

namespace {

// The luma offset is removed but not rescaled: the conversion is exactly the
// three dot products below.
const char *const YuvVertexShader = R"(
attribute highp vec4 vertex;
attribute highp vec4 texCoord;
varying highp vec2 v_texCoord;
void main()
{
    v_texCoord = vec2(texCoord);
    gl_Position = vertex;
}
)";

// The second plane feeds blue and the third red, so the texture units must hold the planes in the
// order Y, U, V. Luma 16 becomes 16/255 - 0.0625, about 0, while luma 235 ends near 0.859, not 1,
// as nothing is rescaled.
const char *const YuvFragmentShader = R"(
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform mediump float alpha;
varying highp vec2 v_texCoord;
void main()
{
    mediump vec3 yuv;
    yuv.x = texture2D(tex0, v_texCoord).r;
    yuv.y = texture2D(tex1, v_texCoord).r;
    yuv.z = texture2D(tex2, v_texCoord).r;
    yuv += vec3(-0.0625, -0.5, -0.5);
    lowp float r = dot(yuv, vec3(1.000, 0.000, 1.403));
    lowp float g = dot(yuv, vec3(1.000, -0.344, -0.714));
    lowp float b = dot(yuv, vec3(1.000, 1.770, 0.000));
    gl_FragColor = vec4(r, g, b, alpha);
}
)";

const char *const ColorVertexShader = R"(
attribute highp vec4 vertex;
void main()
{
    gl_Position = vertex;
}
)";

const char *const ColorFragmentShader = R"(
uniform lowp vec4 color;
void main()
{
    gl_FragColor = color;
}
)";

const char *const TextureVertexShader = R"(
attribute highp vec4 vertex;
attribute highp vec4 texCoord;
varying highp vec4 texc;
void main()
{
    gl_Position = vertex;
    texc = texCoord;
}
)";

// Colour is not multiplied by alpha here, because the blend function set in init() does that: a
// texel alpha of 0.5 drawn at alpha 0.5 weighs a quarter against what lies below.
const char *const TextureFragmentShader = R"(
uniform sampler2D texture;
uniform mediump float alpha;
varying highp vec4 texc;
void main()
{
    lowp vec4 c = texture2D(texture, texc.st);
    gl_FragColor = vec4(c.rgb, c.a * alpha);
}
)";

// The vertex buffer: 4 vertices (2 floats) at 0, 4 texture coordinates at 32.
constexpr int QuadBytes = 8 * int(sizeof(float));

std::unique_ptr<QOpenGLShaderProgram> makeProgram(const char *vertex, const char *fragment)
{
    auto program = std::make_unique<QOpenGLShaderProgram>();
    // Compile and link failures show up as programs that draw nothing.
    program->addShaderFromSourceCode(QOpenGLShader::Vertex, vertex);
    program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment);
    program->link();
    return program;
}

} // namespace

QVideoRendererGl::QVideoRendererGl(QOpenGLContext *context, QSurface *surface)
    : m_context(context), m_surface(surface)
{
}

QVideoRendererGl::~QVideoRendererGl()
{
    // Free the GL objects in their context when this thread may use it;
    // otherwise they go with the context.
    const bool current = m_context && m_context->thread() == QThread::currentThread()
                         && makeCurrent();
    // Released by hand, since the member destructors run after doneCurrent(), when the context
    // would no longer be current to delete the objects in.
    m_yuvProgram.reset();
    m_textureProgram.reset();
    m_colorProgram.reset();
    m_scene.reset();
    m_vertexBuffer.destroy();
    if (current)
        doneCurrent();
}

bool QVideoRendererGl::makeCurrent()
{
    if (!m_context || !m_context->isValid() || !m_surface)
        return false;
    // Callers ask before nearly every operation, so the usual case costs just a comparison. The
    // surface is compared too, as a context can be current on a different one.
    if (QOpenGLContext::currentContext() == m_context && m_context->surface() == m_surface)
        return true;
    return m_context->makeCurrent(m_surface);
}

void QVideoRendererGl::init()
{
    if (!makeCurrent())
        return;
    m_gl.initializeOpenGLFunctions();
    m_functionsReady = true;
    m_gl.glClear(GL_COLOR_BUFFER_BIT);
    m_gl.glEnable(GL_TEXTURE_2D);
    m_gl.glEnable(GL_BLEND);
    m_gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // A repeated init() keeps the programs and buffer it already has. Without shader support
    // m_programsReady stays false: fills, lines and textured quads are then skipped, while clear()
    // and copyPicture() still work.
    if (hasShaders() && !m_programsReady) {
        m_yuvProgram = makeProgram(YuvVertexShader, YuvFragmentShader);
        m_colorProgram = makeProgram(ColorVertexShader, ColorFragmentShader);
        m_textureProgram = makeProgram(TextureVertexShader, TextureFragmentShader);
        m_vertexBuffer.create();
        m_vertexBuffer.bind();
        m_vertexBuffer.allocate(2 * QuadBytes);
        m_vertexBuffer.release();
        m_programsReady = true;
    }
}

VideoRendererTextureRGBInterface *QVideoRendererGl::createTextureRGB(int width, int height)
{
    if (!m_functionsReady || !makeCurrent())
        return nullptr;
    return new QVideoRendererGlTextureRGB(this, width, height);
}

VideoRendererTextureYUVInterface *QVideoRendererGl::createTextureYUV(int width, int height)
{
    if (!m_functionsReady || !m_programsReady || !makeCurrent())
        return nullptr;
    return new QVideoRendererGlTextureYUV(this, width, height);
}

VideoRendererTextureCopyInterface *QVideoRendererGl::createTextureCopy(int width, int height)
{
    if (!m_functionsReady || !makeCurrent() || width <= 0 || height <= 0
        || !QOpenGLFramebufferObject::hasOpenGLFramebufferObjects()
        || !QOpenGLFramebufferObject::hasOpenGLFramebufferBlit())
        return nullptr;
    auto texture = std::make_unique<QVideoRendererGlTextureCopy>(this, width, height);
    return texture->isValid() ? texture.release() : nullptr;
}

bool QVideoRendererGl::copyPicture(GLuint source, const QRect &rect)
{
    if (!m_functionsReady || !makeCurrent() || m_viewSize.isEmpty())
        return false;
    const QRect visible = rect & QRect(QPoint(0, 0), m_viewSize);
    // A blit obeys the scissor, and Mesa draws a scissored blit instead of
    // copying memory: each clip rectangle is copied on its own, unscissored.
    QList<QRect> parts;
    if (!m_clipping)
        parts.append(visible);
    for (const QRect &clip : std::as_const(m_clipRects)) {
        if (m_clipping && clip.intersects(visible))
            parts.append(clip & visible);
    }
    // Without clipping the list holds the cropped rectangle even when that is empty, so both tests
    // are needed. A picture wholly out of view or out of the clip counts as copied.
    if (visible.isEmpty() || parts.isEmpty())
        return true;
    QOpenGLExtraFunctions *extra = m_context->extraFunctions();
    GLint target = 0;
    m_gl.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    if (m_clipping)
        m_gl.glDisable(GL_SCISSOR_TEST);
    extra->glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    extra->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target));
    // GL counts rows from the bottom: the source's bottom row (the picture's
    // top) goes to the top of the rectangle. In memory both run top down, so
    // Mesa copies rows as they are (a blit flipped in memory would be drawn).
    const int h = m_viewSize.height();
    for (const QRect &part : std::as_const(parts)) {
        const int sx = part.x() - rect.x(), sy = part.y() - rect.y();
        // In a 640 by 480 view with the picture at (10, 20), a 50 by 50 part at (100, 100) starts
        // at (90, 80) in the source; its rows 80 to 130 go to GL rows 380 down to 330. The falling
        // target range does the flip.
        extra->glBlitFramebuffer(sx, sy, sx + part.width(), sy + part.height(), part.x(),
                                 h - part.y(), part.x() + part.width(),
                                 h - part.y() - part.height(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    extra->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    if (m_clipping)
        m_gl.glEnable(GL_SCISSOR_TEST);
    if (GLuint(target) == sceneTarget())
        markWritten(parts);
    ++m_pictureCopies;
    return m_gl.glGetError() == GL_NO_ERROR;
}

bool QVideoRendererGl::hasShaders()
{
    if (!makeCurrent())
        return false;
    // May be asked before init(), so it sets up the function table itself; the feature query below
    // needs it.
    if (!m_functionsReady) {
        m_gl.initializeOpenGLFunctions();
        m_functionsReady = true;
    }
    return QOpenGLShader::hasOpenGLShaders(QOpenGLShader::Vertex, m_context)
           && QOpenGLShader::hasOpenGLShaders(QOpenGLShader::Fragment, m_context)
           && m_gl.hasOpenGLFeature(QOpenGLFunctions::Multitexture);
}

bool QVideoRendererGl::hasNpotTextures()
{
    return !m_forcePowerOfTwo && m_functionsReady
           && m_gl.hasOpenGLFeature(QOpenGLFunctions::NPOTTextures);
}

void QVideoRendererGl::setActiveTexture(int unit)
{
    m_gl.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
}

void QVideoRendererGl::clear(const QColor &color)
{
    if (!m_functionsReady || !makeCurrent())
        return;
    // The alpha of the cleared surface is always 0.
    m_gl.glClearColor(float(color.redF()), float(color.greenF()), float(color.blueF()), 0.0f);
    // glClear ignores blending, so the pixels within the clip are replaced whole and may be
    // recorded. Fills are not recorded, even opaque ones.
    if (m_clipping)
        markWritten(m_clipRects);
    else
        markWritten({QRect(QPoint(0, 0), m_viewSize)});
    clipped(QRectF(QPointF(0, 0), QSizeF(m_viewSize)), [&] { m_gl.glClear(GL_COLOR_BUFFER_BIT); });
}

void QVideoRendererGl::markWritten(const QList<QRect> &rects)
{
    // Once the scene is whole (every tick after the first few), nothing to do.
    if (m_sceneWhole)
        return;
    for (const QRect &rect : rects)
        m_written += rect;
    // In a 100 by 100 view, clearing the top 60 rows leaves 40 rows missing; a later clear of
    // those makes the difference empty. The region is then dropped, as the flag alone answers from
    // here on.
    if ((QRegion(QRect(QPoint(0, 0), m_viewSize)) - m_written).isEmpty()) {
        m_sceneWhole = true;
        m_written = QRegion();
    }
}

void QVideoRendererGl::markUndefined()
{
    m_sceneWhole = false;
    m_written = QRegion();
}

// With 480 rows, a clip at y 20 that is 100 high gets the lower edge 480 - 20 - 100 = 360.
void QVideoRendererGl::scissor(const QRect &clip)
{
    // GL counts rows from the bottom.
    m_gl.glScissor(clip.x(), m_viewSize.height() - clip.y() - clip.height(), clip.width(),
                   clip.height());
}

void QVideoRendererGl::setClipRegion(const QRegion &region)
{
    if (!m_functionsReady || !makeCurrent())
        return;
    const QRegion inside = region & QRect(QPoint(0, 0), m_viewSize);
    // Judged by the region as passed, not by the cropped one: an empty region turns clipping off,
    // while one that lies wholly outside the view leaves clipping on with no rectangles, so
    // nothing is drawn.
    m_clipping = !region.isEmpty();
    m_clipRects.clear();
    for (const QRect &r : inside)
        m_clipRects.append(r);
    if (m_clipping)
        m_gl.glEnable(GL_SCISSOR_TEST);
    else
        m_gl.glDisable(GL_SCISSOR_TEST);
}

void QVideoRendererGl::ensureScene()
{
    if (m_backBuffer == BackBuffer::Preserved) {
        m_scene.reset();
        return;
    }
    if (m_viewSize.isEmpty() || !QOpenGLFramebufferObject::hasOpenGLFramebufferObjects()
        || !QOpenGLFramebufferObject::hasOpenGLFramebufferBlit()) {
        m_scene.reset();
        return;
    }
    if (m_scene && m_scene->size() == m_viewSize)
        return;
    m_scene = std::make_unique<QOpenGLFramebufferObject>(
        m_viewSize, QOpenGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    // A failed object is dropped as if the feature were missing, and drawing goes straight to the
    // back buffer. The record of written pixels starts over in either case, since a new object's
    // pixels are undefined.
    if (!m_scene->isValid())
        m_scene.reset();
    markUndefined();
}

bool QVideoRendererGl::keepsScene()
{
    return (m_scene || m_backBuffer == BackBuffer::Preserved) && m_sceneWhole;
}

float QVideoRendererGl::deviceX(double x) const
{
    return float(x * 2 / m_viewSize.width() - 1);
}

// Negated because widget rows grow downwards: with 480 rows, y 0 gives 1 and y 120 gives 0.5.
float QVideoRendererGl::deviceY(double y) const
{
    return float(-(y * 2 / m_viewSize.height() - 1));
}

// Shared by lines, fills and outlines. The vertices are already in device coordinates; `bounds`
// stays in widget pixels and serves just to pick the clip rectangles to draw for, so it must cover
// all that the primitive touches, or parts would go missing.
void QVideoRendererGl::drawColored(const float *vertices, int count, GLenum primitive,
                                   const QColor &color, const QRectF &bounds)
{
    if (!m_programsReady || !makeCurrent() || m_viewSize.isEmpty())
        return;
    m_gl.glDisable(GL_TEXTURE_2D);
    m_colorProgram->bind();
    m_colorProgram->enableAttributeArray("vertex");
    // The vertices are read from client memory at the draw call, so they must live until then and
    // no vertex buffer may be bound, or the pointer would be taken as an offset into it. That is
    // why drawTexture() and endYuv() release the buffer.
    m_colorProgram->setAttributeArray("vertex", vertices, 2);
    m_colorProgram->setUniformValue("color", float(color.redF()), float(color.greenF()),
                                    float(color.blueF()), float(color.alphaF()));
    // Opaque: the same pixels without reading what lies below.
    const bool opaque = color.alpha() == 255;
    if (opaque)
        m_gl.glDisable(GL_BLEND);
    clipped(bounds, [&] { m_gl.glDrawArrays(primitive, 0, count); });
    if (opaque)
        m_gl.glEnable(GL_BLEND);
    m_colorProgram->disableAttributeArray("vertex");
    m_colorProgram->release();
    m_gl.glEnable(GL_TEXTURE_2D);
}

void QVideoRendererGl::drawLine(const QPointF &from, const QPointF &to, const QColor &color)
{
    const float vertices[] = {deviceX(from.x()), deviceY(from.y()), deviceX(to.x() + 1),
                              deviceY(to.y() + 1)};
    // Normalised because the line may run left or up. The margin covers the shifted end and gives
    // level lines a height: from (10, 10) to (20, 10) the bounds are 9..22 by 9..12, whereas a
    // rectangle of height 0 would intersect no clip.
    drawColored(vertices, 2, GL_LINES, color,
                QRectF(from, to).normalized().adjusted(-1, -1, 2, 2));
}

void QVideoRendererGl::drawLine(const QPoint &from, const QPoint &to, const QColor &color)
{
    drawLine(QPointF(from), QPointF(to), color);
}

void QVideoRendererGl::fillRect(const QRectF &rect, const QColor &color)
{
    const double l = rect.left(), t = rect.top();
    const double r = rect.left() + rect.width(), b = rect.top() + rect.height();
    const float vertices[] = {deviceX(l), deviceY(t), deviceX(r), deviceY(t),
                              deviceX(l), deviceY(b), deviceX(r), deviceY(b)};
    drawColored(vertices, 4, GL_TRIANGLE_STRIP, color, rect.normalized());
}

void QVideoRendererGl::fillRect(const QRect &rect, const QColor &color)
{
    fillRect(QRectF(rect), color);
}

void QVideoRendererGl::drawRect(const QRectF &rect, const QColor &color)
{
    const double l = rect.left(), t = rect.top();
    const double r = rect.left() + rect.width(), b = rect.top() + rect.height();
    const float vertices[] = {deviceX(l), deviceY(t), deviceX(r), deviceY(t),
                              deviceX(r + 1), deviceY(b + 1), deviceX(l), deviceY(b + 1)};
    // The corners run round the outline and GL_LINE_LOOP closes it. For a 20 by 20 rectangle at
    // (10, 10) the lower right corner is at (31, 31), beyond the rectangle, so the clip test takes
    // its bounds from videoOutlineReach() instead.
    drawColored(vertices, 4, GL_LINE_LOOP, color, QRectF(videoOutlineReach(rect)));
}

void QVideoRendererGl::drawRect(const QRect &rect, const QColor &color)
{
    drawRect(QRectF(rect), color);
}

QSize QVideoRendererGl::size()
{
    return m_viewSize;
}

void QVideoRendererGl::resize(const QSize &size)
{
    // A back buffer of another size comes new.
    if (size != m_viewSize && m_backBuffer == BackBuffer::Preserved)
        markUndefined();
    m_viewSize = size;
    if (m_functionsReady && makeCurrent()) {
        m_gl.glViewport(0, 0, size.width(), size.height());
        ensureScene();
        if (m_scene)
            m_scene->bind();
    }
}

void QVideoRendererGl::beginFrame()
{
    if (!m_functionsReady || !makeCurrent())
        return;
    // Cheap when the size is unchanged. The binding is renewed each time, since other GL work may
    // have left a different one. Without a scene object the context is asked for its default
    // framebuffer, which is not 0 on every platform.
    ensureScene();
    if (m_scene)
        m_scene->bind();
    else
        m_gl.glBindFramebuffer(GL_FRAMEBUFFER, m_context->defaultFramebufferObject());
}

bool QVideoRendererGl::present()
{
    if (!m_functionsReady || !makeCurrent())
        return false;
    // Swapping an unexposed window (hidden or minimised) is undefined; the
    // picture is simply not shown then.
    auto *window = m_surface->surfaceClass() == QSurface::Window ? static_cast<QWindow *>(m_surface)
                                                                   : nullptr;
    // A surface that is no window, such as an offscreen one, ends here too. False tells the caller
    // that nothing was shown; the scene stays as drawn.
    if (!window || !window->isExposed())
        return false;
    const GLuint target = m_context->defaultFramebufferObject();
    if (m_scene) {
        // The blit obeys the scissor; the back buffer is undefined after a
        // swap, so all of the scene goes.
        m_gl.glDisable(GL_SCISSOR_TEST);
        blitScene(target);
        if (m_backBuffer == BackBuffer::Unknown) {
            const bool preserved = probePreservedBackBuffer(target);
            m_backBuffer = preserved ? BackBuffer::Preserved : BackBuffer::Undefined;
            // The back buffer holds the scene from now on, as whole as the
            // object it was copied from.
            if (preserved)
                m_scene.reset();
        }
        if (m_clipping)
            m_gl.glEnable(GL_SCISSOR_TEST);
    }
    m_context->swapBuffers(m_surface);
    // blitScene() left the back buffer bound, and draws that follow must go to the scene object
    // again. If the probe dropped the object, the back buffer is the scene and its binding is
    // already right.
    if (m_scene)
        m_scene->bind();
    return true;
}

bool QVideoRendererGl::probePreservedBackBuffer(GLuint target)
{
    // Two rounds with colours the scene does not hold at its bottom-left
    // pixel: a buffer that is swapped away (flipped) or cleared by the swap
    // does not show the pixel just set. The scene goes back before each swap,
    // so the window shows at most that one pixel changed.
    const QColor probes[] = {QColor(255, 0, 255), QColor(0, 255, 255)};
    // Bounded, because a lost context can report an error on each call and the loop would never
    // end.
    for (int i = 0; i < 8 && m_gl.glGetError() != GL_NO_ERROR; ++i) {
        // Errors of earlier calls must not decide the probe.
    }
    bool preserved = true;
    // With two flipped buffers, round one colours A and reads B; round two colours B and reads A,
    // which at best still holds the first colour, not the second. A buffer has to show both
    // colours in turn to pass.
    for (const QColor &probe : probes) {
        if (!m_scene)
            return false;
        blitScene(target);
        m_gl.glEnable(GL_SCISSOR_TEST);
        m_gl.glScissor(0, 0, 1, 1);
        m_gl.glClearColor(float(probe.redF()), float(probe.greenF()), float(probe.blueF()), 1);
        m_gl.glClear(GL_COLOR_BUFFER_BIT);
        m_gl.glDisable(GL_SCISSOR_TEST);
        m_context->swapBuffers(m_surface);
        uchar pixel[4] = {};
        m_gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        m_gl.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // A failed read leaves the pixel at 0, which matches neither probe. Channels of 0 and 255
        // come back exact at lower colour depths too, and alpha is not compared, as a window may
        // have none.
        preserved = preserved && m_gl.glGetError() == GL_NO_ERROR && pixel[0] == probe.red()
                    && pixel[1] == probe.green() && pixel[2] == probe.blue();
    }
    // The scene back for the caller's swap.
    blitScene(target);
    return preserved;
}

// Needs m_scene and a scissor that is off. Both framebuffers count rows from the bottom, so the
// copy is straight, without the flip of copyPicture().
void QVideoRendererGl::blitScene(GLuint target)
{
    QOpenGLExtraFunctions *extra = m_context->extraFunctions();
    extra->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_scene->handle());
    extra->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    const int w = m_viewSize.width(), h = m_viewSize.height();
    extra->glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    extra->glBindFramebuffer(GL_FRAMEBUFFER, target);
}

GLuint QVideoRendererGl::sceneTarget() const
{
    return m_scene ? m_scene->handle() : m_context->defaultFramebufferObject();
}

QImage QVideoRendererGl::sceneImage()
{
    if (!m_functionsReady || !makeCurrent() || m_viewSize.isEmpty())
        return QImage();
    const int w = m_viewSize.width(), h = m_viewSize.height();
    QImage image(w, h, QImage::Format_RGBA8888);
    GLint bound = 0;
    m_gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    m_gl.glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget());
    // Rows of 4-byte pixels match QImage's 4-byte row alignment, so GL can write into the image
    // directly.
    m_gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    m_gl.glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    m_gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    // GL rows run bottom up.
    return image.mirrored();
}

void QVideoRendererGl::doneCurrent()
{
    if (m_context && QOpenGLContext::currentContext() == m_context)
        m_context->doneCurrent();
}

QOpenGLContext *QVideoRendererGl::context()
{
    return m_context;
}

void QVideoRendererGl::drawTexture(const float *vertices, const float *texCoords, GLuint texture,
                                   qreal alpha, const QRectF &bounds)
{
    if (!m_programsReady || !makeCurrent())
        return;
    m_textureProgram->bind();
    m_vertexBuffer.bind();
    // Vertices take bytes 0 to 31 and texture coordinates 32 to 63; the attribute offsets below
    // have to match.
    m_vertexBuffer.write(0, vertices, QuadBytes);
    m_vertexBuffer.write(QuadBytes, texCoords, QuadBytes);
    m_textureProgram->setUniformValue("texture", 0);
    m_textureProgram->setUniformValue("alpha", float(alpha));
    m_textureProgram->enableAttributeArray("vertex");
    m_textureProgram->enableAttributeArray("texCoord");
    m_textureProgram->setAttributeBuffer("vertex", GL_FLOAT, 0, 2);
    m_textureProgram->setAttributeBuffer("texCoord", GL_FLOAT, QuadBytes, 2);
    setActiveTexture(0);
    m_gl.glBindTexture(GL_TEXTURE_2D, texture);
    clipped(bounds, [&] { m_gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4); });
    ++m_texturedQuads;
    m_textureProgram->disableAttributeArray("vertex");
    m_textureProgram->disableAttributeArray("texCoord");
    m_vertexBuffer.release();
    m_textureProgram->release();
}

// On false nothing is bound, and setYuvQuad() and endYuv() must not follow, as they use the
// program without a check.
bool QVideoRendererGl::beginYuv()
{
    if (!m_programsReady || !makeCurrent())
        return false;
    m_yuvProgram->bind();
    m_vertexBuffer.bind();
    return true;
}

void QVideoRendererGl::setYuvQuad(const float *vertices, const float *texCoords, qreal alpha)
{
    m_vertexBuffer.write(0, vertices, QuadBytes);
    m_vertexBuffer.write(QuadBytes, texCoords, QuadBytes);
    // The samplers are fixed to units 0, 1 and 2, so the caller has to bind the Y, U and V
    // textures there before its draw call.
    m_yuvProgram->setUniformValue("tex0", 0);
    m_yuvProgram->setUniformValue("tex1", 1);
    m_yuvProgram->setUniformValue("tex2", 2);
    m_yuvProgram->setUniformValue("alpha", float(alpha));
    m_yuvProgram->enableAttributeArray("vertex");
    m_yuvProgram->enableAttributeArray("texCoord");
    m_yuvProgram->setAttributeBuffer("vertex", GL_FLOAT, 0, 2);
    m_yuvProgram->setAttributeBuffer("texCoord", GL_FLOAT, QuadBytes, 2);
    ++m_texturedQuads;
}

void QVideoRendererGl::endYuv()
{
    // Undoes beginYuv() and setYuvQuad(). With the buffer still bound, the next solid fill would
    // read its vertices from the wrong place.
    m_yuvProgram->disableAttributeArray("vertex");
    m_yuvProgram->disableAttributeArray("texCoord");
    m_vertexBuffer.release();
    m_yuvProgram->release();
}
