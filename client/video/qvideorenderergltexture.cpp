/*
 * Works out the size of a video texture, reserves its storage and turns a picture's widget
 * rectangle into the quad it is drawn on.
 */
#include "client/video/qvideorenderergltexture.h"

#include "client/video/qvideorenderergl.h"

#include <QtGui/QOpenGLFunctions>

#include <algorithm>
#include <iterator>

int QVideoRendererGlTextureBase::textureSide(int side, bool npot)
{
    if (npot)
        return side;
    int result = 1;
    // Doubles until the side fits: 320 gives 512, while 256 stays 256.
    for (int i = 0; i < 31 && result < side; ++i)
        result <<= 1;
    return result;
}

QVideoRendererGlTextureBase::QVideoRendererGlTextureBase(QVideoRendererGl *renderer, int width,
                                                         int height)
    : m_renderer(renderer), m_pictureSize(width, height)
{
    const bool npot = renderer->hasNpotTextures();
    m_textureSize = QSize(textureSide(width, npot), textureSide(height, npot));
}

void QVideoRendererGlTextureBase::allocate(GLenum format, int width, int height)
{
    QOpenGLFunctions *gl = m_renderer->gl();
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The null pointer reserves storage without filling it, so the texels are undefined until
    // something is uploaded.
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                     nullptr);
}

bool QVideoRendererGlTextureBase::corners(const QRectF &r, float vertices[8])
{
    const QSize view = m_renderer->size();
    if (view.isEmpty() || m_textureSize.isEmpty() || !m_renderer->makeCurrent())
        return false;
    const double W = view.width(), H = view.height();
    // In a 640 by 480 view, a 320 by 240 rectangle at (160, 120) spans x from -0.5 to 0.5 and y
    // from 0.5 at its top to -0.5 at its bottom.
    const float xl = float(r.left() * 2 / W - 1);
    const float xr = float((r.left() + r.width()) * 2 / W - 1);
    const float yt = float(-(r.top() * 2 / H - 1));
    const float yb = float(-((r.top() + r.height()) * 2 / H - 1));
    const float strip[] = {xl, yb, xr, yb, xl, yt, xr, yt};
    std::copy(std::begin(strip), std::end(strip), vertices);
    return true;
}
