#pragma once

#include <QtCore/QString>

// The name of one item of a device description: "item..device". A plain
// value; not thread-safe itself.
class QDeviceItemKey
{
public:
    QDeviceItemKey() = default;
    // A default key, then fromString; the strings read are kept either way.
    explicit QDeviceItemKey(const QString &text);

    // Both strings not empty.
    bool isValid() const;
    // Empty when the item is empty; an empty device leaves a trailing separator.
    QString toString() const;
    // Exactly two parts; any other text leaves both strings empty.
    bool fromString(const QString &text);

    friend bool operator==(const QDeviceItemKey &, const QDeviceItemKey &) = default;

    QString item;
    QString device;
};
