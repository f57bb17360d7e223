/*
 * Builds one closed path in the constructor and uses it both as the window mask and as the shape
 * painted on each repaint, so the visible window and the drawn balloon agree.
 */
#include "client/views/qballoontooltip.h"

#include <QtGui/QBitmap>
#include <QtGui/QPainter>

QBalloonToolTip::QBalloonToolTip(QWidget *parent) : QWidget(parent, Qt::Popup)
{
    resize(BalloonWidth, BalloonHeight);

    m_outline.moveTo(250, 0);
    m_outline.lineTo(250, 30);
    m_outline.lineTo(250, 110);
    m_outline.lineTo(0, 110);
    m_outline.lineTo(0, 30);
    m_outline.lineTo(230, 30);
    m_outline.lineTo(250, 0);

    QBitmap mask(BalloonWidth, BalloonHeight);
    mask.clear();
    {
        // The inner scope ends the painter before setMask uses the bitmap. Pixels painted with
        // color1 stay visible, the cleared ones are cut away.
        QPainter painter(&mask);
        painter.setPen(QPen(Qt::color1, 1));
        painter.setBrush(Qt::color1);
        painter.drawPath(m_outline);
    }
    setMask(mask);

    m_text.setTextFormat(Qt::RichText);
    m_text.setTextWidth(m_textRect.width());
}

void QBalloonToolTip::setText(const QString &text)
{
    m_text.setText(text);
    update();
}

void QBalloonToolTip::showAt(const QPoint &point)
{
    // The window is 250 wide, so the point (800, 600) moves it to (550, 600).
    move(point.x() - width(), point.y());
    show();
}

void QBalloonToolTip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(Qt::white);
    painter.drawPath(m_outline);
    painter.drawStaticText(m_textRect.topLeft(), m_text);
}
