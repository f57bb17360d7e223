#pragma once

#include <QtCore/QString>

// The name of one device object in the object manager: type, live or archive
// player, device and index, written "type..live|arch..player..device..index".
// The separator is two dots so that a device name may hold single dots
// ("tarn.001"). A plain value; not thread-safe itself.
class QObjectKey
{
public:
    static constexpr QStringView Separator = u"..";
    static constexpr QStringView LiveText = u"live";
    static constexpr QStringView ArchiveText = u"arch";

    QObjectKey() = default;
    // A default key, then fromString; the fields read are kept even when the
    // text is not a valid key.
    explicit QObjectKey(const QString &text);

    // Type and device not empty, player and index not negative.
    bool isValid() const;
    QString toString() const;
    // Resets every field, then reads the five parts. With any other number of
    // parts the key stays the default key. Answers isValid().
    bool fromString(const QString &text);

    friend bool operator==(const QObjectKey &, const QObjectKey &) = default;

    QString type;
    int index = 0;
    bool archive = false;
    int player = 0;
    QString device;
};
