/*
 * Checks the cell geometry of a layout grid as it is read from XML, edited through setRect(),
 * saved to settings and copied. The geometry is seen through gridSize() and rects(), a list with
 * one slot per cell, row by row: a slot holds an area's rectangle if the area starts at that cell,
 * otherwise a null one. The fixture gives its tests a fresh 2 x 2 grid of single cells, the other
 * tests build their own. Preview images are compared too, as they have to follow the geometry.
 */
#include "client/layouts/qgriddata.h"

#include "layoutsfakes.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

namespace {

// EXPECT is used because the ASSERT macros return without a value and so only fit void functions.
// After a parse failure the test therefore goes on with whatever documentElement() gives.
QDomElement layoutElement(QDomDocument &document, const QString &xml)
{
    EXPECT_TRUE(bool(document.setContent(xml)));
    return document.documentElement();
}

// The slot of a cell is y * 2 + x, so the cell at column 0, row 1 sits in slot 2.
QList<QRect> cells2x2()
{
    return {QRect(0, 0, 1, 1), QRect(1, 0, 1, 1), QRect(0, 1, 1, 1), QRect(1, 1, 1, 1)};
}

TEST(GridData, DefaultIsOneCellWithPreview)
{
    QGridData grid;
    EXPECT_EQ(grid.gridSize(), QSize(1, 1));
    EXPECT_EQ(grid.rects(), QList<QRect>{QRect(0, 0, 1, 1)});
    const QImage preview = grid.preview();
    EXPECT_EQ(preview.size(), QSize(32, 32));
    // One outline: drawn at the border, transparent inside.
    EXPECT_GT(qAlpha(preview.pixel(0, 16)), 0);
    EXPECT_EQ(qAlpha(preview.pixel(16, 16)), 0);
}

TEST(GridData, ReadsLayoutElements)
{
    struct Case
    {
        const char *xml;
        QSize size;
        QList<QRect> rects;
    };
    // Sixteen slots, each starting as a null rectangle. Only slot 0 is filled, so the expectation
    // also covers the 15 slots where no area starts.
    QList<QRect> fourByFour(16);
    fourByFour[0] = QRect(0, 0, 2, 2);
    const Case cases[] = {
        {R"(<layout w="2" h="2"><rect x="0" y="0" w="1" h="1"/><rect x="1" y="0" w="1" h="1"/>
            <rect x="0" y="1" w="1" h="1"/><rect x="1" y="1" w="1" h="1"/></layout>)",
         QSize(2, 2), cells2x2()},
        // Cells that no rect covers belong to no area.
        {R"(<layout w="4" h="4"><rect x="0" y="0" w="2" h="2"/></layout>)", QSize(4, 4),
         fourByFour},
        // Zero-width rects and rects reaching past the grid are skipped.
        {R"(<layout w="2" h="1"><rect x="0" y="0" w="0" h="1"/><rect x="1" y="0" w="2" h="1"/>
            <rect x="-1" y="0" w="1" h="1"/></layout>)",
         QSize(2, 1), {QRect(), QRect()}},
        // No columns: ends as a 1 x 1 grid with one area.
        {R"(<layout w="0" h="3"><rect x="0" y="0" w="1" h="1"/></layout>)", QSize(1, 1),
         {QRect(0, 0, 1, 1)}},
        {R"(<layout w="x" h="-2"/>)", QSize(1, 1), {QRect(0, 0, 1, 1)}},
        {R"(<other w="2" h="2"/>)", QSize(1, 1), {QRect(0, 0, 1, 1)}},
        // A later rect at the same cell replaces the earlier one.
        {R"(<layout w="2" h="1"><rect x="0" y="0" w="1" h="1"/><rect x="0" y="0" w="2" h="1"/></layout>)",
         QSize(2, 1), {QRect(0, 0, 2, 1), QRect()}},
        // A grid far beyond any screen is not allocated.
        {R"(<layout w="2000000000" h="2000000000"><rect x="0" y="0" w="1" h="1"/></layout>)",
         QSize(1, 1), {QRect(0, 0, 1, 1)}},
    };
    // In the 2 x 1 case, x 1 plus width 2 gives 3, past the two columns, so that slot stays null.
    // The XML is streamed into the failure message to tell which case broke.
    for (const Case &c : cases) {
        QDomDocument document;
        QGridData grid(layoutElement(document, QString::fromLatin1(c.xml)));
        EXPECT_EQ(grid.gridSize(), c.size) << c.xml;
        EXPECT_EQ(grid.rects(), c.rects) << c.xml;
        EXPECT_EQ(grid.preview().size(), QSize(32, 32));
    }
}

class GridData2x2 : public ::testing::Test
{
protected:
    // Parsing is done here and not in a constructor because ASSERT_TRUE needs a void function. A
    // fatal failure in SetUp() skips the test body, so no test dereferences an empty grid pointer.
    void SetUp() override
    {
        QDomDocument document;
        ASSERT_TRUE(bool(document.setContent(QStringLiteral(
            R"(<layout w="2" h="2"><rect x="0" y="0" w="1" h="1"/><rect x="1" y="0" w="1" h="1"/>
               <rect x="0" y="1" w="1" h="1"/><rect x="1" y="1" w="1" h="1"/></layout>)"))));
        grid = std::make_unique<QGridData>(document.documentElement());
    }
    std::unique_ptr<QGridData> grid;
};

TEST_F(GridData2x2, SetRectSwallowsAndSplits)
{
    const QImage before = grid->preview();
    // Slot 0 takes over all four cells. The list keeps its length, and slots 1 to 3 turn null
    // instead of being removed.
    EXPECT_TRUE(grid->setRect(0, QRect(0, 0, 2, 2)));
    EXPECT_EQ(grid->rects(), (QList<QRect>{QRect(0, 0, 2, 2), QRect(), QRect(), QRect()}));
    EXPECT_NE(grid->preview(), before);

    // A smaller rectangle gives back the cells it no longer covers.
    EXPECT_TRUE(grid->setRect(0, QRect(0, 0, 1, 1)));
    EXPECT_EQ(grid->rects(), cells2x2());

    // Grown again first, so that the null rectangle below has an area to split.
    EXPECT_TRUE(grid->setRect(0, QRect(0, 0, 2, 2)));
    // The null rectangle splits the area into single cells.
    EXPECT_TRUE(grid->setRect(0, QRect()));
    EXPECT_EQ(grid->rects(), cells2x2());
    EXPECT_EQ(grid->preview(), before);
}

TEST_F(GridData2x2, CheckRectRefusesCutsAndOutsiders)
{
    // Four cells give slots 0 to 3, so 4 is the first index past the end.
    EXPECT_FALSE(grid->checkRect(4, QRect(0, 0, 1, 1)));
    EXPECT_FALSE(grid->checkRect(-1, QRect(0, 0, 1, 1)));
    EXPECT_FALSE(grid->checkRect(0, QRect(0, 0, 3, 1)));
    // Width 0 with height 1 is empty but not null, since QRect::isNull() needs both to be 0. It is
    // refused, while QRect() is accepted as the request to split.
    EXPECT_FALSE(grid->checkRect(0, QRect(0, 0, 0, 1)));
    EXPECT_TRUE(grid->checkRect(0, QRect()));

    // Area (1,0,1,2) in slot 1: (0,0,2,1) would cut it.
    ASSERT_TRUE(grid->setRect(1, QRect(1, 0, 1, 2)));
    EXPECT_EQ(grid->rects(), (QList<QRect>{QRect(0, 0, 1, 1), QRect(1, 0, 1, 2),
                                           QRect(0, 1, 1, 1), QRect()}));
    const QList<QRect> kept = grid->rects();
    // The rectangle covers the upper cell (1,0) of the area in slot 1 but not its lower cell
    // (1,1). An area may be swallowed whole, never in part.
    EXPECT_FALSE(grid->checkRect(0, QRect(0, 0, 2, 1)));
    EXPECT_FALSE(grid->setRect(0, QRect(0, 0, 2, 1)));
    EXPECT_EQ(grid->rects(), kept);
}

TEST_F(GridData2x2, SettingsRoundTripAndMissingKeysKeepGeometry)
{
    // Joining the upper row leaves slot 1 null, so the round trip has to carry a null slot as well
    // as a wide one.
    ASSERT_TRUE(grid->setRect(0, QRect(0, 0, 2, 1)));
    layoutsdata::MemorySettings settings;
    grid->saveSettings(&settings);
    EXPECT_EQ(settings.data.value("gridDataSize").toSize(), QSize(2, 2));
    EXPECT_EQ(settings.data.value("gridData").toList().size(), 4);

    QGridData loaded;
    loaded.loadSettings(&settings);
    EXPECT_EQ(loaded.gridSize(), QSize(2, 2));
    EXPECT_EQ(loaded.rects(), grid->rects());

    layoutsdata::MemorySettings empty;
    grid->loadSettings(&empty);
    // The loaded grid matched this one before the empty settings were read, so it serves as the
    // reference for "unchanged".
    EXPECT_EQ(loaded.rects(), grid->rects());

    // A size without a list, or an empty size, keeps what is there.
    layoutsdata::MemorySettings sizeOnly;
    // A 3 x 3 grid would need nine slots, so the size must not be applied without its list.
    sizeOnly.data.insert("gridDataSize", QSize(3, 3));
    loaded.loadSettings(&sizeOnly);
    EXPECT_EQ(loaded.gridSize(), QSize(2, 2));
}

TEST(GridData, CopyFromTakesGeometry)
{
    QDomDocument document;
    // Only slot 0 is filled: the area covers columns 0 and 1, and no rect covers column 2. The
    // copy must keep that gap.
    QGridData source(layoutElement(
        document, R"(<layout w="3" h="1"><rect x="0" y="0" w="2" h="1"/></layout>)"));
    QGridData copy;
    copy.copyFrom(&source);
    EXPECT_EQ(copy.gridSize(), QSize(3, 1));
    EXPECT_EQ(copy.rects(), source.rects());
    EXPECT_EQ(copy.preview(), source.preview());
    // A null source is accepted and leaves the geometry as it was.
    copy.copyFrom(nullptr);
    EXPECT_EQ(copy.gridSize(), QSize(3, 1));
}

} // namespace
