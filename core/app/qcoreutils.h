#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// Composite relay host names and the fixed UTF-16 name fields of the
// recorders' binary records. Stateless; safe from any thread.
//
// A composite name "@host@name@number" makes a connection go to `host` (a
// relay) and log in to the remote object `name`/`number` behind it. Any other
// text is a plain host name, and the accessors return it unchanged, so
// callers may use them unconditionally.
class QCoreUtils
{
public:
    static constexpr QChar CompositeSeparator = u'@';

    // A name field: 128 UTF-16LE units, at most 127 of text, zero-terminated.
    static constexpr int NameFieldUnits = 128;
    static constexpr int NameFieldSize = NameFieldUnits * 2;

    // The relay login record and the offsets of its fields.
    static constexpr int NameRecordSize = 792;
    static constexpr int NameRecordNameOffset = 0;
    static constexpr int NameRecordNumberOffset = 256;
    static constexpr int NameRecordUserOffset = 262;
    static constexpr int NameRecordPasswordOffset = 518;

    QCoreUtils() = delete;

    static bool isCompositeName(const QString &text);
    static QString compositeHost(const QString &text);
    static QString compositeName(const QString &text);
    // 0 when the number field is not a base-10 unsigned 32-bit number.
    static quint32 compositeNumber(const QString &text);

    // Zeroes the NameRecordSize bytes of `record` and writes compositeName at
    // the name offset and compositeNumber (32-bit little-endian) at the
    // number offset. False only for a null record.
    static bool fillNameRecord(const QString &text, char *record);

    // Zeroes the NameFieldSize bytes of `field` and copies the first
    // min(length, 127) UTF-16 units of the text into it. A null field is ignored.
    static void toUtf16Field(const QString &text, char *field);
    // Zeroes unit 127 of the field (it writes into the field), then reads
    // the units up to the first zero unit.
    static QString fromUtf16Field(char *field);
};
