/*
 * Decodes bytes through a 256-entry table built at compile time, one UTF-16 unit per byte. Since
 * the table is constant, decoding needs neither a lock nor the converter state.
 */
#include "core/app/qmazoviatextcodec.h"

#include <array>

namespace {

// Bytes whose Mazovia character differs from Latin-1.
constexpr std::array<std::pair<unsigned char, char16_t>, 18> PolishLetters{{
    {0x86, u'\u0105'}, {0x8D, u'\u0107'}, {0x8F, u'\u0104'}, {0x90, u'\u0118'},
    {0x91, u'\u0119'}, {0x92, u'\u0142'}, {0x95, u'\u0106'}, {0x98, u'\u015A'},
    {0x9C, u'\u0141'}, {0x9E, u'\u015B'}, {0xA0, u'\u0179'}, {0xA1, u'\u017B'},
    {0xA2, u'\u00F3'}, {0xA3, u'\u00D3'}, {0xA4, u'\u0144'}, {0xA5, u'\u0143'},
    {0xA6, u'\u017A'}, {0xA7, u'\u017C'},
}};

// Starts as the identity mapping, then overwrites the listed positions: 0x41 stays U+0041, while
// 0x86 becomes U+0105.
constexpr std::array<char16_t, 256> makeTable()
{
    std::array<char16_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = char16_t(i);
    for (const auto &[byte, ch] : PolishLetters)
        table[byte] = ch;
    return table;
}

constexpr std::array<char16_t, 256> DecodeTable = makeTable();

} // namespace

QByteArray QMazoviaTextCodec::name() const
{
    return QByteArrayLiteral("Mazovia");
}

QList<QByteArray> QMazoviaTextCodec::aliases() const
{
    return {};
}

int QMazoviaTextCodec::mibEnum() const
{
    return 0;
}

QChar QMazoviaTextCodec::decodeByte(unsigned char byte)
{
    return QChar(DecodeTable[byte]);
}

QString QMazoviaTextCodec::convertToUnicode(const char *in, int length, ConverterState *) const
{
    if (!in || length <= 0)
        return {};
    // The text can start uninitialized because the loop below writes each of its length units.
    QString text(length, Qt::Uninitialized);
    QChar *out = text.data();
    // The cast matters where char is signed: byte 0x86 would otherwise be -122 and index before
    // the table.
    for (int i = 0; i < length; ++i)
        out[i] = QChar(DecodeTable[static_cast<unsigned char>(in[i])]);
    return text;
}

QByteArray QMazoviaTextCodec::convertFromUnicode(const QChar *, int, ConverterState *) const
{
    return {};
}
