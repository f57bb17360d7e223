/*
 * Checks an object proxy from the client side and from the provider side, then the factory that
 * builds proxies by name. A client sends commands into the proxy, which passes them to the
 * attached provider or, with none attached, finishes them itself. In the other direction, messages
 * handed to the proxy come out through its message notifier. The tests run synchronously: a
 * recording provider and notifier watches are read straight after the call under test. Reference
 * counts are compared along the way, because the interfaces of a proxy share a single count.
 */
#include "core/objects/qaudiochannel.h"
#include "core/objects/qdoor.h"
#include "core/objects/qinput.h"
#include "core/objects/qobjectfactory.h"
#include "core/objects/qobjectproxy.h"
#include "core/objects/qoutput.h"
#include "core/objects/qposchannel.h"
#include "core/objects/qvideochannel.h"
#include "tests/core/objects/objecttesthelpers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace objecttest;

namespace {

TEST(QObjectProxy, CommandWithoutProviderFailsWithTenBeforeSendReturns)
{
    QIfPtr<QObjectProxy> proxy(new QObjectProxy(nullptr, QStringLiteral("object.test")));
    auto cmd = make<QTestCmd>();
    Watch finished(cmd->notifier());

    proxy->sendCommand(cmd);
    EXPECT_EQ(cmd->resultCode(), QCmdResult::NoDestination);
    // One notification is already counted here without running an event loop, so the failure
    // reaches the sender before sendCommand returns.
    EXPECT_EQ(finished->count(), 1);

    // A message ignores the failure; a null item is ignored.
    auto msg = make<QTestMsg>();
    proxy->sendCommand(msg);
    EXPECT_TRUE(msg->isPending());
    proxy->sendCommand(nullptr);
}

TEST(QObjectProxy, AttachedProviderReceivesCommands)
{
    QIfPtr<QObjectProxy> proxy(new QObjectProxy(nullptr, QString()));
    RecordingProvider first;
    RecordingProvider second;
    Watch connection(proxy->connectionNotify());

    EXPECT_FALSE(proxy->isConnected());
    EXPECT_FALSE(proxy->attach(nullptr));
    EXPECT_TRUE(proxy->attach(&first));
    EXPECT_FALSE(proxy->attach(&second)); // the first provider stays
    EXPECT_TRUE(proxy->isConnected());
    EXPECT_EQ(connection->count(), 1);
    // The connection notifier carries no object, so a listener has to ask the proxy for its new
    // state through isConnected.
    EXPECT_EQ(connection->lastObject(), nullptr);

    auto cmd = make<QTestCmd>();
    proxy->sendCommand(cmd);
    EXPECT_TRUE(cmd->isPending());
    ASSERT_EQ(first.posted.size(), 1u);
    // The provider gets the very item the client sent, seen through its message base, and not a
    // copy. The command stays pending because the recording provider does not complete it.
    EXPECT_EQ(first.posted[0].get(), static_cast<IfMsgBase *>(cmd.get()));
    EXPECT_TRUE(second.posted.empty());

    EXPECT_TRUE(proxy->detach());
    EXPECT_FALSE(proxy->detach());
    EXPECT_FALSE(proxy->isConnected());
    EXPECT_EQ(connection->count(), 2);

    // Detached again: back to code 10.
    auto late = make<QTestCmd>();
    proxy->sendCommand(late);
    EXPECT_EQ(late->resultCode(), QCmdResult::NoDestination);
    EXPECT_EQ(first.posted.size(), 1u);

    // Attach does not count the provider.
    EXPECT_EQ(proxy->refCount(), 1);
}

TEST(QObjectProxy, NotifyClientsFiresMessageNotifier)
{
    QIfPtr<QObjectProxy> proxy(new QObjectProxy(nullptr, QString()));
    Watch messages(proxy->messageNotify());
    auto msg = make<QTestMsg>();

    EXPECT_FALSE(proxy->notifyClients(nullptr));
    EXPECT_TRUE(proxy->notifyClients(msg));
    EXPECT_EQ(messages->count(), 1);
    EXPECT_EQ(messages->lastObject(), static_cast<IfUnknownInterface *>(msg.get()));
}

// Input proxies have a client face and a service face. Whichever face is asked, the same interface
// id has to lead to the same address, and references taken through either face land on one count.
TEST(QObjectProxy, BothFacesShareOneCountAndAnswerInOrder)
{
    auto *input = new QInput(nullptr, QString());
    QIfPtr<IfInput> client(input);

    const auto service = QIfPtr<IfInputService>::query(client);
    ASSERT_TRUE(service);
    EXPECT_EQ(service.get(), static_cast<IfInputService *>(input));
    // One reference belongs to client and one to service.
    EXPECT_EQ(client->refCount(), 2);

    void *face = nullptr;
    ASSERT_TRUE(service->queryInterface(IfUnknownObject::IID, &face));
    // The void pointer must hold the address of exactly this base, since the caller casts it
    // straight back to that type. With several bases the addresses can differ, hence the explicit
    // inner cast.
    EXPECT_EQ(face, static_cast<void *>(static_cast<IfInput *>(input)));
    // A successful queryInterface adds a reference that the caller has to give back. The final
    // count of 2 fails if one of these releases is left out.
    static_cast<IfInput *>(face)->release();

    ASSERT_TRUE(service->queryInterface(IfObjectProxy::IID, &face));
    EXPECT_EQ(face, static_cast<void *>(static_cast<IfObjectProxy *>(input)));
    static_cast<IfObjectProxy *>(face)->release();

    ASSERT_TRUE(client->queryInterface(IfObjectProxyService::IID, &face));
    EXPECT_EQ(face, static_cast<void *>(static_cast<IfObjectProxyService *>(input)));
    static_cast<IfObjectProxyService *>(face)->release();

    EXPECT_FALSE(client->queryInterface(IfOutput::IID, &face));
    // face still held the address from the previous query, so this shows that a failed query
    // overwrites the out pointer with null.
    EXPECT_EQ(face, nullptr);
    EXPECT_FALSE(client->queryInterface(IfUnknownInterface::IID, &face));
    EXPECT_EQ(client->refCount(), 2);
}

// Builds a reader that fetches the name through interface I, so one table can hold proxies whose
// name methods belong to different interfaces. An object without that interface yields a marker
// text instead of a null access.
template <class I>
std::function<QString(IfUnknownObject *)> nameOf()
{
    return [](IfUnknownObject *object) {
        const auto face = QIfPtr<I>::query(object);
        return face ? face->name() : QStringLiteral("<no face>");
    };
}

TEST(QObjectFactory, MakesProxiesWithDefaultNamesNumberedFromOne)
{
    QIfPtr<IfObjectFactory> video(new QObjectFactory<QVideoChannel>(nullptr));
    QIfPtr<IfObjectFactory> audio(new QObjectFactory<QAudioChannel>(nullptr));
    QIfPtr<IfObjectFactory> input(new QObjectFactory<QInput>(nullptr));
    QIfPtr<IfObjectFactory> output(new QObjectFactory<QOutput>(nullptr));
    QIfPtr<IfObjectFactory> door(new QObjectFactory<QDoor>(nullptr));

    // The default number is the last part of a full name plus one: "..3" gives "Input 4" and
    // "..11" gives "Door 12". A short name such as "input.tarn" has no such part and gets number
    // 1.
    const struct
    {
        IfObjectFactory *factory;
        const char *objectName;
        const char *expected;
        std::function<QString(IfUnknownObject *)> read;
    } cases[] = {
        {input, "input..live..0..tarn.001..3", "Input 4", nameOf<IfInput>()},
        {input, "input.tarn", "Input 1", nameOf<IfInput>()},
        {input, "input..arch..1..tarn.001..0", "Input 1", nameOf<IfInput>()},
        {video, "video..live..0..tarn.001..4", "C5", nameOf<IfVideoChannel>()},
        {video, "video.x", "C1", nameOf<IfVideoChannel>()},
        {audio, "audio..live..0..tarn.001..1", "Audio 2", nameOf<IfAudioChannel>()},
        {output, "output..live..0..tarn.001..9", "Output 10", nameOf<IfOutput>()},
        {door, "door..live..0..tarn.001..11", "Door 12", nameOf<IfDoor>()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.objectName);
        IfUnknownObject *object = nullptr;
        ASSERT_TRUE(c.factory->create(QString::fromLatin1(c.objectName), &object));
        // create hands over a reference along with the pointer. adopt takes it without adding
        // another, so the count below is 1 and the object goes away at the end of the pass.
        auto held = QIfPtr<IfUnknownObject>::adopt(object);
        EXPECT_EQ(object->refCount(), 1);
        EXPECT_EQ(c.read(object), QString::fromLatin1(c.expected));
    }
}

TEST(QObjectFactory, NullOutDestroysTheNewObject)
{
    QIfPtr<IfObjectFactory> factory(new QObjectFactory<QObjectProxy>(nullptr));
    EXPECT_FALSE(factory->create(QStringLiteral("object.x"), nullptr));

    IfUnknownObject *object = nullptr;
    ASSERT_TRUE(factory->create(QStringLiteral("object.x"), &object));
    auto held = QIfPtr<IfUnknownObject>::adopt(object);
    // The temporary pointer releases the queried reference at the end of the statement, so held
    // remains the owner.
    EXPECT_TRUE(QIfPtr<IfObjectProxy>::query(object));
    EXPECT_FALSE(QIfPtr<IfVideoChannel>::query(object));
}

} // namespace
