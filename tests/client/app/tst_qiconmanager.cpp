#include "client/app/qiconmanager.h"
#include "client/app/qicontheme.h"
#include "client/app/qsettingsmanager.h"
#include "client/app/qstylesheetmanager.h"
#include "client/archive/qarchiveaction.h"

#include "tests/client/app/fakekiv.h"
#include "tests/client/iconcheck.h"
#include "tests/support/kivtest.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QSet>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

QImage iconArgb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The built-in picture as the manager keeps it: a pixmap of 32-bit ARGB.
QImage builtInIcon(const QString &name)
{
    const QImage file(QStringLiteral(":/icons/") + name + QStringLiteral(".png"));
    return iconArgb(QPixmap::fromImage(iconArgb(file)).toImage());
}

QImage imageOf(const QIcon &icon)
{
    return icon.isNull() ? QImage() : iconArgb(icon.pixmap(QSize(32, 32)).toImage());
}

// A point where `image` is opaque.
QPoint opaquePoint(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                return {x, y};
    return {};
}

// The expected state image: the plain picture drawn over a filled square.
QImage overBackground(const QImage &plain, QColor background)
{
    // Pixmaps keep premultiplied pixels: compose the same way.
    QImage expected(plain.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(background);
    QPainter painter(&expected);
    painter.drawImage(0, 0, plain);
    painter.end();
    return iconArgb(expected);
}

class IconManagerTest : public kivtest::TempDir
{
protected:
    void SetUp() override
    {
        QDir(path()).mkpath("icons");
        // What the application object registers before the manager is used.
        QDir::setSearchPaths("icons", {":/icons", path() + "/icons"});
        // These cases are about the built-in set: no icon theme.
        QIconTheme::setFolder(path() + "/no-theme");
        settings.setSettingsPath(path());
        kiv.setSettings(&settings);
        icons = makeManager();
    }
    void TearDown() override
    {
        QDir::setSearchPaths("icons", {});
        QIconTheme::setFolder(QIconTheme::defaultFolder());
    }

    std::unique_ptr<QIconManager> makeManager()
    {
        auto manager = std::make_unique<QIconManager>(nullptr, path());
        manager->init(&kiv, 50);
        return manager;
    }

    void writeIcon(const QString &name, QColor colour)
    {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(filePath("icons/" + name + ".png")));
    }

    QSettingsManager settings;
    FakeKiv kiv;
    std::unique_ptr<QIconManager> icons;
};

TEST_F(IconManagerTest, StatesUseTheirOwnImageOrAreDerivedFromThePlainOne)
{
    // A dedicated state image wins.
    EXPECT_EQ(imageOf(icons->icon("audio", IconManagerInterface::On)), builtInIcon("on_audio"));
    EXPECT_EQ(imageOf(icons->icon("audio", IconManagerInterface::Off)), builtInIcon("off_audio"));
    EXPECT_EQ(imageOf(icons->icon("audio")), builtInIcon("audio"));

    // No "on_apply" image: nothing is cached under that name before it is derived.
    EXPECT_TRUE(icons->icon("on_apply").isNull());
    const QImage plain = builtInIcon("apply");
    const QImage on = imageOf(icons->icon("apply", IconManagerInterface::On));
    EXPECT_EQ(on, overBackground(plain, QColor(188, 111, 0)));
    EXPECT_EQ(on.pixelColor(0, 0), QColor(188, 111, 0)); // transparent border shows the background
    const QPoint inside = opaquePoint(plain);
    EXPECT_EQ(on.pixelColor(inside), plain.pixelColor(inside));
    // Derived once and cached under the state's name.
    EXPECT_EQ(imageOf(icons->icon("on_apply")), on);

    EXPECT_EQ(imageOf(icons->icon("apply", IconManagerInterface::Off)), plain);
    // On the dark unconfirmed tile, the Dark look's picture, also under
    // Light.
    const QImage unconfirmed = imageOf(icons->icon("apply", IconManagerInterface::Unconfirmed));
    EXPECT_EQ(unconfirmed, overBackground(imageOf(icons->lookIcon("apply", IconManagerInterface::Plain, true)),
                                          QColor(94, 55, 0, 192)));
    EXPECT_EQ(unconfirmed.pixelColor(0, 0).alpha(), 192);

    for (int state = 0; state < 4; ++state)
        EXPECT_TRUE(icons->icon("no_such_icon", state).isNull()) << state;
}

TEST_F(IconManagerTest, DottedNamesFallBackToShorterNames)
{
    QImage added(16, 16, QImage::Format_ARGB32);
    added.fill(Qt::green);
    icons->addIcon("layout.id.5", added);
    EXPECT_EQ(imageOf(icons->icon("layout.id.5")), added);
    EXPECT_EQ(imageOf(icons->icon("layout.id.6")), builtInIcon("layout"));
    EXPECT_EQ(imageOf(icons->icon("preset_recall.3")), builtInIcon("preset_recall"));
    EXPECT_EQ(imageOf(icons->icon("audio.x", IconManagerInterface::On)), builtInIcon("on_audio"));
    EXPECT_FALSE(icons->iconNames().contains("layout.id.5"));
}

TEST_F(IconManagerTest, ObjectIconChoiceIsSignalledOnceAndSurvivesARestart)
{
    QStringList changed;
    QObject::connect(icons.get(), &QIconManager::iconChanged, [&](const QString &o) { changed << o; });

    icons->resetObjectIcon("object9.1");
    EXPECT_TRUE(changed.isEmpty());

    icons->setObjectIcon("object9.1", "door");
    icons->setObjectIcon("object9.1", "door");
    EXPECT_EQ(changed, QStringList{"object9.1"});
    EXPECT_EQ(imageOf(icons->icon("object9.1")), builtInIcon("door"));
    // A picture in one ink is drawn in black on the orange tile.
    EXPECT_EQ(imageOf(icons->icon("object9.1", IconManagerInterface::On)),
              overBackground(QIconTheme::inInk(builtInIcon("door"), Qt::black), QColor(188, 111, 0)));

    icons.reset();
    icons = makeManager();
    QObject::connect(icons.get(), &QIconManager::iconChanged, [&](const QString &o) { changed << o; });
    EXPECT_EQ(imageOf(icons->icon("object9.1")), builtInIcon("door"));

    icons->resetObjectIcon("object9.1");
    EXPECT_EQ(changed, (QStringList{"object9.1", "object9.1"}));
    EXPECT_TRUE(icons->icon("object9.1").isNull()); // its own name has no picture
    icons.reset();
    icons = makeManager();
    EXPECT_TRUE(icons->icon("object9.1").isNull());
}

TEST_F(IconManagerTest, ModuleFolderIconsOverrideBuiltInsAndAreOffered)
{
    writeIcon("apply", Qt::blue);
    writeIcon("custom", Qt::yellow);
    writeIcon("item_custom", Qt::yellow);
    EXPECT_EQ(imageOf(icons->icon("apply")).pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_EQ(imageOf(icons->icon("custom")).pixelColor(0, 0), QColor(Qt::yellow));
    icons->icon("apply", IconManagerInterface::On);
    QImage added(4, 4, QImage::Format_RGB32);
    icons->addIcon("added", added);

    const QStringList names = icons->iconNames();
    for (const char *offered : {"apply", "custom", "added", "door", "zoom_out", "access"})
        EXPECT_TRUE(names.contains(offered)) << offered;
    for (const char *reserved : {"on_apply", "on_audio", "off_audio", "item_add", "item_custom", "kiv",
                                 "kiv_logo", "galvora", "addressbar_hide", "placeholder_bitmap", "apply.png"})
        EXPECT_FALSE(names.contains(reserved)) << reserved;
    QStringList sorted = names;
    sorted.removeDuplicates();
    sorted.sort();
    EXPECT_EQ(names, sorted);
}

// The installed theme (breeze-icon-theme, installed by scripts/setup).
class IconThemeTest : public IconManagerTest
{
protected:
    void SetUp() override
    {
        IconManagerTest::SetUp();
        if (!QIconTheme::setFolder(QIconTheme::defaultFolder()))
            GTEST_SKIP() << "the icon theme is not installed";
        icons = makeManager();
    }

    // Real pictures have many colours; the placeholders have one.
    static int colourCount(const QImage &image)
    {
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        return int(colours.size());
    }

    // Runs `check` with a fresh manager in each look, with the theme and
    // without it.
    void eachLook(const std::function<void(bool dark, bool themed)> &check);
};

TEST_F(IconThemeTest, EveryMappedNameHasAThemePicture)
{
    for (const char *name : {"add", "close", "menu", "config", "live", "browse", "disconnect",
                             "on_pin_up", "off_pin_up", "kiv_logo", "layout", "ptz", "toolbar"}) {
        const QString themed = QIconTheme::themeName(QString::fromLatin1(name));
        if (themed.isEmpty())
            continue; // not mapped: the built-in picture stays
        EXPECT_FALSE(QIconTheme::fileName(themed).isEmpty()) << name << " -> " << qPrintable(themed);
    }
    EXPECT_TRUE(QIconTheme::fileName("no-such-theme-icon").isEmpty());
}

TEST_F(IconThemeTest, ThemePicturesReplaceThePlaceholdersAndStatesDeriveFromThem)
{
    const QImage add = iconArgb(icons->icon("add").pixmap(QSize(32, 32)).toImage());
    ASSERT_FALSE(add.isNull());
    EXPECT_NE(imageOf(icons->icon("add")), builtInIcon("add"));
    EXPECT_GT(colourCount(add), 2);

    // "on_input_data" has no themed picture: derived from the themed
    // "input_data", not the built-in "on_input_data".
    EXPECT_NE(imageOf(icons->icon("input_data", IconManagerInterface::On)), builtInIcon("on_input_data"));
    EXPECT_FALSE(icons->icon("input_data", IconManagerInterface::On).isNull());
    // A state with a themed picture of its own uses it.
    EXPECT_NE(imageOf(icons->icon("pin_up", IconManagerInterface::On)),
              imageOf(icons->icon("pin_up", IconManagerInterface::Off)));

    // A name without a mapping keeps the built-in picture; the module folder
    // still wins over the theme.
    EXPECT_TRUE(QIconTheme::themeName("kiv").isEmpty());
    EXPECT_EQ(imageOf(icons->icon("kiv")), builtInIcon("kiv"));
    writeIcon("apply", Qt::blue);
    icons = makeManager();
    EXPECT_EQ(imageOf(icons->icon("apply")).pixelColor(8, 8), QColor(Qt::blue));
}

TEST_F(IconThemeTest, AnAbsentThemeFallsBackToTheBuiltInPictures)
{
    EXPECT_FALSE(QIconTheme::setFolder(path() + "/nowhere"));
    icons = makeManager();
    EXPECT_EQ(imageOf(icons->icon("add")), builtInIcon("add"));
    EXPECT_EQ(imageOf(icons->icon("audio", IconManagerInterface::On)), builtInIcon("on_audio"));
}

// Every picture the client ships, for machines without the theme: icons and
// branding are drawings, none a flat square.
TEST(BuiltInPictures, AreDrawingsNotPlaceholders)
{
    QIconManager registersTheResources(nullptr, QDir::tempPath() + "/no-such-module");
    int seen = 0;
    for (QDirIterator it(":/icons", {"*.png"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        ++seen;
        EXPECT_EQ(iconcheck::placeholderReason(QImage(file)), QString()) << qPrintable(file);
    }
    EXPECT_GE(seen, 232 + 10);
}

// The header logo is drawn at the height the header gives it, so it is not
// scaled up into a blur.
TEST(BuiltInPictures, HeaderLogoFitsTheHeaderHeight)
{
    QIconManager registersTheResources(nullptr, QDir::tempPath() + "/no-such-module");
    EXPECT_EQ(QImage(":/icons/dealer/logo_header.png").height(), 52);
}

// With the theme and without it, every icon name gives a drawn picture in
// every state.
TEST_F(IconThemeTest, EveryNameIsDrawnInEveryStateWithAndWithoutTheTheme)
{
    QStringList names = icons->iconNames();
    names << "kiv" << "kiv_logo" << "galvora" << "placeholder_bitmap" << "item_add" << "addressbar_hide"
          << "addressbar_show" << "layout.grid2x2c4" << "preset_recall.3";
    // Shown only switched on or off: no plain picture.
    const QStringList statesOnly{"aspect_ratio", "pin_up"};
    for (const bool themed : {true, false}) {
        QIconTheme::setFolder(themed ? QIconTheme::defaultFolder() : path() + "/nowhere");
        icons = makeManager();
        for (const QString &name : names + statesOnly) {
            for (const int state : {IconManagerInterface::Plain, IconManagerInterface::On,
                                    IconManagerInterface::Off}) {
                if (state == IconManagerInterface::Plain && statesOnly.contains(name))
                    continue;
                EXPECT_EQ(iconcheck::placeholderReason(icons->icon(name, state)), QString())
                    << qPrintable(name) << " state " << state << (themed ? " themed" : " built-in");
            }
        }
    }
}

// Big buttons and tiles get the drawing rendered at their size, not a small
// picture enlarged; a picture without a drawing stays as it is.
TEST_F(IconThemeTest, LargeIconsAreRenderedFromTheDrawing)
{
    for (const bool themed : {true, false}) {
        QIconTheme::setFolder(themed ? QIconTheme::defaultFolder() : path() + "/nowhere");
        icons = makeManager();
        for (const char *name : {"add", "item_add", "kiv", "video_ul", "layout.id.9"}) {
            for (const int state : {IconManagerInterface::Plain, IconManagerInterface::Off}) {
                const QPixmap large = icons->icon(name, state).pixmap(96, 96);
                EXPECT_EQ(large.size(), QSize(96, 96)) << name << " " << state << " " << themed;
                EXPECT_EQ(iconcheck::placeholderReason(large.toImage()), QString()) << name;
            }
            // The small size is the cached picture itself.
            EXPECT_EQ(imageOf(icons->icon(name)).size(), QSize(32, 32)) << name;
        }
        QImage added(16, 16, QImage::Format_ARGB32);
        added.fill(Qt::green);
        icons->addIcon("add", added);
        EXPECT_EQ(icons->icon("add").pixmap(96, 96).size(), QSize(16, 16));
    }
}

// The look as the operator chooses it: the Dark sheet ("oem", the one the
// build ships as "kiv") or the Light one, applied to the application. Back
// to Light, without a sheet, when it ends.
class Look
{
public:
    Look() : m_sheets(qobject_cast<QApplication *>(QCoreApplication::instance()), nullptr) {}
    ~Look()
    {
        m_sheets.setStyleSheet("default");
        qApp->setStyleSheet(QString());
    }
    void set(bool dark) { ASSERT_TRUE(m_sheets.setStyleSheet(dark ? "oem" : "default")); }

private:
    QStyleSheetManager m_sheets;
};

void IconThemeTest::eachLook(const std::function<void(bool dark, bool themed)> &check)
{
    Look look;
    for (const bool dark : {false, true}) {
        look.set(dark);
        for (const bool themed : {true, false}) {
            QIconTheme::setFolder(themed ? QIconTheme::defaultFolder() : path() + "/nowhere");
            icons = makeManager();
            check(dark, themed);
        }
    }
}

// The backgrounds of the Dark sheet's tool bars, header and pressed tool
// buttons, where most icons sit.
const QColor DarkBackgrounds[] = {QColor(0x26, 0x26, 0x26), QColor(0x2d, 0x2d, 0x2d)};

// Under Dark every picture the client offers stands out from the dark
// backgrounds (3:1 at least), with the theme and without it.
TEST_F(IconThemeTest, UnderDarkEveryPictureStandsOut)
{
    Look look;
    look.set(true);
    for (const bool themed : {true, false}) {
        QIconTheme::setFolder(themed ? QIconTheme::defaultFolder() : path() + "/nowhere");
        icons = makeManager();
        QStringList low;
        const QStringList names = icons->iconNames() << "pin_up";
        for (const QString &name : names) {
            for (const int state : {IconManagerInterface::Plain, IconManagerInterface::On,
                                    IconManagerInterface::Off}) {
                const QImage image = imageOf(icons->icon(name, state));
                if (image.isNull())
                    continue;
                for (const QColor &background : DarkBackgrounds) {
                    const double measured = iconcheck::inkContrast(image, background);
                    if (measured < 3.0)
                        low << QStringLiteral("%1 state %2 on %3: %4:1")
                                   .arg(name).arg(state).arg(background.name()).arg(measured, 0, 'f', 2);
                }
            }
        }
        EXPECT_TRUE(low.isEmpty()) << (themed ? "themed" : "built-in") << ":\n"
                                   << qPrintable(low.join('\n'));
    }
}

// An emblem drawn in white on a tile of the light look's ink keeps its
// colours under Dark: recoloured, its tile would swallow the white letters.
TEST_F(IconThemeTest, UnderDarkEmblemsKeepTheirOwnContrast)
{
    Look look;
    look.set(true);
    QIconTheme::setFolder(path() + "/nowhere");
    icons = makeManager();
    for (const char *name : {"kiv", "kiv_logo"}) {
        const QImage image = imageOf(icons->icon(QString::fromLatin1(name)));
        ASSERT_FALSE(image.isNull()) << name;
        const QColor tile = iconcheck::dominantColour(image);
        EXPECT_GE(iconcheck::inkContrast(image, tile), 3.0) << name << " on " << qPrintable(tile.name());
    }
}

// An icon already on screen follows a change of look when it is next
// painted, at every size; pictures from the module folder stay as they are.
TEST_F(IconThemeTest, IconsOnScreenFollowTheLook)
{
    writeIcon("apply", Qt::blue);
    Look look;
    for (const bool themed : {true, false}) {
        QIconTheme::setFolder(themed ? QIconTheme::defaultFolder() : path() + "/nowhere");
        icons = makeManager();
        const QIcon stop = icons->icon("stop");
        const QIcon pin = icons->icon("pin_up", IconManagerInterface::On);
        const QIcon own = icons->icon("apply");
        const QImage lightStop = imageOf(stop);
        const QImage lightOwn = imageOf(own);
        EXPECT_LT(iconcheck::inkContrast(lightStop, DarkBackgrounds[1]), 3.0) << themed;

        look.set(true);
        for (const int size : {32, 96}) {
            const QImage dark = iconArgb(stop.pixmap(size, size).toImage());
            EXPECT_GE(iconcheck::inkContrast(dark, DarkBackgrounds[1]), 3.0) << themed << " " << size;
            EXPECT_GE(iconcheck::inkContrast(iconArgb(pin.pixmap(size, size).toImage()), DarkBackgrounds[1]), 3.0)
                << themed << " " << size;
        }
        EXPECT_EQ(imageOf(own), lightOwn);

        look.set(false);
        EXPECT_EQ(imageOf(stop), lightStop) << themed;
        EXPECT_EQ(imageOf(icons->icon("stop")), lightStop) << themed;
    }
}

// The pixels of two pictures a person tells apart, as a button shows them on
// `background`.
int toldApart(const QImage &one, const QImage &other, QColor background)
{
    if (one.size() != other.size())
        return std::max(one.width() * one.height(), other.width() * other.height());
    QImage a(one.size(), QImage::Format_RGB32), b(other.size(), QImage::Format_RGB32);
    a.fill(background);
    b.fill(background);
    QPainter(&a).drawImage(0, 0, one);
    QPainter(&b).drawImage(0, 0, other);
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += iconcheck::contrast(a.pixelColor(x, y), b.pixelColor(x, y)) >= 1.5;
    return differing;
}

// The playback buttons show which mode is on: each one's "on" picture
// differs visibly from the plain one it replaces, in both looks, with the
// theme and without it.
TEST_F(IconThemeTest, PlaybackOnPicturesDifferFromThePlainOnes)
{
    eachLook([&](bool dark, bool themed) {
        for (const char *name : {"play", "play_x2", "play_max", "play_back", "stop", "step_forward",
                                 "step_back"}) {
            const QImage plain = imageOf(icons->icon(name));
            const QImage on = imageOf(icons->icon(name, IconManagerInterface::On));
            ASSERT_EQ(plain.size(), on.size()) << name;
            const QColor background = dark ? DarkBackgrounds[0] : QColor(Qt::white);
            EXPECT_GE(toldApart(plain, on, background), plain.width() * plain.height() / 5)
                << name << (dark ? " dark" : " light") << (themed ? " themed" : " built-in");
        }
    });
}

// Each archive action (the player's buttons, the shortcut page's entries)
// has a picture of its own: no two show the same one, in both looks, with the
// theme and without it.
TEST_F(IconThemeTest, EachArchiveActionHasAPictureOfItsOwn)
{
    QStringList names;
    for (const QArchiveAction::Command &command : QArchiveAction::commands())
        names << QString::fromLatin1(command.name);
    ASSERT_GE(names.size(), 7);
    eachLook([&](bool dark, bool themed) {
        const QColor background = dark ? DarkBackgrounds[0] : QColor(Qt::white);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QImage one = imageOf(icons->icon(names[i]));
            ASSERT_FALSE(one.isNull()) << qPrintable(names[i]);
            for (qsizetype j = i + 1; j < names.size(); ++j) {
                const QImage other = imageOf(icons->icon(names[j]));
                const QString themeOne = QIconTheme::themeName(names[i]);
                if (themed && !themeOne.isEmpty()) {
                    EXPECT_NE(themeOne.toStdString(), QIconTheme::themeName(names[j]).toStdString())
                        << qPrintable(names[i]) << " and " << qPrintable(names[j]);
                }
                // A different shape, not the same one shifted or recoloured a little.
                EXPECT_GE(toldApart(one, other, background), one.width() * one.height() / 16)
                    << qPrintable(names[i]) << " and " << qPrintable(names[j])
                    << (dark ? " dark" : " light") << (themed ? " themed" : " built-in");
            }
        }
    });
}

TEST(IconManagerWithoutSettings, ChoicesWorkInMemoryBeforeTheStartUpStep)
{
    QIconManager icons(nullptr, QDir::tempPath() + "/no-such-module");
    int changed = 0;
    QObject::connect(&icons, &QIconManager::iconChanged, [&] { ++changed; });
    icons.setObjectIcon("output.1", "output");
    EXPECT_EQ(changed, 1);
    icons.deleteSettings();
    EXPECT_EQ(qobject_cast<IconManagerInterface *>(&icons), &icons);
}

} // namespace
