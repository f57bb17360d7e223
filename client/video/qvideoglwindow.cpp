#include "client/video/qvideoglwindow.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>

QVideoGlWindow::QVideoGlWindow(QWidget *target) : m_target(target)
{
    setSurfaceType(QSurface::OpenGLSurface);
}

bool QVideoGlWindow::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop: {
        if (!m_target)
            break;
        // The window fills the widget from its top-left corner, so the
        // event's local positions are already widget positions.
        const bool handled = QCoreApplication::sendEvent(m_target, e);
        // A plain window gets no context-menu event; make the one a widget
        // would get after a right-button press.
        if (e->type() == QEvent::MouseButtonPress && m_target) {
            auto *mouse = static_cast<QMouseEvent *>(e);
            if (mouse->button() == Qt::RightButton) {
                QContextMenuEvent menu(QContextMenuEvent::Mouse, mouse->position().toPoint(),
                                       mouse->globalPosition().toPoint(), mouse->modifiers());
                QCoreApplication::sendEvent(m_target, &menu);
            }
        }
        return handled;
    }
    default:
        break;
    }
    return QWindow::event(e);
}
