/*
 * Converts object keys to and from their five-part text, where toString() writes the form that
 * fromString() splits.
 */
#include "core/objects/qobjectkey.h"

#include <QtCore/QStringList>

namespace {
// A part that is not a decimal integer reads as 0.
int readNumber(const QString &part)
{
    bool ok = false;
    const int value = part.toInt(&ok, 10);
    return ok ? value : 0;
}
} // namespace

QObjectKey::QObjectKey(const QString &text)
{
    fromString(text);
}

bool QObjectKey::isValid() const
{
    return !type.isEmpty() && !device.isEmpty() && player >= 0 && index >= 0;
}

QString QObjectKey::toString() const
{
    // The multi-argument arg() substitutes in one pass, so a "%1" inside a type or device name
    // stays as it is.
    return QStringLiteral("%1..%2..%3..%4..%5")
        .arg(type, archive ? ArchiveText.toString() : LiveText.toString(),
             QString::number(player), device, QString::number(index));
}

bool QObjectKey::fromString(const QString &text)
{
    *this = QObjectKey();
    const QStringList parts = text.split(Separator.toString(), Qt::KeepEmptyParts);
    // "video..live..0..tarn.001..3" gives five parts and index 3; a device name holding two
    // adjacent dots gives six and is refused.
    if (parts.size() != 5)
        return false;
    type = parts.at(0);
    // Any text other than "arch" reads as live, so a misspelt part does not make the key invalid.
    archive = parts.at(1) == ArchiveText;
    player = readNumber(parts.at(2));
    device = parts.at(3);
    index = readNumber(parts.at(4));
    return isValid();
}
