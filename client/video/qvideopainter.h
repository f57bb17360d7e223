#pragma once

#include <QtGui/QImage>
#include <QtGui/QPainter>

class VideoRendererTextureRGBInterface;

// Paints with QPainter onto an RGB texture: between beginTexture and
// endTexture every QPainter operation draws into an ARGB32 image of the
// texture's size (transparent at first), which endTexture (or destruction)
// uploads. A short-lived local of a layer; video thread.
class QVideoPainter : public QPainter
{
public:
    QVideoPainter();
    explicit QVideoPainter(VideoRendererTextureRGBInterface *target);
    // Uploads a painting still in progress.
    virtual ~QVideoPainter();

    QVideoPainter(const QVideoPainter &) = delete;
    QVideoPainter &operator=(const QVideoPainter &) = delete;

    // Finishes a painting in progress, then starts one on `target` (not owned).
    void beginTexture(VideoRendererTextureRGBInterface *target);
    // Ends the painting and uploads the image to the target.
    void endTexture();
    // Fills the whole image with the colour (alpha included).
    void fill(const QColor &color);

    const QImage &image() const { return m_image; }

private:
    QImage m_image;
    VideoRendererTextureRGBInterface *m_target = nullptr;
};
