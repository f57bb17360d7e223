/*
 * Converts GUID values between fields, 16-byte wire form and text; the byte order is fixed here,
 * so results don't depend on the host's endianness.
 */
#include "core/app/guid.h"

#include <QtCore/QtEndian>

std::optional<GUID> GUID::fromString(const QString &text)
{
    // Named local because the view passed to parse points into its buffer.
    const QByteArray latin = text.toLatin1();
    return parse(std::string_view(latin.constData(), size_t(latin.size())));
}

GUID GUID::fromBytes(const char *bytes)
{
    GUID g;
    // For example, bytes 7E 64 93 54 give Data1 0x5493647E.
    g.Data1 = qFromLittleEndian<quint32>(bytes);
    g.Data2 = qFromLittleEndian<quint16>(bytes + 4);
    g.Data3 = qFromLittleEndian<quint16>(bytes + 6);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = std::uint8_t(bytes[8 + i]);
    return g;
}

// Inverse of fromBytes; `out` must have room for Size bytes.
void GUID::writeBytes(char *out) const
{
    qToLittleEndian<quint32>(Data1, out);
    qToLittleEndian<quint16>(Data2, out + 4);
    qToLittleEndian<quint16>(Data3, out + 6);
    for (int i = 0; i < 8; ++i)
        out[8 + i] = char(Data4[i]);
}

QByteArray GUID::toBytes() const
{
    // Needs no initialisation, since writeBytes fills all 16 bytes.
    QByteArray out(Size, Qt::Uninitialized);
    writeBytes(out.data());
    return out;
}

QString GUID::toString() const
{
    // Zero padding keeps the widths fixed (0x0A gives "0A"), so parse accepts the result.
    return QStringLiteral("{%1-%2-%3-%4%5-%6%7%8%9%10%11}")
        .arg(Data1, 8, 16, QLatin1Char('0'))
        .arg(Data2, 4, 16, QLatin1Char('0'))
        .arg(Data3, 4, 16, QLatin1Char('0'))
        .arg(Data4[0], 2, 16, QLatin1Char('0'))
        .arg(Data4[1], 2, 16, QLatin1Char('0'))
        .arg(Data4[2], 2, 16, QLatin1Char('0'))
        .arg(Data4[3], 2, 16, QLatin1Char('0'))
        .arg(Data4[4], 2, 16, QLatin1Char('0'))
        .arg(Data4[5], 2, 16, QLatin1Char('0'))
        .arg(Data4[6], 2, 16, QLatin1Char('0'))
        .arg(Data4[7], 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Hashes the same fields that operator== compares, so equal identifiers hash alike for one seed.
size_t qHash(const GUID &guid, size_t seed) noexcept
{
    char bytes[GUID::Size];
    guid.writeBytes(bytes);
    return qHashBits(bytes, sizeof bytes, seed);
}
