// The shortcut page in the whole client, connected to the simulated recorder:
// what its lists call the application windows and the recorder's objects.

#include "client/assembly/qkiv.h"
#include "client/config/qserversview.h"
#include "client/input/shortcuts/qactionshortcutconfigsubview.h"
#include "client/input/shortcuts/qactionshortcutconfigview.h"
#include "client/views/qdevicetreewidget.h"
#include "client/views/qmainapplicationwindow.h"
#include "client/views/qxmlcombobox.h"
#include "client/views/qxmltreewidget.h"
#include "client/views/qxmltreewidgetitem.h"
#include "core/app/qcorepluginmanager.h"
#include "core/assembly/qapp.h"
#include "plugins/tarn/qplugincoredevicetarn.h"

#include "tests/client/views/mainviewfixture.h"
#include "tests/client/views/xmlcombopick.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QTreeWidgetItemIterator>

#include <memory>

namespace {

constexpr int ShortcutWaitMs = 20000;

class ShortcutPageTest : public mainviewtest::MainViewFixture
{
protected:
    void prepareCore(QApp *core) override
    {
        static_cast<QCorePluginManager *>(core->pluginManager())
            ->addPlugin(new QPluginCoreDeviceTarn(QStringLiteral("kiv")));
    }

    void SetUp() override
    {
        MainViewFixture::SetUp();
        cameras.sim.setUser(QStringLiteral("admin"), QStringLiteral("secret"));
        cameras.sim.setRecorderName(QStringLiteral("Simulated recorder"));
        cameras.sim.setCamera(0, QStringLiteral("Gate"));
        // The audio channel, the second input and the output come without names.
        cameras.sim.setObjectMasks(0x1, 0x3, 0x1);
        cameras.sim.setInputName(0, QStringLiteral("Door"));
        ASSERT_NO_FATAL_FAILURE(cameras.start(1, 160, 90, 10, true));
        ASSERT_EQ(storeRecorderList(QStringLiteral("tarnsim"), cameras.sim.port(),
                                    QStringLiteral("admin"), QStringLiteral("secret")),
                  QSettings::NoError);
        window = new QMainApplicationWindow(kiv(), QStringLiteral("window.n0"));
        window->show();
        ASSERT_TRUE(
            kiv()->connection()->connect(QStringLiteral("tarnsim"), QStringLiteral("Simulator")));
    }

    void TearDown() override
    {
        cameras.live.stop();
        delete window.data();
        if (kiv())
            kiv()->connection()->disconnect();
        cameras.stop();
        MainViewFixture::TearDown();
    }

    // "object|text" of every entry of a tree that names an object, in order.
    static QStringList entries(QTreeWidget *tree)
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QString object = static_cast<QXmlTreeWidgetItem *>(*it)->object();
            if (!object.isEmpty())
                out << object + QLatin1Char('|') + (*it)->text(0);
        }
        return out;
    }

    mainviewtest::SimulatedCameras cameras;
    QPointer<QMainApplicationWindow> window;
};

// "Edit shortcuts for" lists each application window by its title, never by
// its internal name, and each object of the recorder by the name the Servers
// tab shows for it, also where the recorder gives the object none.
TEST_F(ShortcutPageTest, ListsWindowsByTitleAndObjectsAsTheServersTabNamesThem)
{
    std::unique_ptr<QViewWidget> servers(kiv()->views()->createView(
        nullptr, QStringLiteral("ServersView"), nullptr, nullptr, QContextData()));
    auto *serversView = qobject_cast<QServersView *>(servers.get());
    ASSERT_NE(serversView, nullptr);
    QTreeWidget *devices = serversView->devicesWidget();
    const QString audio = QStringLiteral("audio..live..0..tarn.001..0");
    const QString recorder = QStringLiteral("tarn.001");
    ASSERT_TRUE(kivtest::waitUntil(
        [&] {
            // The recorder chosen in its box once it is connected.
            if (serversView->devicesBox()->selectedObject() != recorder)
                serversView->devicesBox()->setSelectedObject(recorder);
            return entries(devices).contains(audio + QStringLiteral("|Audio 1"));
        },
        ShortcutWaitMs))
        << entries(devices).join(QLatin1Char(',')).toStdString();
    const QStringList named = entries(devices);

    std::unique_ptr<QViewWidget> page(kiv()->views()->createView(
        nullptr, QStringLiteral("ShortcutConfigView"), nullptr, nullptr, QContextData()));
    auto *config = qobject_cast<QActionShortcutConfigView *>(page.get());
    ASSERT_NE(config, nullptr);
    config->resize(700, 500);
    config->show();
    QActionShortcutConfigSubView *tab = config->globalTab();
    ASSERT_TRUE(kivtest::waitUntil([&] { return tab->categoryComboBox()->isVisible(); }));

    const struct
    {
        const char *category;
        QStringList expected; // "object|text" beside those the Servers tab names
        const char *objectType; // the objects the Servers tab names, listed alike
    } cases[] = {
        {"Windows",
         {"current.window.n0|Activate \"Window 1\"", "window.n0|Show \"Window 1\""},
         nullptr},
        {"Audio", {}, "audio.."},
        {"IO", {}, "input.."},
        {"IO", {}, "output.."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.category);
        ASSERT_NO_FATAL_FAILURE(viewstest::pickInPopup(
            tab->categoryComboBox(), QLatin1String(c.category), viewstest::PickBy::Mouse));
        const QStringList listed = entries(tab->actionTreeWidget());
        for (const QString &entry : c.expected)
            EXPECT_TRUE(listed.contains(entry)) << listed.join(QLatin1Char(',')).toStdString();
        // No text names a window by its internal name.
        EXPECT_TRUE(listed.filter(QRegularExpression(QStringLiteral("\\|.*window\\.n"))).isEmpty())
            << listed.join(QLatin1Char(',')).toStdString();
        if (c.objectType) {
            const QStringList objects = named.filter(QRegularExpression(
                QLatin1Char('^') + QRegularExpression::escape(QLatin1String(c.objectType))));
            ASSERT_FALSE(objects.isEmpty());
            for (const QString &object : objects)
                EXPECT_TRUE(listed.contains(object)) << object.toStdString() << " in "
                                                     << listed.join(QLatin1Char(',')).toStdString();
        }
    }
}

} // namespace
