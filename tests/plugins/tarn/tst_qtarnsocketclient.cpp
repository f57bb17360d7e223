#include "plugins/tarn/qtarnsocketclient.h"

#include "messages/qtarnrecords.h"
#include "plugins/tarn/tarnprotocol.h"
#include "tests/core/manualscheduler.h"

#include <gtest/gtest.h>

namespace {

// A recorder client logged in over a socket that only counts what is
// written: the range requests' bookkeeping alone, on a clock of the test's.
class RangeAsker final : public QTarnSocketClient
{
public:
    explicit RangeAsker(IfTaskScheduler *scheduler)
        : QTarnSocketClient(scheduler, QTarnServer {QStringLiteral("127.0.0.1"), 1, {}, {}},
                            TarnLogin::SecondSocket)
    {
        setAnswerClock([this] { return clock; });
        const QByteArray accepted(TarnLoginReply::Size, '\0'); // result 0: connected
        onMessage(0, loginReplyType(), accepted.constData(), int(accepted.size()));
    }

    bool hasSocket() const override { return true; }
    void onStateChanged(int, int) override { }

    void ask() { sendRangeRequest(); }
    void reply()
    {
        const QByteArray body(64, '\0');
        onMessage(0, TarnFrameType::RangeReply, body.constData(), int(body.size()));
    }
    using QTarnSocketClient::rangeRepliesAwaited;
    using QTarnSocketClient::rangeRepliesOwed;
    using QTarnSocketClient::rangeRepliesReceived;
    using QTarnSocketClient::rangeRequestsSent;
    using QTarnSocketClient::settleRangeRequests;

    qint64 clock = 1000000;

private:
    void reconnect() override { }
    void onLoginReply(const char *data, int length) override
    {
        applyLoginResult(TarnLoginReply::resultOf(data, length));
    }
    void onLoggedInFrame(int, const char *, int) override { }
    void writeFrame(int, const QByteArray &) override { }
};

class QTarnSocketClientTest : public ::testing::Test
{
protected:
    kivtest::ManualScheduler scheduler;
};

// A recorder that answers everything but the range, asked once a second for
// hours: what is kept per request stays within two answer bounds' requests
// (at a long bound, within the cap), and a reply that comes at last is
// matched as before: to the oldest request not yet two bounds old.
TEST_F(QTarnSocketClientTest, RangeRequestsNeverAnsweredKeepNothingGrowing)
{
    struct Case
    {
        qint64 boundMs;
        int keptAtMost;
    };
    for (const Case c : {Case {QTarnLink::AnswerTimeoutMs, 31},
                         Case {24 * 3600000LL, QTarnSocketClient::MaxRangeRequestsKept}}) {
        SCOPED_TRACE(c.boundMs);
        RangeAsker asker(&scheduler);
        asker.setAnswerTimeout(c.boundMs);
        ASSERT_TRUE(asker.isLoggedIn());
        int kept = 0;
        for (int second = 0; second < 4 * 3600; ++second) {
            asker.ask();
            kept = std::max(kept, asker.rangeRequestsKept());
            asker.clock += 1000;
        }
        EXPECT_LE(kept, c.keptAtMost);
        EXPECT_EQ(asker.rangeRequestsSent(), 4 * 3600);
        // Owed are the requests kept; a reply answers the oldest of them not
        // two bounds old (at the default bound one more has just become so).
        EXPECT_EQ(asker.rangeRepliesOwed(), asker.rangeRequestsKept());
        const int owed = asker.rangeRepliesOwed();
        asker.reply();
        EXPECT_LT(asker.rangeRepliesOwed(), owed);
        EXPECT_GE(asker.rangeRepliesOwed(), owed - 2);
    }
}

// Requests answered in order are matched one to one; settled ones are owed
// but no longer awaited, and a request sent after that is.
TEST_F(QTarnSocketClientTest, SettledRangeRequestsAreOwedButNotAwaited)
{
    RangeAsker asker(&scheduler);
    asker.ask();
    asker.ask();
    asker.reply();
    EXPECT_EQ(asker.rangeRepliesReceived(), 1);
    EXPECT_EQ(asker.rangeRepliesAwaited(), 1);
    asker.ask();
    asker.settleRangeRequests();
    EXPECT_EQ(asker.rangeRepliesOwed(), 2);
    EXPECT_EQ(asker.rangeRepliesAwaited(), 0);
    asker.ask();
    EXPECT_EQ(asker.rangeRepliesAwaited(), 1);
    asker.reply();
    asker.reply();
    asker.reply();
    EXPECT_EQ(asker.rangeRepliesReceived(), 4);
    EXPECT_EQ(asker.rangeRepliesAwaited(), 0);
}

} // namespace
