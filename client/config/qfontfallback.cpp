/*
 * Builds a sized font from the application's font, changing its family only where the system has
 * the requested one.
 */
#include "client/config/qfontfallback.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>

QFont fontOrDefault(const QString &family, qreal pointSize)
{
    QFont font = QGuiApplication::font();
    if (QFontDatabase::hasFamily(family))
        font.setFamily(family);
    font.setPointSizeF(pointSize);
    return font;
}
