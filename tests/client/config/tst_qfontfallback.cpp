/*
 * Checks that asking for a font family that is not installed yields the application's default
 * family, while the requested point size is kept.
 */
#include "client/config/qfontfallback.h"

#include <gtest/gtest.h>

#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>

namespace {

TEST(FontFallback, MissingFamilyGivesTheDefaultUiFontAtTheAskedSize)
{
    const QString missing = QStringLiteral("No Such Font Family 4711");
    ASSERT_FALSE(QFontDatabase::hasFamily(missing));
    const QFont font = fontOrDefault(missing, 48);
    EXPECT_EQ(font.family(), QGuiApplication::font().family());
    EXPECT_EQ(font.pointSizeF(), 48.0);

    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    // 8.25 has an exact binary form, so comparing it for equality holds.
    EXPECT_EQ(fontOrDefault(families.first(), 8.25).family(), families.first());
    EXPECT_EQ(fontOrDefault(families.first(), 8.25).pointSizeF(), 8.25);
}

} // namespace
