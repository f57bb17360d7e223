#include "client/archive/qarchmapfullwidget.h"

#include "client/archive/qarchmapbarwidget.h"
#include "client/archive/qarchmapscalewidget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QScrollArea>

QArchMapFullWidget::QArchMapFullWidget(QWidget *parent)
    : QWidget(parent), m_area(new QScrollArea(this))
{ }

void QArchMapFullWidget::init(KivInterface *app, IfDeviceManager *deviceManager,
                              IfObjectManager *objectManager, ArchiveInterface *archive,
                              int playerNumber)
{
    if (m_barWidget)
        return; // wired once
    m_app = app;
    m_barWidget = new QArchMapBarWidget(app);
    m_scaleWidget = new QArchMapScaleWidget(this);
    m_area->setWidget(m_barWidget);
    m_area->setWidgetResizable(true);
    m_area->setFrameStyle(0);
    m_area->setLineWidth(0);
    m_barWidget->show();
    // The bars move and change width with the scroll bar and the viewport.
    m_barWidget->installEventFilter(this);
    m_area->viewport()->installEventFilter(this);
    connect(m_barWidget, &QArchMapBarWidget::showMessage, this, &QArchMapFullWidget::onShowMessage);
    connect(m_barWidget, &QArchMapBarWidget::ensureVisibleSelectedBarAt, this,
            &QArchMapFullWidget::onEnsureVisibleSelectedBarAt);
    m_barWidget->setDeviceManager(deviceManager);
    m_barWidget->setArchive(archive);
    m_scaleWidget->setArchive(archive);
    m_barWidget->setObjectManager(objectManager);
    m_barWidget->setPlayerNumber(playerNumber);
    m_scaleWidget->setPlayerNumber(playerNumber);
    m_barWidget->rebuildBars();
    // Before the first resize of the frame.
    resizeEvent(nullptr);
}

void QArchMapFullWidget::setOrientation(int orientation)
{
    if (m_barWidget)
        m_barWidget->setOrientation(orientation);
    updateScaleAxis();
}

void QArchMapFullWidget::onShowMessage(const QString &text)
{
    emit showMessage(text);
}

void QArchMapFullWidget::onEnsureVisibleSelectedBarAt(const QPoint &point)
{
    m_area->ensureVisible(point.x(), point.y(), 5, 5);
}

void QArchMapFullWidget::resizeEvent(QResizeEvent *)
{
    const QRect r = rect();
    m_area->setGeometry(r.left(), r.top(), r.width(), r.height() - ScaleHeight);
    if (m_scaleWidget)
        m_scaleWidget->setGeometry(r.left(), m_area->geometry().bottom() + 1, r.width(),
                                   ScaleHeight);
    updateScaleAxis();
}

bool QArchMapFullWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        updateScaleAxis();
    return QWidget::eventFilter(watched, event);
}

void QArchMapFullWidget::updateScaleAxis()
{
    if (!m_scaleWidget || !m_barWidget)
        return;
    // Turned bars run their time downwards: the scale keeps its own width.
    if (m_barWidget->orientation() != 1) {
        m_scaleWidget->setAxis(0, 0);
        return;
    }
    // Unturned, the map rectangle is the bar widget's own; read from the
    // widget, as a filter sees its resize before the widget does.
    const QPoint left = m_scaleWidget->mapFrom(this, m_barWidget->mapTo(this, QPoint(0, 0)));
    m_scaleWidget->setAxis(left.x(), m_barWidget->width());
}
