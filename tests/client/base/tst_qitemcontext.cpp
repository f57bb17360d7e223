/*
 * Checks how a context lays values set later over the data it was built from, and how the archive
 * mode and player number it ends up with rewrite a stream key. Generated object ids and the
 * fallback for untranslated text are checked beside it.
 */
#include "client/base/qitemcontext.h"
#include "client/base/qobjectid.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

namespace {

TEST(ItemContextTest, OverridesWinAndRemovedKeysShowTheBase)
{
    QItemContext context(QContextData{{QStringLiteral("archmode"), 1}, {QStringLiteral("archnum"), 2},
                                      {QStringLiteral("window"), QStringLiteral("window1")}});
    // Zero is a real override, not an absent value: it hides the base's 1. The flattened data then
    // holds archmode 0 from the override and archnum 2 from the base.
    context.setArchMode(0);
    EXPECT_EQ(context.archMode(), 0);
    const QContextData flat = context.flatten();
    EXPECT_EQ(flat.value(QStringLiteral("archmode")).toInt(), 0);
    EXPECT_EQ(flat.value(QStringLiteral("archnum")).toInt(), 2);
    // Minus one takes the override away, so the base's 1 shows again. An empty window name
    // likewise leaves the base value in view.
    context.setArchMode(-1);
    EXPECT_EQ(context.archMode(), 1);
    context.setWindow(QString());
    EXPECT_EQ(context.window(), QStringLiteral("window1"));
    // With no data the number reads -1, which keeps "not set" apart from player 0.
    EXPECT_EQ(QItemContext().archNumber(), -1);
    EXPECT_TRUE(QItemContext().window().isEmpty());
}

TEST(ItemContextTest, StreamObjectFollowsTheArchiveMode)
{
    const QString key = QStringLiteral("video..arch..3..tarn.001..0");
    struct Case
    {
        QContextData context;
        QString expected;
    };
    // The key names archive player 3. An empty context leaves it alone, mode 0 turns it into the
    // live key with player 0, and mode 1 with number 2 puts 2 in place of 3.
    const Case cases[] = {
        {{}, key},
        {{{QStringLiteral("archmode"), 0}}, QStringLiteral("video..live..0..tarn.001..0")},
        {{{QStringLiteral("archmode"), 1}, {QStringLiteral("archnum"), 2}},
         QStringLiteral("video..arch..2..tarn.001..0")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QItemContext(c.context).streamObjectId(key), c.expected);
    // Archive mode without a player number keeps the key's player (a live
    // key has 0), never a negative one.
    const QItemContext archive(QContextData{{QStringLiteral("archmode"), 1}});
    EXPECT_EQ(archive.streamObjectId(key), key);
    EXPECT_EQ(archive.streamObjectId(QStringLiteral("video..live..0..tarn.001..4")),
              QStringLiteral("video..arch..0..tarn.001..4"));
    // An id that is no stream key passes through unchanged, even when the mode asks for live.
    const QItemContext live(QContextData{{QStringLiteral("archmode"), 0}});
    EXPECT_EQ(live.streamObjectId(QStringLiteral("layout.grid2x2c4")), QStringLiteral("layout.grid2x2c4"));
}

TEST(ObjectIdTest, NewIdsAreUniqueHexadecimalAfterThePrefix)
{
    const QString a = createObjectId(QString());
    const QString b = createObjectId(QString());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^_[0-9a-f]{32}$")).match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
    EXPECT_TRUE(createObjectId(QStringLiteral("group.")).startsWith(QLatin1String("group.")));
    // Without a translation the very text comes back, beyond Latin-1 too.
    EXPECT_EQ(translateIfAvailable(QStringLiteral("Kamera łódź")), QStringLiteral("Kamera łódź"));
}

} // namespace
