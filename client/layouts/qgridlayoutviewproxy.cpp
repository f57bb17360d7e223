/*
 * Holds one embedded view over a layout tile, with an optional delete button in its upper right
 * corner. The owner hands over the view with setWidget and places the proxy with setAreaRect;
 * resizeEvent then keeps view and button fitted. A click removes nothing here, it only emits the
 * area number for the owner to act on.
 */
#include "client/layouts/qgridlayoutviewproxy.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"

#include <QtGui/QPainter>
#include <QtWidgets/QPushButton>

QGridLayoutViewProxy::QGridLayoutViewProxy(KivInterface *application, QWidget *view, int area,
                                           bool noDeleteButton)
    : QWidget(view), m_area(area)
{
    // The picture under it is a native OpenGL window: only a native sibling
    // is drawn above it.
    setAttribute(Qt::WA_NativeWindow);
    // m_deleteButton stays null from here on, which is why the other methods test it.
    if (noDeleteButton)
        return;
    m_deleteButton = new QPushButton(this);
    m_deleteButton->setFlat(true);
    if (IconManagerInterface *icons = application ? application->icons() : nullptr)
        m_deleteButton->setIcon(icons->icon(QStringLiteral("button_delete"), IconManagerInterface::Plain));
    m_deleteButton->setIconSize(QSize(20, 20));
    m_deleteButton->raise();
    connect(m_deleteButton, &QPushButton::clicked, this, &QGridLayoutViewProxy::onClose);
}

void QGridLayoutViewProxy::onClose()
{
    emit closed(m_area);
}

void QGridLayoutViewProxy::setWidget(QWidget *view)
{
    m_view = view;
    if (!view)
        return;
    // Must precede stackUnder, which works only between siblings. As a child, the view is also
    // deleted with the proxy.
    view->setParent(this);
    view->setGeometry(rect());
    if (m_deleteButton)
        view->stackUnder(m_deleteButton);
}

void QGridLayoutViewProxy::setAreaRect(const QRect &rect)
{
    setGeometry(rect);
    // For a tile 320 pixels wide the button spans x 296 to 319.
    if (m_deleteButton)
        m_deleteButton->setGeometry(QRect(QPoint(rect.width() - 24, 0), QSize(24, 24)));
}

void QGridLayoutViewProxy::showDeleteButton()
{
    if (m_deleteButton)
        m_deleteButton->show();
}

void QGridLayoutViewProxy::hideDeleteButton()
{
    if (m_deleteButton)
        m_deleteButton->hide();
}

void QGridLayoutViewProxy::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

void QGridLayoutViewProxy::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(rect());
    if (m_deleteButton)
        m_deleteButton->setGeometry(QRect(QPoint(width() - 24, 0), QSize(24, 24)));
}
