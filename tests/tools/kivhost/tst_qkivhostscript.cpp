#include "tools/kivhost/qkivhostscript.h"

#include <gtest/gtest.h>

namespace {

struct Streams
{
    QString outText;
    QString errText;
    QTextStream out {&outText};
    QTextStream err {&errText};
};

// Every number is checked before anything runs: out of range, not finite or
// too long for the timer is refused with a message naming the range.
TEST(QKivHostScriptTest, NumbersOutOfTheirRangeAreRefused)
{
    const struct
    {
        QStringList arguments;
        bool accepted;
    } cases[] = {
        {{"--run-seconds", "2147483"}, true},
        {{"--run-seconds", "0.5"}, true},
        {{"--run-seconds", "2147484"}, false},
        {{"--run-seconds", "inf"}, false},
        {{"--run-seconds", "nan"}, false},
        {{"--run-seconds", "-1"}, false},
        {{"--stream", "2"}, true},
        {{"--stream", "99"}, false},
        {{"--stream", "-1"}, false},
        {{"--camera", "0"}, true},
        {{"--camera", "31"}, true},
        {{"--camera", "-1"}, false},
        {{"--camera", "32"}, false},
        {{"--camera", "x"}, false},
        {{"--output", "99", "on"}, false},
        {{"--output", "1", "on"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        Streams streams;
        QKivHostScript script(streams.out, streams.err);
        EXPECT_EQ(script.parseArguments(c.arguments), c.accepted);
        streams.err.flush();
        EXPECT_EQ(streams.errText.isEmpty(), c.accepted) << streams.errText.toStdString();
    }

    // The same in a script file's lines.
    Streams streams;
    QKivHostScript script(streams.out, streams.err);
    EXPECT_FALSE(script.parseScript(QStringLiteral("stream 1\nrun-seconds inf\n"),
                                    QStringLiteral("s.txt")));
    streams.err.flush();
    EXPECT_TRUE(streams.errText.startsWith(QStringLiteral("s.txt:2: run-seconds")))
        << streams.errText.toStdString();
}

// Commands that act on the recorder's objects fail without a connection
// (exit status 1) instead of reporting success; nothing is loaded for them.
TEST(QKivHostScriptTest, CameraAndOutputNeedAConnection)
{
    for (const QStringList &arguments :
         {QStringList {"--camera", "1"}, QStringList {"--output", "0", "on"}}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        Streams streams;
        QKivHostScript script(streams.out, streams.err);
        ASSERT_TRUE(script.parseArguments(arguments + QStringList {"--module", "/nonexistent.so"}));
        EXPECT_EQ(script.run(), 1);
        streams.err.flush();
        EXPECT_TRUE(streams.errText.contains(QStringLiteral("not connected to a recorder")))
            << streams.errText.toStdString();
    }
}

} // namespace
