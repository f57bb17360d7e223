/*
 * Fills scheduler commands, writes their requests to bytes and reads those bytes into a second
 * command, checking both the exact layout and that no value is lost. Both tests go through one
 * helper that also holds the announced size against what is written.
 */
#include "schedulertesthelpers.h"

#include "core/messaging/qmsgbinaryreader.h"
#include "core/messaging/qmsgbinarywriter.h"

#include <gtest/gtest.h>

using namespace schedulertest;

namespace {
template<class T> QByteArray requestBytes(const QIfPtr<T> &command)
{
    // The buffer is exactly as large as the command announces, so a writer that stops short or
    // runs over fails here.
    QByteArray bytes(command->requestBinarySize(), Qt::Uninitialized);
    QMsgBinaryWriter writer(bytes);
    EXPECT_TRUE(command->writeRequestBinary(writer));
    EXPECT_TRUE(writer.atEnd());
    return bytes;
}
} // namespace

TEST(SchedulerCommands, RequestsBeginWithTaskAndItemAndTheWeekHasNoCount)
{
    const QIfPtr<QSetTimeTable> set = makeCommand<QSetTimeTable>();
    request(set).taskName = QStringLiteral("T");
    request(set).itemName = QStringLiteral("I");
    request(set).title = QStringLiteral("W");
    request(set).week[0] = true;
    request(set).week[671] = true;
    const QByteArray bytes = requestBytes(set);
    // Three texts of one unit each, then one byte per quarter hour.
    ASSERT_EQ(bytes.size(), 3 * (4 + 2) + 672);
    // A text is a four-byte count, low byte first, then two bytes per unit. The explicit length 6
    // keeps the embedded zeros.
    EXPECT_EQ(bytes.mid(0, 6), QByteArray("\x01\0\0\0T\0", 6));
    EXPECT_EQ(bytes.at(18), 1);
    EXPECT_EQ(bytes.at(19), 0);
    EXPECT_EQ(bytes.back(), 1);

    const QIfPtr<QSetTimeTable> copy = makeCommand<QSetTimeTable>();
    QMsgBinaryReader reader(bytes);
    ASSERT_TRUE(copy->readRequestBinary(reader));
    EXPECT_EQ(request(copy).title, "W");
    EXPECT_EQ(request(copy).week, request(set).week);
}

TEST(SchedulerCommands, ProgramArgumentsTravelAsAList)
{
    const QIfPtr<QSetStartProgram> set = makeCommand<QSetStartProgram>();
    request(set).programName = QStringLiteral("p");
    // A space inside one argument and an empty last one would be lost if the arguments were joined
    // into one string.
    request(set).programArgs = QStringList {QStringLiteral("a b"), QString()};
    const QIfPtr<QSetStartProgram> copy = makeCommand<QSetStartProgram>();
    const QByteArray bytes = requestBytes(set);
    QMsgBinaryReader reader(bytes);
    ASSERT_TRUE(copy->readRequestBinary(reader));
    EXPECT_EQ(request(copy).programArgs, (QStringList {QStringLiteral("a b"), QString()}));

    // A Get request is the address alone; a Set response is empty.
    const QIfPtr<QGetStartProgram> get = makeCommand<QGetStartProgram>();
    request(get).taskName = QStringLiteral("task");
    // "task" takes 4 + 4 * 2 bytes, the empty item name just its count.
    EXPECT_EQ(get->requestBinarySize(), 4 + 8 + 4);
    EXPECT_EQ(set->responseBinarySize(), 0);
}
