/*
 * Checks how command-line arguments and an optional kiv.ini merge into one option table. A test
 * writes the file first if it wants one, then load builds a new option object over the test
 * folder, and the resulting table is compared.
 */
#include "client/app/qcmdline.h"
#include "tests/support/kivtest.h"

#include <QtCore/QFile>

namespace {

class CmdLineTest : public kivtest::TempDir
{
protected:
    void writeOptionFile(const QByteArray &text)
    {
        QFile file(filePath("kiv.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QCmdLine load(const QStringList &arguments)
    {
        // Puts a program name in front of the arguments. The expected tables never contain it, so
        // the parser has to skip the first entry.
        QCmdLine options(path(), QStringList{"kiv"} + arguments);
        options.load();
        return options;
    }
};

TEST_F(CmdLineTest, ArgumentsPairNamesWithValues)
{
    const struct
    {
        QStringList arguments;
        // Values that follow no name end up under the empty name: in -a 1 2, a takes 1 and 2 is
        // left over.
        QHash<QString, QVariant> expected;
    } cases[] = {
        {{"-guitrace", "-settings_path", "D:/s"}, {{"guitrace", ""}, {"settings_path", "D:/s"}}},
        {{"value", "-key"}, {{"", "value"}, {"key", ""}}},
        {{"-a", "1", "2"}, {{"a", "1"}, {"", "2"}}},
        // A negative number is a name, never a value.
        {{"-refreshInterval", "-5"}, {{"refreshInterval", ""}, {"5", ""}}},
        {{}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(load(c.arguments).options(), c.expected);
    }
}

TEST_F(CmdLineTest, ArgumentsOverrideOptionFileSectionKiv)
{
    writeOptionFile("[KIV]\nlogMaxLines=200\npresets=5\nkiv.style=oem\n"
                    "[KIV/sub]\nhidden=1\n[OTHER]\nforeign=1\n");
    const QCmdLine options = load({"-presets", "7"});
    EXPECT_EQ(options.value("logMaxLines").toInt(), 200);
    // The file says 5 and the argument 7, so this shows which source wins.
    EXPECT_EQ(options.value("presets").toInt(), 7);
    EXPECT_EQ(options.value("kiv.style").toString(), "oem");
    EXPECT_FALSE(options.options().contains("hidden"));
    EXPECT_FALSE(options.options().contains("sub/hidden"));
    EXPECT_FALSE(options.options().contains("foreign"));
}

TEST_F(CmdLineTest, OptionWithoutValueReadsFalseAbsentOneReadsDefault)
{
    const QCmdLine given = load({"-cameras.keepAspectRatio"});
    // The stored empty string converts to false; the default of true counts only when the name is
    // absent.
    EXPECT_FALSE(given.value("cameras.keepAspectRatio", true).toBool());
    const QCmdLine absent = load({});
    EXPECT_TRUE(absent.value("cameras.keepAspectRatio", true).toBool());
    EXPECT_EQ(absent.value("logMaxLines", 500).toInt(), 500);
    EXPECT_TRUE(absent.options().isEmpty()); // no option file here
}

} // namespace
