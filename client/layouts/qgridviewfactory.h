#pragma once

#include "client/base/qviewfactory.h"
#include "client/layouts/qgridlayoutviewhost.h"

// The view factory of "WindowMainView": a window's grid of video tiles. The
// grid view draws with OpenGL and is handed out inside its host view, which
// keeps the settings objects (see QGridLayoutViewHost::gridView).
class QGridViewFactory : public QViewFactory<QGridLayoutViewHost>
{
public:
    using QViewFactory<QGridLayoutViewHost>::QViewFactory;
};
