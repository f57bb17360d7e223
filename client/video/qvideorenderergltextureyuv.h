#pragma once

#include "client/base/videorendererinterface.h"
#include "client/video/qvideorenderergltexture.h"

// A decoded YUV 4:2:0 picture in three luminance textures (Y on unit 0, U on
// unit 1, V on unit 2 at half size), converted by the renderer's YUV program
// while drawing. Made by QVideoRendererGl::createTextureYUV; video thread
// only; deleted by its owner before the renderer.
class QVideoRendererGlTextureYUV : public QVideoRendererGlTexture<VideoRendererTextureYUVInterface>
{
    Q_OBJECT
    Q_INTERFACES(VideoRendererTextureYUVInterface)

public:
    QVideoRendererGlTextureYUV(QVideoRendererGl *renderer, int width, int height);
    ~QVideoRendererGlTextureYUV() override;

    using QVideoRendererGlTexture::draw;
    bool draw(const QRectF &rect, qreal alpha) override;

    // Uploads the planes straight from the frame (its strides as row
    // lengths). The picture shown is (width - 1) x (height - 1) rounded down
    // to even: the last column and row pair are left out.
    bool setFrame(IfFrame *frame) override;

private:
    enum Plane { Y = 0, U = 1, V = 2 };

    GLuint m_textures[3] = {0, 0, 0}; // by plane
};
