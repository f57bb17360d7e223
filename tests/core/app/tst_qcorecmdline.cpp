/*
 * Checks the table of settings built from program arguments and from the file core.ini in a given
 * folder. The table stays empty until load() is called, and arguments then win over the file.
 * Values are kept as strings and converted by the reader, while a missing key gives back the
 * caller's default untouched. The fixture supplies a temporary folder, so each test decides
 * whether a defaults file exists.
 */
#include "core/app/qcorecmdline.h"

#include "tests/support/kivtest.h"

#include <QtCore/QFile>

#include <map>

namespace {

using Options = std::map<QString, QString>;

struct ArgumentCase
{
    const char *name;
    QStringList arguments;   // without the program's path
    Options expected;
};

class QCoreCmdLineTest : public kivtest::TempDir
{
protected:
    // Call this before load(). The file is closed, and so fully written, when the local object
    // goes out of scope.
    void writeCoreIni(const QByteArray &contents)
    {
        QFile file(filePath(QStringLiteral("core.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // Puts a program path in front, as in a real argument list. That first entry is skipped and
    // never becomes a value.
    std::unique_ptr<QCoreCmdLine> load(const QStringList &arguments)
    {
        auto cmdLine = std::make_unique<QCoreCmdLine>(
            path(), QStringList{QStringLiteral("/opt/kiv/program")} + arguments);
        cmdLine->load();
        return cmdLine;
    }
};

TEST_F(QCoreCmdLineTest, ArgumentsPairKeysWithValues)
{
    // A leading dash starts a key, and the next argument is its value unless it has a dash too. A
    // value with no key waiting goes to the empty key: in -a x y, a takes x and y is stored under
    // "".
    const ArgumentCase cases[] = {
        {"no arguments", {}, {}},
        {"key then key then value", {"-a", "-b", "5"}, {{"a", ""}, {"b", "5"}}},
        {"value without key", {"x"}, {{"", "x"}}},
        {"negative number is a key", {"-n", "-3"}, {{"n", ""}, {"3", ""}}},
        {"last repeat wins", {"-k", "1", "-k", "2"}, {{"k", "2"}}},
        {"second value goes to empty key", {"-a", "x", "y"}, {{"a", "x"}, {"", "y"}}},
        {"trailing bare key", {"-a", "1", "-log_path"}, {{"a", "1"}, {"log_path", ""}}},
        {"keys keep case and dots", {"-Allocator.LogReports", "1"}, {{"Allocator.LogReports", "1"}}},
    };
    for (const ArgumentCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto cmdLine = load(c.arguments);
        for (const auto &[key, value] : c.expected) {
            EXPECT_TRUE(cmdLine->contains(key)) << qPrintable(key);
            // The default is a text no case expects, so a key that is missing cannot pass for one
            // stored with an empty value.
            const QVariant stored = cmdLine->value(key, QStringLiteral("<default>"));
            EXPECT_EQ(stored.typeId(), QMetaType::QString) << qPrintable(key);
            EXPECT_EQ(stored.toString(), value) << qPrintable(key);
        }
        // Nothing beyond the expected keys.
        for (const QString &probe : {QString(), QStringLiteral("a"), QStringLiteral("b"),
                                     QStringLiteral("k"), QStringLiteral("n"),
                                     QStringLiteral("allocator.logReports")}) {
            // The null string looks up the empty key, and the lower-case probe must miss the key
            // stored as Allocator.LogReports.
            if (!c.expected.count(probe)) {
                EXPECT_FALSE(cmdLine->contains(probe)) << qPrintable(probe);
            }
        }
    }
}

TEST_F(QCoreCmdLineTest, BareKeyConvertsToFalseAndZero)
{
    // Both keys are present with an empty string, so the defaults true and 16 are not used, and
    // the empty string converts to false and 0.
    auto cmdLine = load({QStringLiteral("-allocator.logReports"), QStringLiteral("-threadPoolThreads")});
    EXPECT_FALSE(cmdLine->value(QStringLiteral("allocator.logReports"), true).toBool());
    EXPECT_EQ(cmdLine->value(QStringLiteral("threadPoolThreads"), 16).toInt(), 0);

    auto given = load({QStringLiteral("-allocator.logReports"), QStringLiteral("true"),
                       QStringLiteral("-threadPoolThreads"), QStringLiteral("4")});
    EXPECT_TRUE(given->value(QStringLiteral("allocator.logReports"), false).toBool());
    EXPECT_EQ(given->value(QStringLiteral("threadPoolThreads"), 16).toInt(), 4);
}

TEST_F(QCoreCmdLineTest, UnknownKeyAnswersDefaultUnconverted)
{
    auto cmdLine = load({});
    const QVariant value = cmdLine->value(QStringLiteral("threadPoolExpiryTimeout"), 30000);
    // The default comes back as the int it was, whereas a stored value would be a string.
    EXPECT_EQ(value.typeId(), QMetaType::Int);
    EXPECT_EQ(value.toInt(), 30000);
    EXPECT_FALSE(cmdLine->value(QStringLiteral("missing")).isValid());
}

TEST_F(QCoreCmdLineTest, ArgumentsOverrideCoreGroupOfDefaultsFile)
{
    writeCoreIni("[CORE]\nlog_size=5000\nnetworkCmdQueues=3\n"
                 "[OTHER]\nstreamCloseDelay=99\n");
    auto cmdLine = load({QStringLiteral("-log_size"), QStringLiteral("100")});
    // The file says 5000 and the argument 100; networkCmdQueues is only in the file, so its 3
    // comes through.
    EXPECT_EQ(cmdLine->value(QStringLiteral("log_size")).toInt(), 100);
    EXPECT_EQ(cmdLine->value(QStringLiteral("networkCmdQueues")).toInt(), 3);
    // Only the group "CORE" counts, and keys are exact.
    EXPECT_FALSE(cmdLine->contains(QStringLiteral("streamCloseDelay")));
    EXPECT_FALSE(cmdLine->contains(QStringLiteral("Log_size")));
}

TEST_F(QCoreCmdLineTest, TableIsEmptyUntilLoaded)
{
    writeCoreIni("[CORE]\nlog_size=5000\n");
    QCoreCmdLine cmdLine(path(), {QStringLiteral("program"), QStringLiteral("-a"), QStringLiteral("1")});
    EXPECT_FALSE(cmdLine.contains(QStringLiteral("log_size")));
    EXPECT_FALSE(cmdLine.contains(QStringLiteral("a")));
    cmdLine.load();
    EXPECT_TRUE(cmdLine.contains(QStringLiteral("log_size")));
    EXPECT_TRUE(cmdLine.contains(QStringLiteral("a")));
}

TEST_F(QCoreCmdLineTest, QueryInterfaceAnswersUncountedFaces)
{
    QCoreCmdLine cmdLine(path(), {});
    IfCmdLine *face = &cmdLine;
    void *out = nullptr;
    EXPECT_TRUE(face->queryInterface(IfCmdLine::IID, &out));
    EXPECT_EQ(out, static_cast<void *>(face));
    EXPECT_TRUE(face->queryInterface(IfUnknownInterface::IID, &out));
    EXPECT_EQ(out, static_cast<void *>(face));
    // The command line object is not counted, so it refuses the counted root interface and sets
    // the output to null.
    EXPECT_FALSE(face->queryInterface(IfUnknownObject::IID, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(face->queryInterface(IfCmdLine::IID, nullptr));
}

} // namespace
