#include "core/network/qmsgsendbuffer.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>

namespace {

QByteArray filled(char c, int n)
{
    return QByteArray(n, c);
}

void put(QMsgSendBuffer &buffer, const QByteArray &bytes)
{
    ASSERT_TRUE(buffer.reserve(bytes.size()));
    buffer.append(bytes.constData(), bytes.size());
}

QByteArray readableBytes(const QMsgSendBuffer &buffer)
{
    return QByteArray(buffer.readPointer(), buffer.readable());
}

} // namespace

TEST(QMsgSendBuffer, RefusesMoreThanTheFreeSpace)
{
    QMsgSendBuffer buffer(100);
    EXPECT_FALSE(buffer.reserve(101));
    put(buffer, filled('a', 60));
    EXPECT_FALSE(buffer.reserve(41));
    EXPECT_TRUE(buffer.reserve(40));
    EXPECT_EQ(buffer.used(), 60);
}

TEST(QMsgSendBuffer, WrapsToTheStartAndKeepsTheOrder)
{
    QMsgSendBuffer buffer(100);
    put(buffer, filled('a', 60));
    buffer.consume(50);
    EXPECT_EQ(buffer.readOffset(), 50);
    EXPECT_EQ(buffer.readable(), 10);

    // 45 bytes do not fit behind the write position (40 left) but do before
    // the read position: the write position wraps.
    put(buffer, filled('b', 45));
    EXPECT_EQ(buffer.writeOffset(), 45);
    EXPECT_EQ(buffer.used(), 55);
    // Bytes after the wrap wait until the tail has been written.
    EXPECT_EQ(readableBytes(buffer), filled('a', 10));

    // Five more would make the write position meet the read position.
    EXPECT_FALSE(buffer.reserve(5));
    put(buffer, filled('c', 4));

    buffer.consume(10);
    EXPECT_EQ(buffer.readOffset(), 0);
    EXPECT_EQ(readableBytes(buffer), filled('b', 45) + filled('c', 4));
    buffer.consume(49);
    EXPECT_EQ(buffer.used(), 0);
}

TEST(QMsgSendBuffer, WrapNeedsRoomStrictlyBeforeTheReadPosition)
{
    QMsgSendBuffer buffer(100);
    put(buffer, filled('a', 90));
    buffer.consume(20); // read 20, write 90
    EXPECT_FALSE(buffer.reserve(20)); // 10 behind, and 20 is not < 20 before
    EXPECT_TRUE(buffer.reserve(19));
}

TEST(QMsgSendBuffer, EmptyBufferRestartsAtTheStart)
{
    QMsgSendBuffer buffer(100);
    put(buffer, filled('a', 70));
    buffer.consume(70);
    EXPECT_EQ(buffer.used(), 0);
    // The whole capacity is usable again in one piece.
    put(buffer, filled('b', 100));
    EXPECT_EQ(buffer.readOffset(), 0);
    EXPECT_EQ(readableBytes(buffer), filled('b', 100));
}
