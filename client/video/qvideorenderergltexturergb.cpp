#include "client/video/qvideorenderergltexturergb.h"

#include "client/video/qvideorenderergl.h"

#include <QtGui/QImage>
#include <QtGui/QOpenGLFunctions>

namespace {

// Picture rows must hold whole pixels; GL's unpack parameters cannot express
// any other row length.
constexpr int RgbBytesPerPixel = 4;

} // namespace

QVideoRendererGlTextureRGB::QVideoRendererGlTextureRGB(QVideoRendererGl *renderer, int width,
                                                       int height)
    : QVideoRendererGlTexture(renderer, width, height)
{
    if (!renderer->makeCurrent())
        return;
    QOpenGLFunctions *gl = renderer->gl();
    gl->glGenTextures(1, &m_texture);
    gl->glBindTexture(GL_TEXTURE_2D, m_texture);
    allocate(GL_RGBA, m_textureSize.width(), m_textureSize.height());
}

QVideoRendererGlTextureRGB::~QVideoRendererGlTextureRGB()
{
    if (m_texture && m_renderer->makeCurrent())
        m_renderer->gl()->glDeleteTextures(1, &m_texture);
}

bool QVideoRendererGlTextureRGB::setImage(const QImage &image)
{
    // ARGB32 lies in memory as B, G, R, A on the little-endian machines this
    // runs on, which is GL_BGRA.
    if (image.format() != QImage::Format_ARGB32) {
        const QImage converted = image.convertToFormat(QImage::Format_ARGB32);
        return upload(converted.constBits(), int(converted.bytesPerLine()), converted.size(),
                      GL_BGRA);
    }
    return upload(image.constBits(), int(image.bytesPerLine()), image.size(), GL_BGRA);
}

bool QVideoRendererGlTextureRGB::setData(const uchar *rgba, int bytesPerLine, const QSize &size)
{
    return upload(rgba, bytesPerLine, size, GL_RGBA);
}

bool QVideoRendererGlTextureRGB::upload(const uchar *data, int bytesPerLine, const QSize &size,
                                        GLenum format)
{
    if (!m_renderer->makeCurrent())
        return false;
    QOpenGLFunctions *gl = m_renderer->gl();
    if (!data || bytesPerLine == 0 || gl->glGetError() != GL_NO_ERROR)
        return false;
    m_pictureSize = size;
    const int width = size.width();
    const int height = size.height();
    // Rows shorter than the picture by two pixels or more are refused.
    if (width * RgbBytesPerPixel - bytesPerLine >= 8)
        return false;
    // Sizes GL would refuse (leaving an error behind) and rows of partial
    // pixels are refused here.
    if (bytesPerLine < 0 || bytesPerLine % RgbBytesPerPixel != 0 || width < 0 || height < 0
        || width > m_textureSize.width() || height > m_textureSize.height())
        return false;
    int alignment = 1;
    for (int a : {8, 4, 2}) {
        if (bytesPerLine % a == 0) {
            alignment = a;
            break;
        }
    }
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    // A row may be up to one pixel short: upload only the columns each row
    // holds, reading with the row's real length, so no byte past the data is
    // read. The texture's last column keeps its content then (the draw inset
    // hides it).
    const int rowPixels = bytesPerLine / RgbBytesPerPixel;
    const int columns = qMin(width, rowPixels);
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPixels == width ? 0 : rowPixels);
    gl->glBindTexture(GL_TEXTURE_2D, m_texture);
    if (gl->glGetError() != GL_NO_ERROR) {
        gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        return false;
    }
    gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, columns, height, format, GL_UNSIGNED_BYTE, data);
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return true;
}

bool QVideoRendererGlTextureRGB::draw(const QRectF &r, qreal alpha)
{
    float vertices[8];
    if (!corners(r, vertices))
        return false;
    // The picture is inset by 2 texels on every side.
    const double tw = m_textureSize.width(), th = m_textureSize.height();
    const double du = 2 / tw, dv = 2 / th;
    const float uL = float(du), uR = float(m_pictureSize.width() / tw - du);
    const float vT = float(dv), vB = float(m_pictureSize.height() / th - dv);
    const float texCoords[] = {uL, vB, uR, vB, uL, vT, uR, vT};
    QOpenGLFunctions *gl = m_renderer->gl();
    gl->glEnable(GL_TEXTURE_2D);
    m_renderer->drawTexture(vertices, texCoords, m_texture, alpha, r);
    gl->glDisable(GL_TEXTURE_2D);
    return gl->glGetError() == GL_NO_ERROR;
}
