#include "client/app/qstylesheetmanager.h"
#include "client/app/qsettingsmanager.h"
#include "clientcorehelpers.h"
#include "tests/support/kivtest.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QApplication>

#include <memory>

using clientcore::FixedOptions;

namespace {

class StyleSheetTest : public kivtest::TempDir
{
protected:
    void SetUp() override
    {
        app = qobject_cast<QApplication *>(QCoreApplication::instance());
        ASSERT_TRUE(app);
        settings.setSettingsPath(path() + "/settings");
    }
    void TearDown() override { app->setStyleSheet(QString()); }

    void writeSheet(const QString &name, const QByteArray &text)
    {
        ASSERT_TRUE(QDir().mkpath(path() + "/styles"));
        QFile file(path() + "/styles/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QString stored()
    {
        std::unique_ptr<LocalSettingsInterface> group(settings.localSettings("styleSettings"));
        return group->value("styleSheet").toString();
    }

    void store(const QString &name)
    {
        std::unique_ptr<LocalSettingsInterface> group(settings.localSettings("styleSettings"));
        group->setValue("styleSheet", name);
    }

    static QString builtIn(const QString &resource)
    {
        QFile file(resource);
        return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromLocal8Bit(file.readAll())
                                                                 : QString();
    }

    QApplication *app = nullptr;
    QSettingsManager settings;
};

TEST_F(StyleSheetTest, WithoutStylesFolderOnlyBuiltInSheetsExist)
{
    QStyleSheetManager sheets(app, &settings, path());
    const QString defaultSheet = builtIn(":/data/default_style.qss");
    ASSERT_FALSE(defaultSheet.isEmpty());
    ASSERT_FALSE(builtIn(":/data/oem_style.qss").isEmpty());

    store("kiv"); // stored, but not on offer here
    EXPECT_TRUE(sheets.apply(nullptr));
    EXPECT_EQ(app->styleSheet(), defaultSheet);
    EXPECT_TRUE(sheets.currentStyleSheet().isEmpty());
    EXPECT_FALSE(sheets.setStyleSheet("kiv"));
    EXPECT_FALSE(sheets.setStyleSheet("win"));
    EXPECT_TRUE(sheets.setStyleSheet("oem"));
    EXPECT_EQ(app->styleSheet(), builtIn(":/data/oem_style.qss"));
    EXPECT_EQ(stored(), "oem");
}

TEST_F(StyleSheetTest, StoredChoiceIsAppliedAndKivStyleReported)
{
    writeSheet("kiv_style.qss", "QWidget { color: #123456; }");
    writeSheet("win_style.qss", "QWidget { color: #654321; }");
    store("kiv");
    QStyleSheetManager sheets(app, &settings, path());
    EXPECT_TRUE(sheets.apply(nullptr));
    EXPECT_EQ(app->styleSheet(), "QWidget { color: #123456; }");
    EXPECT_EQ(sheets.currentStyleSheet(), "kiv");
    EXPECT_TRUE(sheets.isKivStyle());

    EXPECT_TRUE(sheets.setStyleSheet("win"));
    EXPECT_FALSE(sheets.isKivStyle());
    EXPECT_EQ(stored(), "win");
    EXPECT_EQ(app->styleSheet(), "QWidget { color: #654321; }");
}

TEST_F(StyleSheetTest, ForcedSheetLocksTheChoice)
{
    writeSheet("kiv_style.qss", "QWidget { color: #123456; }");
    store("oem");
    FixedOptions options({{"kiv.style", "kiv"}});
    QStyleSheetManager sheets(app, &settings, path());
    EXPECT_TRUE(sheets.apply(&options));
    EXPECT_EQ(app->styleSheet(), "QWidget { color: #123456; }");
    EXPECT_FALSE(sheets.isKivStyle()); // forced sheets leave no current name
    EXPECT_FALSE(sheets.setStyleSheet("default"));
    EXPECT_EQ(stored(), "oem");
    EXPECT_EQ(app->styleSheet(), "QWidget { color: #123456; }");
}

TEST_F(StyleSheetTest, UnknownForcedSheetClearsTheStyle)
{
    app->setStyleSheet("QWidget { color: red; }");
    FixedOptions options({{"kiv.style", "nosuch"}});
    QStyleSheetManager sheets(app, &settings, path());
    EXPECT_TRUE(sheets.apply(&options));
    EXPECT_TRUE(app->styleSheet().isEmpty());
}

} // namespace
