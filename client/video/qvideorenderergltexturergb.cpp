#include "client/video/qvideorenderergltexturergb.h"

#include "client/video/qvideorenderergl.h"

#include <QtGui/QImage>
#include <QtGui/QOpenGLFunctions>

namespace {

// Picture rows must hold whole pixels; GL's unpack parameters cannot express
// any other row length.
constexpr int BytesPerPixel = 4;

} // namespace

int QVideoRendererGlTextureRGB::textureSide(int side, bool npot)
{
    if (npot)
        return side;
    int result = 1;
    for (int i = 0; i < 31 && result < side; ++i)
        result <<= 1;
    return result;
}

QVideoRendererGlTextureRGB::QVideoRendererGlTextureRGB(QVideoRendererGl *renderer, int width,
                                                       int height)
    : m_renderer(renderer), m_pictureSize(width, height)
{
    const bool npot = renderer->hasNpotTextures();
    m_textureSize = QSize(textureSide(width, npot), textureSide(height, npot));
    if (!renderer->makeCurrent())
        return;
    QOpenGLFunctions *gl = renderer->gl();
    gl->glGenTextures(1, &m_texture);
    gl->glBindTexture(GL_TEXTURE_2D, m_texture);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_textureSize.width(), m_textureSize.height(), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

QVideoRendererGlTextureRGB::~QVideoRendererGlTextureRGB()
{
    if (m_texture && m_renderer->makeCurrent())
        m_renderer->gl()->glDeleteTextures(1, &m_texture);
}

QSize QVideoRendererGlTextureRGB::size()
{
    return m_textureSize;
}

QSize QVideoRendererGlTextureRGB::pictureSize()
{
    return m_pictureSize;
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
    if (width * BytesPerPixel - bytesPerLine >= 8)
        return false;
    // Sizes GL would refuse (leaving an error behind) and rows of partial
    // pixels are refused here.
    if (bytesPerLine < 0 || bytesPerLine % BytesPerPixel != 0 || width < 0 || height < 0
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
    const int rowPixels = bytesPerLine / BytesPerPixel;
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

void QVideoRendererGlTextureRGB::draw(const QPointF &topLeft, qreal alpha)
{
    draw(QRectF(topLeft, QSizeF(m_pictureSize)), alpha);
}

void QVideoRendererGlTextureRGB::draw(const QPoint &topLeft, qreal alpha)
{
    draw(topLeft, m_pictureSize, alpha);
}

bool QVideoRendererGlTextureRGB::draw(const QRect &rect, qreal alpha)
{
    return draw(rect.topLeft(), rect.size(), alpha);
}

bool QVideoRendererGlTextureRGB::draw(const QPoint &topLeft, const QSize &size, qreal alpha)
{
    return draw(QRectF(QPointF(topLeft), QSizeF(size)), alpha);
}

bool QVideoRendererGlTextureRGB::draw(const QRectF &r, qreal alpha)
{
    const QSize view = m_renderer->size();
    if (view.isEmpty() || m_textureSize.isEmpty() || !m_renderer->makeCurrent())
        return false;
    const double W = view.width(), H = view.height();
    const float xl = float(r.left() * 2 / W - 1);
    const float xr = float((r.left() + r.width()) * 2 / W - 1);
    const float yt = float(-(r.top() * 2 / H - 1));
    const float yb = float(-((r.top() + r.height()) * 2 / H - 1));
    // The picture is inset by 2 texels on every side.
    const double tw = m_textureSize.width(), th = m_textureSize.height();
    const double du = 2 / tw, dv = 2 / th;
    const float uL = float(du), uR = float(m_pictureSize.width() / tw - du);
    const float vT = float(dv), vB = float(m_pictureSize.height() / th - dv);
    const float vertices[] = {xl, yb, xr, yb, xl, yt, xr, yt};
    const float texCoords[] = {uL, vB, uR, vB, uL, vT, uR, vT};
    QOpenGLFunctions *gl = m_renderer->gl();
    gl->glEnable(GL_TEXTURE_2D);
    m_renderer->drawTexture(vertices, texCoords, m_texture, alpha);
    gl->glDisable(GL_TEXTURE_2D);
    return gl->glGetError() == GL_NO_ERROR;
}
