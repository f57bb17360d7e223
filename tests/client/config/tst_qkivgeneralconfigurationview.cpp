/*
 * Tests the general configuration page against the managers behind it: opening the page must only
 * read their values, and editing a control must write through at once. The base fixture supplies
 * those managers, and open() builds a fresh page on them each time. A second fixture adds real
 * style sheets, so that picking a look can be checked down to the drawn pixels. Hardware decoding
 * and the application's style sheet are process-wide state, which the fixtures put back after each
 * test.
 */
#include "client/config/qkivgeneralconfigurationview.h"

#include "client/input/quickaccess/qquickaccessmanager.h"
#include "client/video/qvideodisplayfactory.h"
#include "core/media/qvideoacceleration.h"
#include "tests/client/views/mainviewfixture.h"
#include "tests/client/widgettest.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

#include <memory>

namespace {

class GeneralConfigurationViewTest : public mainviewtest::MainViewFixture
{
protected:
    void TearDown() override
    {
        // The page was built on kiv(), so it goes before the base fixture takes that apart.
        view.reset();
        // A static switch that outlives the test; one test here leaves it off, which would leak
        // into the next.
        QVideoAcceleration::setEnabled(true);
        MainViewFixture::TearDown();
    }

    QKivGeneralConfigurationView *open()
    {
        // Assigning the new page alone would construct it while the old one still lives. Resetting
        // first means two pages never listen to the same managers together.
        view.reset();
        view = std::make_unique<QKivGeneralConfigurationView>(kiv(), "GeneralConfigView", nullptr,
                                                               nullptr, QContextData());
        return view.get();
    }

    template <class T>
    T *child(const char *name)
    {
        return widgettest::child<T>(view.get(), name);
    }

    // Gives null when no object of that type is registered under the name; the tests use the
    // result unchecked.
    QQuickAccessManager *quickAccess()
    {
        return qobject_cast<QQuickAccessManager *>(
            kiv()->plugins()->object(QStringLiteral("QuickAccessManager")));
    }

    std::unique_ptr<QKivGeneralConfigurationView> view;
};

TEST_F(GeneralConfigurationViewTest, OpeningChangesNothingAndShowsTheManagersValues)
{
    const QString style = kiv()->styleSheets()->currentStyleSheet();
    const QString language = kiv()->languages()->currentLanguage();
    QStringList styleChanges;
    open();
    EXPECT_EQ(kiv()->styleSheets()->currentStyleSheet(), style);
    EXPECT_EQ(kiv()->languages()->currentLanguage(), language);
    EXPECT_EQ(child<QComboBox>("styleComboBox")->currentIndex(), style == "kiv" ? 0 : 1);
    EXPECT_EQ(child<QComboBox>("styleComboBox")->itemData(1).toString(), "win");
    EXPECT_EQ(child<QComboBox>("languageComboBox")->currentText(), language);
    EXPECT_EQ(child<QSpinBox>("quickActionDelaySpinBox")->value(), quickAccess()->delay());
    // Without the snapshot plug-in its row is hidden.
    EXPECT_TRUE(child<QLineEdit>("snapshotLineEdit")->isHidden());

    // A style other than the dark one reads as "Light".
    ASSERT_TRUE(kiv()->styleSheets()->setStyleSheet(QStringLiteral("default")));
    // A new page is built because this checks the value read on opening, not a live update.
    open();
    EXPECT_EQ(child<QComboBox>("styleComboBox")->currentIndex(), 1);
    // A style the manager does not have is refused; the box keeps the choice.
    child<QComboBox>("styleComboBox")->setCurrentIndex(0);
    // The repeated setStyleSheet() call asks whether the manager has the sheet: if it returns true
    // the box's choice must have taken effect already, if false the earlier "default" must still
    // stand.
    EXPECT_EQ(kiv()->styleSheets()->currentStyleSheet(),
              kiv()->styleSheets()->setStyleSheet("kiv") ? "kiv" : "default");
    EXPECT_EQ(child<QComboBox>("styleComboBox")->currentIndex(), 0);
}

TEST_F(GeneralConfigurationViewTest, QuickAccessTimeoutIsBoundBothWays)
{
    quickAccess()->setDelay(5000);
    open();
    auto *spin = child<QSpinBox>("quickActionDelaySpinBox");
    EXPECT_EQ(spin->value(), 5000);
    int changes = 0;
    // Connected after the page has filled the box, so only later changes count.
    QObject::connect(spin, &QSpinBox::valueChanged, [&] { ++changes; });
    spin->setValue(6000);
    EXPECT_EQ(quickAccess()->delay(), 6000);
    EXPECT_EQ(changes, 1); // the manager's echo does not set the box again
    quickAccess()->setDelay(7000);
    EXPECT_EQ(spin->value(), 7000);
}

// No hardware decoder is offered on this system: the box is off and disabled
// whatever choice is stored, and opening the page keeps that choice.
TEST_F(GeneralConfigurationViewTest, HardwareDecodingBoxIsOffAndDisabledWhenNotOffered)
{
    ASSERT_FALSE(QVideoAcceleration::isOffered());
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored);
        kiv()->video()->setHardwareDecoding(stored);
        open();
        auto *box = child<QCheckBox>("checkBox_2");
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
        EXPECT_FALSE(box->toolTip().isEmpty());
        EXPECT_EQ(kiv()->video()->hardwareDecoding(), stored);
        QSettings ini(filePath(QStringLiteral("gui/kiv.ini")), QSettings::IniFormat);
        EXPECT_EQ(ini.value(QStringLiteral("videoSettings/hardwareDecoding")).toBool(), stored);
    }

    // A new start reads the stored choice back.
    QVideoAcceleration::setEnabled(true);
    // The loop ended with false stored, so loading has to turn off the switch that was just turned
    // on.
    kiv()->video()->loadSettings(kiv());
    EXPECT_FALSE(QVideoAcceleration::isEnabled());
}

// The module folder holds the style sheets the build puts beside the
// program.
class GeneralConfigurationStyleTest : public GeneralConfigurationViewTest
{
protected:
    // The sheets are copied before the base SetUp() so that they are in place when it runs. A
    // failed assertion leaves this method early, and the base part is then never set up.
    void SetUp() override
    {
        const QDir built(QStringLiteral(KIV_PROGRAM_DIR "/styles"));
        ASSERT_TRUE(QDir(path()).mkpath(QStringLiteral("styles")));
        for (const char *name : {"kiv_style.qss", "win_style.qss"}) {
            ASSERT_TRUE(built.exists(QLatin1String(name))) << name << " is not beside the program";
            ASSERT_TRUE(QFile::copy(built.filePath(QLatin1String(name)),
                                    filePath(QStringLiteral("styles/")) + QLatin1String(name)));
        }
        GeneralConfigurationViewTest::SetUp();
    }

    void TearDown() override
    {
        // Set on the application object, so it would otherwise stay for the tests that follow.
        qApp->setStyleSheet(QString());
        if (m_core) // not when the sheets were missing
            GeneralConfigurationViewTest::TearDown();
    }

    // An unreadable file gives an empty string, so the comparison with the applied sheet fails
    // instead of the helper.
    static QString sheet(const char *name)
    {
        QFile file(QStringLiteral(KIV_PROGRAM_DIR "/styles/") + QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return QString();
        return QString::fromLocal8Bit(file.readAll());
    }

    // The lightness of the screen's own background, as drawn.
    int backgroundLightness()
    {
        QCoreApplication::processEvents();
        // HSL lightness runs from 0 to 255 as the mean of the largest and smallest channel: a
        // colour of 40, 44, 52 gives 46. The test wants under 100 for dark and over 180 for light,
        // so a middle grey of 128 passes neither.
        return view->grab().toImage().pixelColor(3, 3).lightness();
    }
};

// "Dark" and "Light" on the general configuration screen change the look of
// the whole application.
TEST_F(GeneralConfigurationStyleTest, DarkAndLightChangeTheLook)
{
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    open()->show();
    auto *styles = child<QComboBox>("styleComboBox");
    ASSERT_EQ(styles->itemText(0), "Dark");
    ASSERT_EQ(styles->itemText(1), "Light");

    styles->setCurrentIndex(0);
    EXPECT_EQ(kiv()->styleSheets()->currentStyleSheet(), "kiv");
    EXPECT_EQ(application->styleSheet(), sheet("kiv_style.qss"));
    EXPECT_LT(backgroundLightness(), 100);

    styles->setCurrentIndex(1);
    EXPECT_EQ(kiv()->styleSheets()->currentStyleSheet(), "win");
    EXPECT_EQ(application->styleSheet(), sheet("win_style.qss"));
    EXPECT_GT(backgroundLightness(), 180);
}

} // namespace
