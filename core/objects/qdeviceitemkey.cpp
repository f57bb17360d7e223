/*
 * Splits and joins the two-part text of a device item with the separator that object keys use, so
 * toString gives back exactly any text that fromString accepted.
 */
#include "core/objects/qdeviceitemkey.h"

#include "core/objects/qobjectkey.h"

#include <QtCore/QStringList>

QDeviceItemKey::QDeviceItemKey(const QString &text)
{
    fromString(text);
}

bool QDeviceItemKey::isValid() const
{
    return !item.isEmpty() && !device.isEmpty();
}

QString QDeviceItemKey::toString() const
{
    if (item.isEmpty())
        return QString();
    return item + QObjectKey::Separator.toString() + device;
}

bool QDeviceItemKey::fromString(const QString &text)
{
    item.clear();
    device.clear();
    const QStringList parts = text.split(QObjectKey::Separator.toString(), Qt::KeepEmptyParts);
    // "a.." gives two parts, the second empty: item "a" is kept although the answer is false.
    if (parts.size() != 2)
        return false;
    item = parts.at(0);
    device = parts.at(1);
    return isValid();
}
