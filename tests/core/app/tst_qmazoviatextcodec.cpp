/*
 * Tests a decode-only text codec that turns each byte into one character. Eighteen byte values
 * give Polish letters, and the others give the character with the same number.
 */
#include "core/app/qmazoviatextcodec.h"

#include <gtest/gtest.h>

namespace {

// Passes the length explicitly, so a zero byte does not end the text.
QString decode(const QTextCodec &codec, const QByteArray &bytes)
{
    return codec.toUnicode(bytes.constData(), int(bytes.size()));
}

TEST(QMazoviaTextCodec, DecodesPolishLettersAndLatin1)
{
    QMazoviaTextCodec codec;
    EXPECT_EQ(decode(codec, QByteArray("\x86\x41\xA7", 3)),
              QString::fromUtf16(u"\u0105\u0041\u017C"));
    // Bytes outside the Polish letters are Latin-1, not code page 437.
    EXPECT_EQ(decode(codec, QByteArray("\x80", 1)), QString(QChar(0x80)));
    EXPECT_EQ(decode(codec, QByteArray("\xE1", 1)), QString(QChar(0xE1)));
    // Embedded zero bytes are characters too: one character per byte.
    EXPECT_EQ(decode(codec, QByteArray("a\0b", 3)).size(), 3);
    // A null pointer gives an empty text even though the length claims five bytes.
    EXPECT_TRUE(codec.toUnicode(nullptr, 5).isEmpty());
}

TEST(QMazoviaTextCodec, TableCoversAllBytes)
{
    const QString polish = QString::fromUtf16(u"\u0105\u0107\u0104\u0118\u0119\u0142\u0106\u015A"
                                              u"\u0141\u015B\u0179\u017B\u00F3\u00D3\u0144\u0143"
                                              u"\u017A\u017C");
    // Pairs with polish by index: byte positions[i] must give polish[i], so both need the same
    // order and length.
    const unsigned char positions[] = {0x86, 0x8D, 0x8F, 0x90, 0x91, 0x92, 0x95, 0x98, 0x9C,
                                       0x9E, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    QMazoviaTextCodec codec;
    const QString text = decode(codec, all);
    ASSERT_EQ(text.size(), 256);
    int changed = 0;
    for (int b = 0; b < 256; ++b) {
        if (text[b] != QChar(b))
            ++changed;
    }
    // The count shows that no other byte is remapped, and the loop below checks that these 18 give
    // the right letters.
    EXPECT_EQ(changed, 18);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(text[positions[i]], polish[i]) << "byte " << int(positions[i]);
}

TEST(QMazoviaTextCodec, CannotEncodeAndHasFixedIdentity)
{
    QMazoviaTextCodec codec;
    // Even the plain letters "abc" are not encoded.
    EXPECT_TRUE(codec.fromUnicode(QStringLiteral("abc\u0105")).isEmpty());
    EXPECT_EQ(codec.name(), QByteArray("Mazovia"));
    EXPECT_TRUE(codec.aliases().isEmpty());
    EXPECT_EQ(codec.mibEnum(), 0);
}

} // namespace
