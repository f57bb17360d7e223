/*
 * Checks how two kinds of interface object answer queryInterface for their own interface and its
 * bases. The application face hands out plain pointers without counting, while a managed object is
 * counted and a smart pointer obtained by query holds one reference. The lifecycle calls go
 * through the queried interface and are read back from a string on the concrete class.
 */
#include "core/app/ifapp.h"
#include "core/app/qifptr.h"
#include "tests/core/fakeapp.h"

#include <gtest/gtest.h>

namespace {

class CountingManagedObject final : public QUnknownObject<IfManagedObject>
{
public:
    void init(IfObjectManager *, const QString &name) override { calls += QStringLiteral("init:") + name + ' '; }
    void start() override { calls += QStringLiteral("start "); }
    void stop() override { calls += QStringLiteral("stop "); }
    void exit() override { calls += QStringLiteral("exit"); }
    QString calls;
};

TEST(IfAppTest, AppFaceAnswersItsChainWithoutCounting)
{
    // Every service missing.
    kivtest::FakeApp app;
    IfApp *face = &app;
    void *out = nullptr;
    EXPECT_TRUE(face->queryInterface(IfApp::IID, &out));
    EXPECT_EQ(out, static_cast<void *>(face));
    EXPECT_TRUE(face->queryInterface(IfUnknownInterface::IID, &out));
    EXPECT_EQ(out, static_cast<void *>(face));
    EXPECT_EQ(queryUncounted<IfApp>(face), face);
    // The pointer still holds the face from the query before, so the null checked next shows that
    // a refusal overwrites it.
    EXPECT_FALSE(face->queryInterface(IfManagedObject::IID, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(IfApp::IID.toString(), QStringLiteral("{E014BFD3-8500-4693-863C-57B8C38D7543}"));
}

TEST(IfAppTest, ManagedObjectIsCountedAndAnswersItsChain)
{
    EXPECT_EQ(IfManagedObject::IID.toString(), QStringLiteral("{B1EEF14A-835D-4023-A8D6-90EA0D1F88BE}"));
    QIfPtr<CountingManagedObject> object(new CountingManagedObject);
    QIfPtr<IfManagedObject> managed = QIfPtr<IfManagedObject>::query(object.get());
    ASSERT_FALSE(managed.isNull());
    EXPECT_EQ(object->refCount(), 2);
    // The temporary pointer drops its reference at the end of the statement, so the count is back
    // at 2.
    EXPECT_FALSE(QIfPtr<IfUnknownObject>::query(object.get()).isNull());
    EXPECT_EQ(object->refCount(), 2);

    managed->init(nullptr, QStringLiteral("plugin.object"));
    managed->start();
    managed->stop();
    managed->exit();
    EXPECT_EQ(object->calls, QStringLiteral("init:plugin.object start stop exit"));
}

} // namespace
