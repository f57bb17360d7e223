/*
 * Keeps a 4:2:0 picture as three single-channel textures and draws it as one quad through the
 * renderer's YUV program. setFrame uploads the planes and records in m_pictureSize how much of the
 * textures is to be shown; draw turns that size into texture coordinates. The Plane value serves
 * as texture unit, as index into m_textures and as plane number in the frame, so these must stay
 * in step. Y comes last in each loop, which leaves unit 0 active afterwards.
 */
#include "client/video/qvideorenderergltextureyuv.h"

#include "client/video/qvideorenderergl.h"
#include "core/app/ifframe.h"

#include <QtGui/QOpenGLFunctions>

QVideoRendererGlTextureYUV::QVideoRendererGlTextureYUV(QVideoRendererGl *renderer, int width,
                                                       int height)
    : QVideoRendererGlTexture(renderer, width, height)
{
    if (!renderer->makeCurrent())
        return;
    QOpenGLFunctions *gl = renderer->gl();
    gl->glGenTextures(3, m_textures);
    // V and U at half size, then Y at full size, each on its own unit.
    for (Plane plane : {V, U, Y}) {
        const int divisor = plane == Y ? 1 : 2;
        renderer->setActiveTexture(plane);
        gl->glBindTexture(GL_TEXTURE_2D, m_textures[plane]);
        allocate(GL_LUMINANCE, m_textureSize.width() / divisor, m_textureSize.height() / divisor);
    }
}

QVideoRendererGlTextureYUV::~QVideoRendererGlTextureYUV()
{
    // The three names are generated in one call, so Y stands for all of them; it is 0 if the
    // constructor had no context.
    if (m_textures[Y] && m_renderer->makeCurrent())
        m_renderer->gl()->glDeleteTextures(3, m_textures);
}

bool QVideoRendererGlTextureYUV::setFrame(IfFrame *frame)
{
    if (!m_renderer->makeCurrent() || !frame)
        return false;
    IfFrameMeta *meta = frame->meta();
    IfFrameRaw *raw = frame->raw();
    const int width = meta->width();
    const int height = meta->height();
    // These checks come before any upload, so a refused frame leaves the textures and
    // m_pictureSize as they were.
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
        // With one byte per pixel the stride is also the row length in pixels. Alignment 1 keeps
        // GL from rounding an odd stride up to the next multiple of 4, which would slant the
        // picture.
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

bool QVideoRendererGlTextureYUV::draw(const QRectF &r, qreal alpha)
{
    float vertices[8];
    if (!corners(r, vertices))
        return false;
    QOpenGLFunctions *gl = m_renderer->gl();
    gl->glEnable(GL_TEXTURE_2D);
    if (!m_renderer->beginYuv()) {
        gl->glDisable(GL_TEXTURE_2D);
        return false;
    }
    // Other drawing may have bound different textures to these units since the upload.
    for (Plane plane : {V, U, Y}) {
        m_renderer->setActiveTexture(plane);
        gl->glBindTexture(GL_TEXTURE_2D, m_textures[plane]);
    }
    // A 640 x 480 frame in a 1024 x 512 texture has m_pictureSize 638 x 478, giving uR = 638 /
    // 1024 = 0.623 and vB = 478 / 512 = 0.934.
    const float uR = float(m_pictureSize.width() / double(m_textureSize.width()));
    const float vB = float(m_pictureSize.height() / double(m_textureSize.height()));
    const float texCoords[] = {0, vB, uR, vB, 0, 0, uR, 0};
    m_renderer->setYuvQuad(vertices, texCoords, alpha);
    // The picture has no alpha of its own: at full alpha it covers what lies
    // below, and blending would only read it.
    const bool opaque = alpha >= 1.0;
    if (opaque)
        gl->glDisable(GL_BLEND);
    m_renderer->clipped(r, [&] { gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4); });
    // Blending is switched back on without asking for its earlier state: enabled is taken to be
    // the normal state between draws.
    if (opaque)
        gl->glEnable(GL_BLEND);
    gl->glDisable(GL_TEXTURE_2D);
    m_renderer->endYuv();
    return gl->glGetError() == GL_NO_ERROR;
}
