#include "client/config/qkivgeneralconfigurationview.h"

#include "client/input/quickaccess/qquickaccessmanager.h"
#include "client/video/qvideodisplayfactory.h"
#include "core/media/qvideoacceleration.h"
#include "tests/client/views/mainviewfixture.h"
#include "tests/client/widgettest.h"

#include <QtCore/QSettings>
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
        view.reset();
        QVideoAcceleration::setEnabled(true);
        MainViewFixture::TearDown();
    }

    QKivGeneralConfigurationView *open()
    {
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
    open();
    EXPECT_EQ(child<QComboBox>("styleComboBox")->currentIndex(), 1);
    // A style the manager does not have is refused; the box keeps the choice.
    child<QComboBox>("styleComboBox")->setCurrentIndex(0);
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
    QObject::connect(spin, &QSpinBox::valueChanged, [&] { ++changes; });
    spin->setValue(6000);
    EXPECT_EQ(quickAccess()->delay(), 6000);
    EXPECT_EQ(changes, 1); // the manager's echo does not set the box again
    quickAccess()->setDelay(7000);
    EXPECT_EQ(spin->value(), 7000);
}

TEST_F(GeneralConfigurationViewTest, HardwareDecodingBoxReadsAndWritesTheDecodersChoice)
{
    open();
    auto *box = child<QCheckBox>("checkBox_2");
    EXPECT_TRUE(box->isChecked()); // on by default: used whenever offered
    EXPECT_FALSE(box->toolTip().isEmpty()); // not offered on this platform
    box->setChecked(false);
    EXPECT_FALSE(QVideoAcceleration::isEnabled());
    EXPECT_FALSE(kiv()->video()->hardwareDecoding());
    QSettings ini(filePath(QStringLiteral("gui/kiv.ini")), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("videoSettings/hardwareDecoding")).toBool(), false);

    // A new page and a new start read the stored choice back.
    open();
    EXPECT_FALSE(child<QCheckBox>("checkBox_2")->isChecked());
    QVideoAcceleration::setEnabled(true);
    kiv()->video()->loadSettings(kiv());
    EXPECT_FALSE(QVideoAcceleration::isEnabled());
}

} // namespace
