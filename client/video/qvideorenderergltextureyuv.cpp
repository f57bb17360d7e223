#include "client/video/qvideorenderergltextureyuv.h"

#include "client/video/qvideorenderergl.h"
#include "client/video/qvideorenderergltexturergb.h"
#include "core/app/ifframe.h"

#include <QtGui/QOpenGLFunctions>

QVideoRendererGlTextureYUV::QVideoRendererGlTextureYUV(QVideoRendererGl *renderer, int width,
                                                       int height)
    : m_renderer(renderer), m_pictureSize(width, height)
{
    const bool npot = renderer->hasNpotTextures();
    m_textureSize = QSize(QVideoRendererGlTextureRGB::textureSide(width, npot),
                          QVideoRendererGlTextureRGB::textureSide(height, npot));
    if (!renderer->makeCurrent())
        return;
    QOpenGLFunctions *gl = renderer->gl();
    gl->glGenTextures(3, m_textures);
    // V and U at half size, then Y at full size, each on its own unit.
    for (Plane plane : {V, U, Y}) {
        const int divisor = plane == Y ? 1 : 2;
        renderer->setActiveTexture(plane);
        gl->glBindTexture(GL_TEXTURE_2D, m_textures[plane]);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, m_textureSize.width() / divisor,
                         m_textureSize.height() / divisor, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                         nullptr);
    }
}

QVideoRendererGlTextureYUV::~QVideoRendererGlTextureYUV()
{
    if (m_textures[Y] && m_renderer->makeCurrent())
        m_renderer->gl()->glDeleteTextures(3, m_textures);
}

QSize QVideoRendererGlTextureYUV::size()
{
    return m_textureSize;
}

QSize QVideoRendererGlTextureYUV::pictureSize()
{
    return m_pictureSize;
}

bool QVideoRendererGlTextureYUV::setFrame(IfFrame *frame)
{
    if (!m_renderer->makeCurrent() || !frame)
        return false;
    IfFrameMeta *meta = frame->meta();
    IfFrameRaw *raw = frame->raw();
    const int width = meta->width();
    const int height = meta->height();
    if (meta->format() != FrameFormat::Yuv420 || width > m_textureSize.width()
        || height > m_textureSize.height() || width <= 0 || height <= 0)
        return false;
    QOpenGLFunctions *gl = m_renderer->gl();
    for (Plane plane : {V, U, Y}) {
        const int w = plane == Y ? width : width / 2;
        const int h = plane == Y ? height : height / 2;
        m_renderer->setActiveTexture(plane);
        gl->glBindTexture(GL_TEXTURE_2D, m_textures[plane]);
        gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, raw->stride(plane));
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (gl->glGetError() != GL_NO_ERROR)
            return false;
        gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                            frame->data() + raw->planeOffset(plane));
    }
    // The last column and row pair are not shown.
    m_pictureSize = QSize((width - 1) & ~1, (height - 1) & ~1);
    return true;
}

void QVideoRendererGlTextureYUV::draw(const QPointF &topLeft, qreal alpha)
{
    draw(QRectF(topLeft, QSizeF(m_pictureSize)), alpha);
}

void QVideoRendererGlTextureYUV::draw(const QPoint &topLeft, qreal alpha)
{
    draw(topLeft, m_pictureSize, alpha);
}

bool QVideoRendererGlTextureYUV::draw(const QRect &rect, qreal alpha)
{
    return draw(rect.topLeft(), rect.size(), alpha);
}

bool QVideoRendererGlTextureYUV::draw(const QPoint &topLeft, const QSize &size, qreal alpha)
{
    return draw(QRectF(QPointF(topLeft), QSizeF(size)), alpha);
}

bool QVideoRendererGlTextureYUV::draw(const QRectF &r, qreal alpha)
{
    const QSize view = m_renderer->size();
    if (view.isEmpty() || m_textureSize.isEmpty() || !m_renderer->makeCurrent())
        return false;
    const double W = view.width(), H = view.height();
    const float xl = float(r.left() * 2 / W - 1);
    const float xr = float((r.left() + r.width()) * 2 / W - 1);
    const float yt = float(-(r.top() * 2 / H - 1));
    const float yb = float(-((r.top() + r.height()) * 2 / H - 1));
    QOpenGLFunctions *gl = m_renderer->gl();
    gl->glEnable(GL_TEXTURE_2D);
    if (!m_renderer->beginYuv()) {
        gl->glDisable(GL_TEXTURE_2D);
        return false;
    }
    for (Plane plane : {V, U, Y}) {
        m_renderer->setActiveTexture(plane);
        gl->glBindTexture(GL_TEXTURE_2D, m_textures[plane]);
    }
    const float uR = float(m_pictureSize.width() / double(m_textureSize.width()));
    const float vB = float(m_pictureSize.height() / double(m_textureSize.height()));
    const float vertices[] = {xl, yb, xr, yb, xl, yt, xr, yt};
    const float texCoords[] = {0, vB, uR, vB, 0, 0, uR, 0};
    m_renderer->setYuvQuad(vertices, texCoords, alpha);
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl->glDisable(GL_TEXTURE_2D);
    m_renderer->endYuv();
    return gl->glGetError() == GL_NO_ERROR;
}
