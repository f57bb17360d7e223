#include "client/config/qserversview.h"
#include "client/config/qtoolboxaddserverdialog.h"
#include "client/views/qdevicetreewidget.h"
#include "client/views/qxmlcombobox.h"
#include "client/views/qxmltreewidgetitem.h"
#include "tests/client/config/recorderfixture.h"
#include "core/messaging/ifmsg.h"
#include "messages/qtarnmessages.h"
#include "tests/client/layouts/modaldriver.h"

#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

using layoutview::ModalDriver;
using viewstest::entries;

class ServersViewTest : public configtest::RecorderFixture
{
protected:
    void SetUp() override
    {
        RecorderFixture::SetUp();
        ASSERT_TRUE(QToolboxAddServerDialog::addServer(&kiv, nullptr, QStringLiteral("127.0.0.1"),
                                                       sim.port(), Login, Password, serverId));
        // Logged in: the cameras are in the description.
        const auto connected = [this] {
            const QIfPtr<IfCmd> state = QToolboxAddServerDialog::requestServerState(&kiv, serverId);
            if (!state || !kivtest::waitUntil([&] { return state->isFinished(); }, 5000)
                || !state->isSucceeded())
                return false;
            const auto *answer = static_cast<const QTarnGetServerStateResponse *>(state->response());
            return answer->state == QStringLiteral("Connected");
        };
        ASSERT_TRUE(kivtest::waitUntil(connected, 20000));
    }

    QString serverId;
};

TEST_F(ServersViewTest, FirstRefreshFillsTheTreeOfTheCurrentDevice)
{
    current->setDevice(serverId);
    QServersView view(&kiv, QStringLiteral("ServersView"), nullptr, nullptr, QContextData());
    EXPECT_EQ(view.objectName(), QStringLiteral("QServersView"));
    EXPECT_EQ(view.devicesBox()->selectedObject(), serverId);
    EXPECT_EQ(view.devicesWidget()->columnCount(), 2);
    EXPECT_TRUE(view.devicesWidget()->dragEnabled());
    // At once, not at the next device notice.
    EXPECT_EQ(entries(view.devicesWidget()), (QStringList{camera(serverId, 0), camera(serverId, 1)}));
}

TEST_F(ServersViewTest, ChosenDeviceFollowsTheCurrentDeviceBothWays)
{
    QServersView view(&kiv, QStringLiteral("ServersView"), nullptr, nullptr, QContextData());
    EXPECT_TRUE(view.devicesBox()->selectedObject().isEmpty());
    EXPECT_EQ(view.devicesWidget()->topLevelItemCount(), 0);
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return view.devicesBox()->objectAt(1) == serverId; }, 20000));

    current->setDevice(serverId);
    EXPECT_EQ(view.devicesBox()->selectedObject(), serverId);
    EXPECT_TRUE(entries(view.devicesWidget()).contains(camera(serverId, 0)));

    // Choosing in the box makes the device current.
    current->setDevice(QString());
    view.devicesBox()->setSelectedObject(serverId);
    EXPECT_EQ(current->device(), serverId);
}

TEST_F(ServersViewTest, ItemMenuOnlyForTheAdministrator)
{
    current->setDevice(serverId);
    QServersView view(&kiv, QStringLiteral("ServersView"), nullptr, nullptr, QContextData());
    {
        ModalDriver driver;
        emit view.devicesWidget()->itemRightClicked(camera(serverId, 0));
        kivtest::pumpFor(30);
        EXPECT_TRUE(driver.seen.isEmpty());
    }
    admin.setLoggedIn(true);
    ModalDriver driver;
    driver.then(ModalDriver::closeWindow());
    driver.then(ModalDriver::closeWindow());
    emit view.devicesWidget()->itemRightClicked(camera(serverId, 0));
    emit view.devicesWidget()->itemRightClicked(QStringLiteral("tarn.001"));
    // A shortcut only for objects with an action.
    EXPECT_EQ(driver.seen,
              (QStringList{"Change icon...|Assign shortcut ...", "Change icon..."}));
}

TEST_F(ServersViewTest, IconChoiceSetsOrResetsTheObjectIcon)
{
    current->setDevice(serverId);
    icons.names = {QStringLiteral("camera"), QStringLiteral("dome")};
    QServersView view(&kiv, QStringLiteral("ServersView"), nullptr, nullptr, QContextData());
    admin.setLoggedIn(true);
    const QString object = camera(serverId, 0);
    ModalDriver driver;
    driver.then(ModalDriver::chooseMenuEntry(QStringLiteral("Change icon...")));
    driver.then([](QWidget *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("restoreDefaultButton"))->click();
    });
    driver.then(ModalDriver::chooseMenuEntry(QStringLiteral("Change icon...")));
    driver.then(ModalDriver::closeWindow());
    emit view.devicesWidget()->itemRightClicked(object);
    emit view.devicesWidget()->itemRightClicked(object);
    EXPECT_EQ(driver.seen, (QStringList{"Change icon...|Assign shortcut ...", "Choose icon",
                                        "Change icon...|Assign shortcut ...", "Choose icon"}));
    // Restoring the default drops the alias; cancelling changes nothing.
    EXPECT_EQ(icons.calls, QStringList{QStringLiteral("reset %1").arg(object)});
}

} // namespace
