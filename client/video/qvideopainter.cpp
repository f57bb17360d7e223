/*
 * Lets QPainter draw into an in-memory image that goes to the texture when the painting ends.
 */
#include "client/video/qvideopainter.h"

#include "client/base/videorendererinterface.h"

QVideoPainter::QVideoPainter() = default;

QVideoPainter::QVideoPainter(VideoRendererTextureRGBInterface *target)
{
    beginTexture(target);
}

QVideoPainter::~QVideoPainter()
{
    endTexture();
}

void QVideoPainter::beginTexture(VideoRendererTextureRGBInterface *target)
{
    endTexture();
    if (!target)
        return;
    m_image = QImage(target->size(), QImage::Format_ARGB32);
    m_image.fill(Qt::transparent);
    m_target = target;
    if (!m_image.isNull()) {
        begin(&m_image);
        setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                       | QPainter::SmoothPixmapTransform);
    }
}

void QVideoPainter::endTexture()
{
    if (!m_target)
        return;
    // Painting must end before the image is uploaded. Clearing m_target afterwards makes a second
    // call, such as the destructor's, do nothing.
    if (isActive())
        end();
    m_target->setImage(m_image);
    m_target = nullptr;
}

void QVideoPainter::fill(const QColor &color)
{
    if (!isActive()) {
        m_image.fill(color);
        return;
    }
    // Source mode replaces the pixels, where the default mode would blend a translucent colour
    // with them.
    save();
    setCompositionMode(QPainter::CompositionMode_Source);
    fillRect(m_image.rect(), color);
    restore();
}
