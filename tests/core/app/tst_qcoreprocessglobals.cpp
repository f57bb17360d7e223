#include "core/app/qcoreprocessglobals.h"

#include "tests/support/childprocess.h"

#include <QtCore/QTemporaryDir>
#include <QtCore5Compat/QTextCodec>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(QCoreProcessGlobals, CodecExistsWhileHeld)
{
    ASSERT_EQ(QCoreProcessGlobals::users(), 0);
    EXPECT_EQ(QTextCodec::codecForName("Mazovia"), nullptr);

    QCoreProcessGlobals::acquire();
    QTextCodec *first = QTextCodec::codecForName("Mazovia");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, QCoreProcessGlobals::codec());
    EXPECT_EQ(first->name(), QByteArray("Mazovia"));

    // A second holder shares the codec; it survives the first release.
    QCoreProcessGlobals::acquire();
    EXPECT_EQ(QCoreProcessGlobals::users(), 2);
    QCoreProcessGlobals::release();
    EXPECT_EQ(QTextCodec::codecForName("Mazovia"), first);

    QCoreProcessGlobals::release();
    EXPECT_EQ(QCoreProcessGlobals::users(), 0);
    EXPECT_EQ(QCoreProcessGlobals::codec(), nullptr);
    EXPECT_EQ(QTextCodec::codecForName("Mazovia"), nullptr);

    // An unbalanced release is ignored rather than driving the count negative.
    QCoreProcessGlobals::release();
    EXPECT_EQ(QCoreProcessGlobals::users(), 0);

    // A later holder creates it anew.
    QCoreProcessGlobals::acquire();
    QTextCodec *again = QTextCodec::codecForName("Mazovia");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->toUnicode(QByteArray("\xA7", 1)), QString(QChar(0x017C)));
    QCoreProcessGlobals::release();
    EXPECT_EQ(QTextCodec::codecForName("Mazovia"), nullptr);
}

TEST(QCoreProcessGlobals, HoldersOnManyThreads)
{
    QCoreProcessGlobals::acquire();
    QTextCodec *codec = QCoreProcessGlobals::codec();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i) {
                QCoreProcessGlobals::acquire();
                QCoreProcessGlobals::release();
            }
        });
    }
    for (auto &t : threads)
        t.join();
    // The first holder kept the same codec throughout.
    EXPECT_EQ(QCoreProcessGlobals::users(), 1);
    EXPECT_EQ(QCoreProcessGlobals::codec(), codec);
    QCoreProcessGlobals::release();
    EXPECT_EQ(QCoreProcessGlobals::codec(), nullptr);
}

// exit() from inside the event loop while the globals are held, as when Qt
// ends a program whose X11 connection broke. Qt deletes every registered
// codec at exit, in whichever order its codec list and the globals came, so
// the child must neither delete the codec a second time nor leak it; with a
// running core application, nothing else of the core may crash or leak there.
TEST(QCoreProcessGlobals, ExitWithTheGlobalsHeldEndsCleanly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QList<QStringList> cases{{QStringLiteral("holder-first")},
                                   {QStringLiteral("registry-first")},
                                   {QStringLiteral("core"), dir.path()}};
    for (const QStringList &arguments : cases)
        EXPECT_TRUE(kivtest::childExitsWith(QStringLiteral("kivtest_exitchild"), arguments, 3));
}

} // namespace
