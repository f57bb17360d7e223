/*
 * Runs QLanguageManager against a real settings store and a real translation file, both in a
 * temporary folder made for each test. A choice passes from setLanguage() into the stored code and
 * the installed translators, and load() goes the other way, from the stored code to the language.
 * Managers attach to the one shared application object, so translating a known text through
 * QCoreApplication shows what is installed at that moment.
 */
#include "client/app/qlanguagemanager.h"
#include "client/app/qsettingsmanager.h"
#include "clientcorehelpers.h"
#include "tests/support/kivtest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

#include <memory>

namespace {

class LanguageTest : public kivtest::TempDir
{
protected:
    void SetUp() override
    {
        settings.setSettingsPath(path() + "/settings");
        ASSERT_TRUE(QDir().mkpath(path() + "/lang"));
        // Russian is the one language with a file, so a translated text proves that "ru" was
        // loaded.
        ASSERT_TRUE(clientcore::writeTranslationFile(
            path() + "/lang/kiv_ru.qm", "QCmdDialog",
            {{"Please wait...", QString::fromUtf8("Подождите...")}}));
    }

    QString storedCode()
    {
        std::unique_ptr<LocalSettingsInterface> group(settings.localSettings("languageSettings"));
        return group->value("language").toString();
    }

    static QString pleaseWait()
    {
        return QCoreApplication::translate("QCmdDialog", "Please wait...");
    }

    QSettingsManager settings;
};

TEST_F(LanguageTest, TableListsNamesInTextOrder)
{
    QLanguageManager languages(QCoreApplication::instance(), &settings, path());
    EXPECT_EQ(languages.languages(),
              (QStringList{"Chinese", "English (US)", "Italiano", "Polski", "Russian"}));
    // Constructing a manager selects nothing, even though the table is already filled.
    EXPECT_TRUE(languages.currentLanguage().isEmpty());
}

TEST_F(LanguageTest, NameAndCodeSelectTheSameLanguage)
{
    for (const QString &choice : {QStringLiteral("ru"), QStringLiteral("Russian")}) {
        SCOPED_TRACE(choice.toStdString());
        // Each round has its own manager, destroyed at the end of the round, so the second cannot
        // pass on the first one's translators.
        QLanguageManager languages(QCoreApplication::instance(), &settings, path());
        ASSERT_TRUE(languages.setLanguage(choice));
        EXPECT_EQ(languages.currentLanguage(), "Russian");
        EXPECT_EQ(storedCode(), "ru");
        EXPECT_EQ(pleaseWait(), QString::fromUtf8("Подождите..."));
    }
    // The translators left with their manager.
    EXPECT_EQ(pleaseWait(), "Please wait...");
}

TEST_F(LanguageTest, UnknownLanguageIsRefusedAndChangesNothing)
{
    QLanguageManager languages(QCoreApplication::instance(), &settings, path());
    ASSERT_TRUE(languages.setLanguage("ru"));
    EXPECT_FALSE(languages.setLanguage("de"));
    // Names are matched with their case: "Russian" is accepted, "russian" is not.
    EXPECT_FALSE(languages.setLanguage("russian"));
    EXPECT_EQ(languages.currentLanguage(), "Russian");
    EXPECT_EQ(storedCode(), "ru");
}

TEST_F(LanguageTest, LoadUsesStoredCodeDefaultEnglish)
{
    {
        QLanguageManager languages(QCoreApplication::instance(), &settings, path());
        EXPECT_TRUE(languages.load());
        EXPECT_EQ(languages.currentLanguage(), "English (US)");
        // No "en" files: the source texts remain.
        EXPECT_EQ(pleaseWait(), "Please wait...");
        ASSERT_TRUE(languages.setLanguage("ru"));
        // Switching back empties the translators again.
        ASSERT_TRUE(languages.setLanguage("en"));
        EXPECT_EQ(pleaseWait(), "Please wait...");
        // Leaves "ru" as the last stored choice for the next manager to find.
        ASSERT_TRUE(languages.setLanguage("ru"));
    }
    QLanguageManager languages(QCoreApplication::instance(), &settings, path());
    EXPECT_TRUE(languages.load());
    EXPECT_EQ(languages.currentLanguage(), "Russian");
    EXPECT_EQ(pleaseWait(), QString::fromUtf8("Подождите..."));
}

TEST_F(LanguageTest, StoredCodeOutsideTableLeavesLanguageUnset)
{
    {
        std::unique_ptr<LocalSettingsInterface> group(settings.localSettings("languageSettings"));
        // Written straight to the store, since setLanguage() refuses a code outside the table.
        // Unlike an empty store, a bad code does not fall back to English.
        group->setValue("language", "xx");
    }
    QLanguageManager languages(QCoreApplication::instance(), &settings, path());
    EXPECT_FALSE(languages.load());
    EXPECT_TRUE(languages.currentLanguage().isEmpty());
}

} // namespace
