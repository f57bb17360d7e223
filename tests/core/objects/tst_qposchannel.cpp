/*
 * Checks the channel that passes on point-of-sale events and keeps a short history of them. Event
 * messages given to notifyClients are copied into the records and announced to clients, while
 * other messages are announced without leaving a record. The history is trimmed by group id, not
 * by number of records: it holds the current group and the one before it.
 */
#include "core/objects/qposchannel.h"
#include "tests/core/objects/objecttesthelpers.h"

#include <gtest/gtest.h>

using namespace objecttest;

namespace {

// auxCamera2 is left untouched on purpose, so the copy can be checked for its default of -1 as
// well as for the values set here.
QIfPtr<QTestPosEventNotify> posEvent(qint64 groupId, qint64 id)
{
    auto msg = make<QTestPosEventNotify>();
    auto *data = static_cast<QPosEventNotifyData *>(msg->data());
    data->event.groupId = groupId;
    data->event.id = id;
    data->event.name = QStringLiteral("line %1").arg(id);
    data->auxCamera1 = 3;
    return msg;
}

std::vector<qint64> groups(IfPosChannel *channel)
{
    std::vector<qint64> result;
    for (const QPosEventNotifyData &record : channel->records())
        result.push_back(record.event.groupId);
    return result;
}

TEST(QPosChannel, KeepsThePreviousGroupAndTheCurrentOne)
{
    QIfPtr<QPosChannel> channel(new QPosChannel(nullptr, QString()));
    Watch messages(channel->messageNotify());

    qint64 id = 0;
    for (qint64 group : {1, 1, 2, 2, 3})
        EXPECT_TRUE(channel->notifyClients(posEvent(group, ++id)));
    // The first event of group 3 pushes out group 1 as a whole. Group 2 stays with both of its
    // records because it is now the previous group.
    EXPECT_EQ(groups(channel), (std::vector<qint64>{2, 2, 3}));

    channel->notifyClients(posEvent(3, ++id));
    EXPECT_EQ(groups(channel), (std::vector<qint64>{2, 2, 3, 3}));

    // A new group drops both records of group 2 in one step, while another event of group 3, as
    // above, drops nothing.
    channel->notifyClients(posEvent(4, ++id));
    EXPECT_EQ(groups(channel), (std::vector<qint64>{3, 3, 4}));
    // Five events from the loop plus two single ones. Dropping old records does not reduce or add
    // announcements.
    EXPECT_EQ(messages->count(), 7);

    // Every field is copied.
    const QPosEventNotifyData last = channel->records().last();
    EXPECT_EQ(last.event.id, id);
    EXPECT_EQ(last.event.name, QStringLiteral("line %1").arg(id));
    EXPECT_EQ(last.auxCamera1, 3);
    EXPECT_EQ(last.auxCamera2, -1);
}

TEST(QPosChannel, OtherMessagesPassWithoutARecord)
{
    QIfPtr<QPosChannel> channel(new QPosChannel(nullptr, QString()));
    Watch messages(channel->messageNotify());
    auto msg = make<QTestMsg>();

    EXPECT_TRUE(channel->notifyClients(msg));
    EXPECT_FALSE(channel->notifyClients(nullptr));
    EXPECT_EQ(messages->count(), 1);
    EXPECT_TRUE(channel->records().isEmpty());
    EXPECT_EQ(msg->refCount(), 1); // the query's reference was given back
}

} // namespace

namespace {

TEST(QPosEventNotifyData, DefaultRecordHasTheWireDefaults)
{
    // The defaults matter because a record that nobody filled in must read as -1, not as a valid
    // number 0.
    auto msg = make<QTestPosEventNotify>();
    const auto *data = static_cast<const QPosEventNotifyData *>(msg->data());
    EXPECT_EQ(data->event.groupId, -1);
    EXPECT_EQ(data->event.transactionId, -1);
    EXPECT_EQ(data->event.cashier, -1);
    EXPECT_EQ(data->auxCamera1, -1);
    EXPECT_EQ(data->auxCamera2, -1);
    // Fixed part of the event (196 bytes, eleven empty texts) plus two cameras.
    EXPECT_EQ(msg->binarySize(), 204);
}

} // namespace
