/*
 * Sets up a nearest-filtered texture with a framebuffer object around it, fills it from client
 * memory and hands the framebuffer to the renderer for copying. A non-zero m_framebuffer is the
 * mark of success: setData and copyTo both test it through isValid before doing anything else.
 * Setup, upload and teardown each make the renderer's context current first. A picture has to be
 * loaded with setData before copyTo has anything useful to place.
 */
#include "client/video/qvideorenderergltexturecopy.h"

#include "client/video/qvideorenderergl.h"

#include <QtGui/QOpenGLExtraFunctions>
#include <QtGui/QOpenGLFunctions>

namespace {
constexpr int BytesPerPixel = 4;
}

QVideoRendererGlTextureCopy::QVideoRendererGlTextureCopy(QVideoRendererGl *renderer, int width,
                                                         int height)
    : m_renderer(renderer), m_size(width, height)
{
    // An empty size or a missing context leaves both names at 0, so isValid stays false and the
    // destructor has nothing to delete.
    if (m_size.isEmpty() || !renderer->makeCurrent())
        return;
    QOpenGLFunctions *gl = renderer->gl();
    gl->glGenTextures(1, &m_texture);
    gl->glBindTexture(GL_TEXTURE_2D, m_texture);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Unsized and given as B, G, R, A bytes, Mesa stores the texture in the
    // window's own layout: uploads and blits are then plain memory copies
    // (with GL_RGBA8 it picks R, G, B, A and converts and draws instead).
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     nullptr);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    // The earlier framebuffer binding is put back below; otherwise later drawing would land in
    // this texture.
    GLint previous = 0;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    gl->glGenFramebuffers(1, &m_framebuffer);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    const bool complete = gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (!complete || gl->glGetError() != GL_NO_ERROR) {
        gl->glDeleteFramebuffers(1, &m_framebuffer);
        m_framebuffer = 0;
    }
}

QVideoRendererGlTextureCopy::~QVideoRendererGlTextureCopy()
{
    if (!m_renderer->makeCurrent())
        return;
    QOpenGLFunctions *gl = m_renderer->gl();
    if (m_framebuffer)
        gl->glDeleteFramebuffers(1, &m_framebuffer);
    if (m_texture)
        gl->glDeleteTextures(1, &m_texture);
}

bool QVideoRendererGlTextureCopy::setData(const uchar *bgra, int bytesPerLine, const QSize &size)
{
    // GL takes the row length in whole pixels, hence the multiple of 4. For a width of 100, 400
    // bytes per line is the least accepted, 512 gives a row length of 128, and 402 is refused.
    if (!isValid() || !bgra || size != m_size || bytesPerLine < size.width() * BytesPerPixel
        || bytesPerLine % BytesPerPixel != 0 || !m_renderer->makeCurrent())
        return false;
    QOpenGLFunctions *gl = m_renderer->gl();
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const int rowPixels = bytesPerLine / BytesPerPixel;
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPixels == size.width() ? 0 : rowPixels);
    gl->glBindTexture(GL_TEXTURE_2D, m_texture);
    // The top row goes first: the copy turns the picture upright.
    gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.width(), size.height(), GL_BGRA,
                        GL_UNSIGNED_BYTE, bgra);
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return gl->glGetError() == GL_NO_ERROR;
}

bool QVideoRendererGlTextureCopy::copyTo(const QPoint &topLeft)
{
    return isValid() && m_renderer->copyPicture(m_framebuffer, QRect(topLeft, m_size));
}
