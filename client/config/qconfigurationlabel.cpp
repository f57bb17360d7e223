/*
 * Replaces the label's own painting with text drawn through a moved and turned painter, so
 * alignment, margin and indent do not shift it.
 */
#include "client/config/qconfigurationlabel.h"

#include <QtGui/QPainter>

QConfigurationLabel::QConfigurationLabel(QWidget *parent) : QLabel(parent) {}

void QConfigurationLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.translate(width() - 15, height() - 15);
    painter.rotate(270);
    painter.setFont(font());
    painter.drawText(QPoint(0, 0), text());
}
