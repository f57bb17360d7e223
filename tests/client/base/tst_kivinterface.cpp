/*
 * Checks that a class given nothing but a KivInterface pointer reaches the managers through its
 * accessors, and that Qt's casts by type and by string lead from a QObject to the right interface.
 */
#include "client/app/qsettingsmanager.h"
#include "client/base/kivinterface.h"
#include "tests/client/app/fakekiv.h"

#include <gtest/gtest.h>

namespace {

// A manager built against the application interface alone.
class SettingsUser
{
public:
    explicit SettingsUser(KivInterface *application) : m_application(application) {}
    // Asks the application on each call instead of keeping the result, so a user built before
    // setSettings still sees the manager set later.
    SettingsManagerInterface *settings() const { return m_application->settings(); }
    PTZManagerInterface *ptz() const { return m_application->ptz(); }

private:
    KivInterface *const m_application;
};

TEST(KivInterfaceTest, ManagersAreReachedOnlyThroughTheirAccessor)
{
    FakeKiv kiv;
    QSettingsManager settings;
    SettingsUser user(&kiv);
    EXPECT_EQ(user.settings(), nullptr);
    EXPECT_EQ(user.ptz(), nullptr); // no PTZ manager yet
    kiv.setSettings(&settings);
    EXPECT_EQ(user.settings(), &settings);
    EXPECT_EQ(user.ptz(), nullptr);
}

TEST(KivInterfaceTest, InterfaceCastAnswersIdAndName)
{
    FakeKiv kiv;
    QObject *object = &kiv;
    // The implicit upcast gives the address the casts must return; with several bases it can
    // differ from the address of the QObject.
    KivInterface *face = &kiv;
    EXPECT_EQ(qobject_cast<KivInterface *>(object), face);
    EXPECT_EQ(object->qt_metacast("com.tesmo.Kiv.KivInterface/1.0"), face);
    EXPECT_EQ(object->qt_metacast("KivInterface"), face);
    // An interface the object does not implement yields null.
    EXPECT_EQ(object->qt_metacast("com.tesmo.Kiv.SettingsManagerInterface/1.0"), nullptr);

    QSettingsManager settings;
    QObject *manager = &settings;
    SettingsManagerInterface *managerFace = &settings;
    EXPECT_EQ(qobject_cast<SettingsManagerInterface *>(manager), managerFace);
    EXPECT_EQ(manager->qt_metacast("SettingsManagerInterface"), managerFace);
}

} // namespace
