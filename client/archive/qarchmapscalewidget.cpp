/*
 * Draws the time scale of one archive player and keeps it in step with that player's map range.
 * Two animations hold the shown begin and end; each step of either asks for a repaint, and
 * paintEvent reads both. setPlayerNumber moves the signal connection to another player and jumps
 * to its range, while onMapRangeChanged slides there.
 */
#include "client/archive/qarchmapscalewidget.h"

#include "client/base/archiveinterface.h"

#include <QtGui/QPainter>

QArchMapScaleWidget::QArchMapScaleWidget(QWidget *parent) : QWidget(parent)
{
    connect(&m_beginAnimation, &QVariantAnimation::valueChanged, this,
            qOverload<>(&QWidget::update));
    connect(&m_endAnimation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void QArchMapScaleWidget::setPlayerNumber(int n)
{
    // The archive has to be set first: without one the number stays -1, so a later call with the
    // same number still binds.
    if (n == m_playerNumber)
        return;
    if (m_player)
        disconnect(m_player, SIGNAL(mapRangeChanged(qint64, qint64)), this,
                   SLOT(onMapRangeChanged(qint64, qint64)));
    m_player = nullptr;
    m_playerNumber = -1;
    ArchivePlayerInterface *player = nullptr;
    if (m_archive && n >= 0 && n < m_archive->playerCount()) {
        m_player = m_archive->playerObject(n);
        player = m_archive->player(n);
        m_playerNumber = n;
        connect(m_player, SIGNAL(mapRangeChanged(qint64, qint64)), this,
                SLOT(onMapRangeChanged(qint64, qint64)));
    }
    // Another player's range is shown at once, without a slide; with no player both ends go to 0.
    m_beginAnimation.jumpTo(player ? player->mapBegin() : 0);
    m_endAnimation.jumpTo(player ? player->mapEnd() : 0);
    update();
}

void QArchMapScaleWidget::setAxis(int left, int width)
{
    m_scale.setAxis(left, width);
    update();
}

void QArchMapScaleWidget::setAnimationDuration(int ms)
{
    m_beginAnimation.setDuration(ms);
    m_endAnimation.setDuration(ms);
}

void QArchMapScaleWidget::onMapRangeChanged(qint64 from, qint64 to)
{
    m_beginAnimation.slideTo(from);
    m_endAnimation.slideTo(to);
}

void QArchMapScaleWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::lightGray);
    painter.fillRect(rect(), Qt::black);
    m_scale.paint(&painter, shownBegin(), shownEnd());
}

void QArchMapScaleWidget::resizeEvent(QResizeEvent *)
{
    m_scale.setRect(rect());
}
