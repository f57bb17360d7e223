#include "client/video/qvideoglwidget.h"

#include "client/video/qvideoglwindow.h"

#include <QtCore/QThread>
#include <QtGui/QOpenGLContext>
#include <QtGui/QSurfaceFormat>

QVideoGlWidget::QVideoGlWidget(QWidget *parent) : QWidget(parent)
{
    m_window = new QVideoGlWindow(this);
    m_window->setFormat(QSurfaceFormat::defaultFormat());
    // The native surface exists from the start, so a context can be made
    // current on it even before the widget is shown.
    m_window->create();
    m_container = QWidget::createWindowContainer(m_window, this);
    m_container->setGeometry(rect());
    // Drags come through the top-level window to the widget under the
    // pointer that takes drops. Were that the container, it would pass them
    // to the embedded window, which gives them to this widget, whose drag
    // moves and drops the toolkit redirects to the drag's target, the
    // container again: an endless bounce. So this widget (or an ancestor)
    // gets them, once.
    m_container->setAcceptDrops(false);
    m_container->installEventFilter(this);

    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(m_window->requestedFormat());
    if (context->create())
        m_context = std::move(context);
}

QVideoGlWidget::~QVideoGlWidget()
{
    // The context goes before its surface; it must not be current anywhere else.
    if (m_context && m_context->thread() == QThread::currentThread()
        && QOpenGLContext::currentContext() == m_context.get())
        m_context->doneCurrent();
    m_context.reset();
}

QOpenGLContext *QVideoGlWidget::context() const
{
    return m_context.get();
}

QSurface *QVideoGlWidget::surface() const
{
    return m_window;
}

QWindow *QVideoGlWidget::glWindow() const
{
    return m_window;
}

bool QVideoGlWidget::makeCurrent()
{
    return m_context && m_context->makeCurrent(m_window);
}

void QVideoGlWidget::doneCurrent()
{
    if (m_context && QOpenGLContext::currentContext() == m_context.get())
        m_context->doneCurrent();
}

void QVideoGlWidget::swapBuffers()
{
    if (m_context && m_window->isExposed())
        m_context->swapBuffers(m_window);
}

bool QVideoGlWidget::event(QEvent *e)
{
    if (e->type() == QEvent::CursorChange && m_window)
        m_window->setCursor(cursor());
    return QWidget::event(e);
}

bool QVideoGlWidget::eventFilter(QObject *watched, QEvent *e)
{
    // When the container turns native after it was placed (a native child
    // makes its ancestors native), the toolkit moves the window into the
    // container's own native window but keeps the window's position, which
    // was taken relative to the top-level: the picture would be drawn off by
    // the widget's offset in its top-level until the next resize. Put it back
    // at the container's origin once the toolkit is done.
    if (watched == m_container && e->type() == QEvent::WinIdChange)
        QMetaObject::invokeMethod(this, &QVideoGlWidget::fitWindowToContainer, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, e);
}

void QVideoGlWidget::fitWindowToContainer()
{
    if (m_window && m_container->windowHandle() && m_window->parent() == m_container->windowHandle())
        m_window->setGeometry(QRect(QPoint(0, 0), m_container->size()));
}

void QVideoGlWidget::resizeEvent(QResizeEvent *e)
{
    m_container->setGeometry(rect());
    QWidget::resizeEvent(e);
}
