/*
 * Packs names into fixed little-endian record fields and reads them back. The composite accessors
 * share one test, isCompositeName, and fillNameRecord combines them with toUtf16Field.
 */
#include "core/app/qcoreutils.h"

#include <QtCore/QtEndian>

#include <cstring>

bool QCoreUtils::isCompositeName(const QString &text)
{
    // The leading separator makes section 0 empty, so "@relay@cam@5" gives relay, cam and 5 as
    // sections 1 to 3. With two or four separators the text counts as plain.
    return text.startsWith(CompositeSeparator) && text.count(CompositeSeparator) == 3;
}

QString QCoreUtils::compositeHost(const QString &text)
{
    return isCompositeName(text) ? text.section(CompositeSeparator, 1, 1) : text;
}

QString QCoreUtils::compositeName(const QString &text)
{
    return isCompositeName(text) ? text.section(CompositeSeparator, 2, 2) : text;
}

quint32 QCoreUtils::compositeNumber(const QString &text)
{
    if (!isCompositeName(text))
        return 0;
    bool ok = false;
    const uint number = text.section(CompositeSeparator, 3, 3).toUInt(&ok, 10);
    return ok ? number : 0;
}

bool QCoreUtils::fillNameRecord(const QString &text, char *record)
{
    if (!record)
        return false;
    std::memset(record, 0, NameRecordSize);
    // The name field covers bytes 0 to 255 and the number starts at 256, so neither write touches
    // the other; the bytes after the number stay zero.
    toUtf16Field(compositeName(text), record + NameRecordNameOffset);
    qToLittleEndian<quint32>(compositeNumber(text), record + NameRecordNumberOffset);
    return true;
}

void QCoreUtils::toUtf16Field(const QString &text, char *field)
{
    if (!field)
        return;
    std::memset(field, 0, NameFieldSize);
    // Holding back one unit keeps the terminator: a 200-unit text fills bytes 0 to 253, and 254
    // and 255 stay zero.
    const qsizetype units = qMin<qsizetype>(text.size(), NameFieldUnits - 1);
    for (qsizetype i = 0; i < units; ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), field + 2 * i);
}

QString QCoreUtils::fromUtf16Field(char *field)
{
    if (!field)
        return QString();
    qToLittleEndian<quint16>(0, field + 2 * (NameFieldUnits - 1));
    QString text;
    for (int i = 0; i < NameFieldUnits; ++i) {
        const quint16 unit = qFromLittleEndian<quint16>(field + 2 * i);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}
