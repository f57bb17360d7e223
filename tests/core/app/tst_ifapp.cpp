#include "core/app/ifapp.h"
#include "core/app/qifptr.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the core application: every service missing.
class NullApp final : public QUnknownInterface<IfApp>
{
public:
    IfCmdLine *cmdLine() override { return nullptr; }
    IfAppLog *log() override { return nullptr; }
    IfPluginManager *pluginManager() override { return nullptr; }
    IfObjectManager *objectManager() override { return nullptr; }
    IfTaskQueue *cpuThreadPool() override { return nullptr; }
    IfTaskQueue *taskThreadPool() override { return nullptr; }
    IfTaskScheduler *taskScheduler() override { return nullptr; }
    IfFrameAllocator *frameAllocator() override { return nullptr; }
    IfConnectionManager *connectionManager() override { return nullptr; }
    IfSettingsManager *settingsManager() override { return nullptr; }
    IfIoManager *ioManager() override { return nullptr; }
    IfDeviceManager *deviceManager() override { return nullptr; }
    IfSchedulerItemFactory *schedulerItemFactory() override { return nullptr; }
    IfNetworkManager *networkManager() override { return nullptr; }
    IfArchive *archive() override { return nullptr; }
    IfNetworkCmdDispatcher *networkCmdDispatcher() override { return nullptr; }
};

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
    NullApp app;
    IfApp *face = &app;
    void *out = nullptr;
    EXPECT_TRUE(face->queryInterface(IfApp::IID, &out));
    EXPECT_EQ(out, static_cast<void *>(face));
    EXPECT_TRUE(face->queryInterface(IfUnknownInterface::IID, &out));
    EXPECT_EQ(out, static_cast<void *>(face));
    EXPECT_EQ(queryUncounted<IfApp>(face), face);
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
    EXPECT_FALSE(QIfPtr<IfUnknownObject>::query(object.get()).isNull());
    EXPECT_EQ(object->refCount(), 2);

    managed->init(nullptr, QStringLiteral("plugin.object"));
    managed->start();
    managed->stop();
    managed->exit();
    EXPECT_EQ(object->calls, QStringLiteral("init:plugin.object start stop exit"));
}

} // namespace
