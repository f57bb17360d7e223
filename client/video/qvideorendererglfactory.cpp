/*
 * Makes the OpenGL renderer for a widget, handing it the context and surface that the widget goes
 * on owning, or answers null.
 */
#include "client/video/qvideorendererglfactory.h"

#include "client/video/qvideoglwidget.h"
#include "client/video/qvideorenderergl.h"

QString QVideoRendererGlFactory::name()
{
    return QStringLiteral("OpenGL");
}

VideoRendererInterface *QVideoRendererGlFactory::create(QWidget *widget)
{
    auto *glWidget = qobject_cast<QVideoGlWidget *>(widget);
    if (!glWidget || !glWidget->context())
        return nullptr;
    return new QVideoRendererGl(glWidget->context(), glWidget->surface());
}
