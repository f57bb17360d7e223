#pragma once

#include "client/base/videorendererinterface.h"

// The renderer factory the client registers: OpenGL renderers for
// QVideoGlWidget widgets that have a context. Stateless.
class QVideoRendererGlFactory : public VideoRendererFactoryInterface
{
public:
    // "OpenGL".
    QString name() override;
    // Null for any other widget or one without an OpenGL context. No GL call
    // is made here.
    VideoRendererInterface *create(QWidget *widget) override;
};
