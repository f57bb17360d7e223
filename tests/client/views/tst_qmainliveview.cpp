// kivtest: own display (the test grabs the screen)
// The live main view end to end: a real client against the simulated
// recorder, a docked left panel with its default tabs and a 2x2 grid of live
// cameras in the centre, checked on a picture of the screen.

#include "client/app/qconnectionaddress.h"
#include "client/assembly/qkiv.h"
#include "client/base/gridlayoutmanagerinterface.h"
#include "client/base/gridlayoutsettingsinterface.h"
#include "client/base/qobjectid.h"
#include "client/base/settingsinterface.h"
#include "client/base/viewmanagerinterface.h"
#include "client/layouts/qgridlayoutview.h"
#include "client/layouts/qgridlayoutviewhost.h"
#include "client/views/qmainliveview.h"
#include "client/views/qmainviewpanel.h"
#include "client/views/qmainviewpanelgeometry.h"
#include "client/views/qmainviewpanelitem.h"
#include "client/views/qpanelitemtabwidget.h"
#include "core/app/ifiomanager.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qcorepluginmanager.h"
#include "core/assembly/qapp.h"
#include "core/messaging/qcmdwait.h"
#include "core/objects/ifdeviceinfo.h"
#include "core/objects/ifdevicemanager.h"
#include "core/objects/ifobjectproxy.h"
#include "messages/qtarnmessages.h"
#include "plugins/tarn/qplugincoredevicetarn.h"
#include "tools/tarnsim/tarnsim.h"

#include "tests/support/kivtest.h"
#include "tests/client/views/mainviewfixture.h"
#include "tests/client/widgettest.h"

#include <QtCore/QSet>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <memory>


namespace {

// Sets the number of simulated cameras, grid areas and expected tiles together. Two places hold
// the same count in another form and must change with it: the camera masks 0xf in SetUp(), four
// set bits, and the layout type "layout.grid2x2c4", whose area count the test compares with this
// constant.
constexpr int LiveViewCameras = 4;
constexpr int PictureWidth = 320;
constexpr int PictureHeight = 240;
const QString DeviceId = QStringLiteral("tarn.001");
const QString ConnectionManager = QStringLiteral("object.TarnConnectionManager..kiv");

// Makes a command of interface I, or an empty pointer when the io manager creates nothing; callers
// test the result before they touch request().
template<class I> QIfPtr<I> createCommand(IfApp *core)
{
    IfMsgBase *item = nullptr;
    if (!core->ioManager()->create(I::IID, &item) || !item)
        return {};
    auto command = QIfPtr<I>::query(item);
    // create() gave a reference of its own. It is dropped once query() has run, so that the
    // returned pointer alone holds the command.
    item->release();
    return command;
}

// Looks up a core object by name. A failed lookup is cleared to an empty pointer, so polling code
// can simply ask again until the object exists.
QIfPtr<IfObjectProxy> queryProxy(IfApp *core, const QString &name)
{
    QIfPtr<IfObjectProxy> proxy;
    if (!core->objectManager()->queryObject(name, IfObjectProxy::IID,
                                            reinterpret_cast<void **>(proxy.put())))
        proxy.clear();
    return proxy;
}

class MainLiveViewScreenTest : public mainviewtest::MainViewFixture
{
protected:
    // The recorder's protocol comes in as a core plugin, and the connect and close commands below
    // depend on it. addPlugin() is called on the concrete manager, hence the cast.
    void prepareCore(QApp *core) override
    {
        static_cast<QCorePluginManager *>(core->pluginManager())
            ->addPlugin(new QPluginCoreDeviceTarn(QStringLiteral("kiv")));
    }

    // The simulator is set up and running before the base fixture starts. When it fails to start,
    // the function returns here with no core made; TearDown() still runs then, which is why it
    // tests m_core and m_kiv.
    void SetUp() override
    {
        cameras.sim.setUser(QStringLiteral("admin"), QStringLiteral("secret"));
        cameras.sim.setRecorderName(QStringLiteral("Hall"));
        cameras.sim.setCameraMasks(0xf, 0xf);
        for (int i = 0; i < LiveViewCameras; ++i)
            cameras.sim.setCamera(i, QStringLiteral("Cam %1").arg(i + 1));
        cameras.sim.setObjectMasks(0, 0, 0);
        ASSERT_NO_FATAL_FAILURE(cameras.start(LiveViewCameras, PictureWidth, PictureHeight, 10, false));

        MainViewFixture::SetUp();
        // The client's own connection. The recorder is a separate matter: connectRecorder()
        // reaches it later through a command to the core.
        ASSERT_TRUE(kiv()->connection()->connect(QConnectionAddress(
            QStringLiteral("default"), QString(), 0, QString(), QString(),
            QStringLiteral("Default connection"), QString(), false, false, true)));
    }

    // Takes things down from the user inwards: first the view, then the live stream, then the
    // recorder connection, then client and core. The simulator goes last, so that the close
    // command still has a recorder to talk to.
    void TearDown() override
    {
        kivtest::pinMesaModules();
        view.reset();
        cameras.live.stop();
        if (m_core && m_kiv) {
            if (auto command = createCommand<IfTarnCloseServer>(m_core.get())) {
                static_cast<QTarnCloseServerRequest *>(command->request())->id = DeviceId;
                if (auto manager = queryProxy(m_core.get(), ConnectionManager)) {
                    manager->sendCommand(command.get());
                    // Waits for the close command but ignores its result: the rest of the teardown
                    // has to run in any case.
                    QCmdWait::execute(command.get(), nullptr, 10000);
                }
            }
        }
        // Disconnects, then ends the client and the core.
        if (m_core)
            MainViewFixture::TearDown();
        cameras.stop();
    }

    // Sends the connect command and waits for its end. False means that the command or the manager
    // could not be had, or that the wait failed. True does not yet mean that the cameras are
    // known, so the test polls for them afterwards.
    bool connectRecorder()
    {
        auto command = createCommand<IfTarnConnectServer>(m_core.get());
        auto manager = queryProxy(m_core.get(), ConnectionManager);
        if (!command || !manager)
            return false;
        auto *request = static_cast<QTarnConnectServerRequest *>(command->request());
        request->id = DeviceId;
        request->server.address = QStringLiteral("127.0.0.1");
        // The port is asked of the running simulator, not fixed here. Login and password must
        // match the user given to the simulator in SetUp().
        request->server.port = cameras.sim.port();
        request->server.login = QStringLiteral("admin");
        request->server.password = QStringLiteral("secret");
        manager->sendCommand(command.get());
        return QCmdWait::execute(command.get(), nullptr, 10000);
    }

    // Whether a tile of the picture shows a decoded picture (the test
    // stream's colour gradient) rather than a plain background.
    static bool showsPicture(const QImage &image, const QRect &tile)
    {
        QSet<QRgb> colours;
        // Samples 5 x 5 points in the middle half, away from borders and captions. A 370 x 300
        // tile is cut by 92 and 75 on each side, which leaves 186 x 150; the columns then lie 0,
        // 46, 93, 139 and 186 pixels from the inner left edge.
        const QRect inner = tile.adjusted(tile.width() / 4, tile.height() / 4, -tile.width() / 4,
                                          -tile.height() / 4);
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 5; ++j) {
                const QPoint p(inner.left() + inner.width() * i / 4,
                               inner.top() + inner.height() * j / 4);
                // Points outside the picture are skipped, so a tile that lies off the picture
                // collects too few colours and counts as showing nothing.
                if (image.rect().contains(p))
                    colours.insert(image.pixel(p));
            }
        }
        // A plain background gives one colour for all 25 samples, a gradient many. Twelve leaves
        // room for repeated colours in a real picture.
        return colours.size() >= 12;
    }

    QImage grabView() const
    {
        // From the screen, so that the native video windows inside are in it.
        QScreen *screen = view->screen();
        // Window 0 means the whole screen to grabWindow(), so the view's area has to be given by
        // its position on the screen. A null image comes back when the view has no screen; callers
        // check for it.
        const QPoint origin = view->mapToGlobal(QPoint(0, 0));
        return screen
            ? screen->grabWindow(0, origin.x(), origin.y(), view->width(), view->height()).toImage()
            : QImage();
    }

    mainviewtest::SimulatedCameras cameras;
    // Kept in the fixture rather than in the test body: after a failed ASSERT the body returns at
    // once, and TearDown() can still delete the view before the stream and the core end.
    std::unique_ptr<QViewWidget> view;
};

TEST_F(MainLiveViewScreenTest, PanelAndLiveCamerasAreWhereTheGeometrySays)
{
    ASSERT_TRUE(connectRecorder());
    QIfPtr<IfDeviceInfo> device;
    // Polls until the last channel has a key, since the device's objects turn up some time after
    // the connect command has ended. The keys of channels 0 to 3 are read only after that.
    ASSERT_TRUE(kivtest::waitUntil(
        [&] {
            // Emptied on each round, so that put() fills a pointer that holds nothing from the
            // round before.
            device.clear();
            return m_core->deviceManager()->deviceInfo(DeviceId, device.put()) && device
                && !device->objectKey(QStringLiteral("video"), LiveViewCameras - 1, -1).isEmpty();
        },
        20000));
    // From here on `cameras` is this list of object keys; it hides the fixture's simulator member
    // of the same name.
    QStringList cameras;
    for (int i = 0; i < LiveViewCameras; ++i)
        cameras << device->objectKey(QStringLiteral("video"), i, -1);
    // A key alone is not enough: each camera's object must also exist and be connected before the
    // view is built on it.
    ASSERT_TRUE(kivtest::waitUntil(
        [&] {
            for (const QString &camera : cameras) {
                auto proxy = queryProxy(m_core.get(), camera);
                if (!proxy || !proxy->isConnected())
                    return false;
            }
            return true;
        },
        20000));

    ViewManagerInterface *views = kiv()->views();
    SettingsManagerInterface *settings = kiv()->settings();
    // Made without a parent, so the fixture's pointer is the only owner. `live` below is the same
    // object, seen as its real type.
    view.reset(views->createView(
        nullptr, QStringLiteral("LiveView"), settings->localSettings(QStringLiteral("liveView")),
        settings->globalSettings(QStringLiteral("liveView")),
        QContextData {{QStringLiteral("window"), QStringLiteral("window0")}}));
    auto *live = qobject_cast<QMainLiveView *>(view.get());
    ASSERT_NE(live, nullptr);

    // The left panel holds the layout tree and the servers view; without a
    // servers view in this build another panel view stands in.
    QMainViewPanel *left = live->leftPanel();
    ASSERT_EQ(left->items().size(), 1);
    QMainViewPanelItem *item = left->items().at(0);
    if (!views->contains(QStringLiteral("ServersView")))
        item->addView(QStringLiteral("LogView"), QStringLiteral("Logs"),
                      createObjectId(QStringLiteral("LogView")), {});
    ASSERT_GE(item->tabWidget()->count(), 2);
    EXPECT_EQ(item->tabWidget()->tabText(0), QStringLiteral("Layouts"));

    auto *host = qobject_cast<QGridLayoutViewHost *>(live->centralView());
    ASSERT_TRUE(host && host->gridView());
    QGridLayoutView *grid = host->gridView();
    // A 2x2 layout in the recorder's layout group.
    GridLayoutManagerInterface *layouts = kiv()->layouts();
    const QString group = QStringLiteral("layoutGroup.") + DeviceId;
    // The recorder's layout group also appears on its own time, and the new layout needs it as its
    // parent.
    ASSERT_TRUE(kivtest::waitUntil([&] { return layouts->contains(group); }, 20000));
    const QString layoutId
        = layouts->addLayout(QStringLiteral("screen"), QStringLiteral("layout.grid2x2c4"),
                             QStringLiteral("Four cameras"), 0, group);
    ASSERT_FALSE(layoutId.isEmpty());
    // The grid takes the layout first; the settings fetched next are those of that layout, and the
    // cameras are assigned through them.
    grid->setGridLayoutSettings(layoutId);
    GridLayoutSettingsInterface *layout = grid->gridLayoutSettings();
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->areaCount(), LiveViewCameras);
    // Area i gets camera i, so each of the four tiles must show a picture later on.
    for (int i = 0; i < LiveViewCameras; ++i) {
        layout->setView(i, cameras.at(i));
        layout->setStream(i, 0);
    }

    // Test programs share one X server: away from the corner where other
    // windows appear, and on top.
    const QRect screenArea = live->screen()->geometry();
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. On a 1920 x 1080
    // screen at the origin the view starts at 920, 480 and ends exactly in the lower right corner.
    live->setGeometry(screenArea.right() + 1 - 1000, screenArea.bottom() + 1 - 600, 1000, 600);
    live->show();
    live->raise();
    ASSERT_TRUE(kivtest::waitUntil([&] { return live->isVisible(); }, 10000));

    // Where the geometry puts the panel and the four tiles.
    const int panelWidth = QMainViewPanelGeometry::DefaultPanelWidth;
    EXPECT_TRUE(left->isDocked());
    EXPECT_EQ(left->geometry(), QRect(0, 0, panelWidth, 600));
    const QRect centre(panelWidth, 0, 1000 - panelWidth, 600);
    EXPECT_EQ(live->centralView()->geometry(), centre);
    QList<QRect> tiles;
    // Counts row by row: i % 2 is the column and i / 2 the row. With a panel of 260 the centre is
    // 740 wide, the tiles are 370 x 300, and tile 3 starts at 630, 300.
    for (int i = 0; i < LiveViewCameras; ++i) {
        tiles << QRect(centre.x() + (i % 2) * centre.width() / 2,
                       centre.y() + (i / 2) * centre.height() / 2, centre.width() / 2,
                       centre.height() / 2);
    }

    // Declared outside the wait so that the last grab outlives it, whether the pictures came or
    // not.
    QImage image;
    const bool pictures = kivtest::waitUntil(
        [&] {
            // Raised again before each grab, because a window of another program may have covered
            // the view since the last one.
            live->raise();
            image = grabView();
            if (image.isNull())
                return false;
            for (const QRect &tile : tiles) {
                if (!showsPicture(image, tile))
                    return false;
            }
            return true;
        },
        30000);

    const QString file = widgettest::artifactPath(QStringLiteral("mainliveview.png"));
    EXPECT_TRUE(image.save(file)) << file.toStdString();
    // Checked only after the picture is saved, so that a failure leaves something to look at.
    ASSERT_TRUE(pictures) << "no decoded pictures in every tile; see " << file.toStdString();

    // The panel's margin shows its own background, down its whole height
    // and up to its inner edge; the picture starts beside it.
    const QColor background = left->palette().color(QPalette::Window);
    // Three points in the margin: the outer edge at half height, two pixels inside the inner edge,
    // and the outer edge near the bottom.
    for (const QPoint &p : {QPoint(1, 300), QPoint(panelWidth - 2, 300), QPoint(1, 598)}) {
        const QColor pixel = image.pixelColor(p);
        // The differences of the three channels are added up; 6 allows, for instance, 2 in each.
        EXPECT_LE(std::abs(pixel.red() - background.red())
                      + std::abs(pixel.green() - background.green())
                      + std::abs(pixel.blue() - background.blue()),
                  6)
            << p.x() << "," << p.y();
    }
    // The counterpart of the tile check: the same sampling over the panel must find fewer than 12
    // colours, so no video lies over it.
    EXPECT_FALSE(showsPicture(image, QRect(0, 0, panelWidth, 600)));
}

} // namespace
