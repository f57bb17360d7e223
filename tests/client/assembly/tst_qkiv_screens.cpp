// kivtest: own display (the test grabs the screen)
//
// Every screen a person can open, walked widget by widget: no icon on any of
// them may be a placeholder (missing, or one flat colour), with the
// installed icon theme and without it. Leaves pictures of the main screens
// in the artifacts folder.

#include "client/archive/qarchivecalendardialog.h"
#include "client/archive/qarchmapbarwidget.h"
#include "client/archive/qarchmapscalewidget.h"
#include "client/archive/qexportavidialog.h"
#include "client/archive/qkivcalendarwidget.h"
#include "client/app/qadminmanager.h"
#include "client/assembly/qkiv.h"
#include "client/app/qicontheme.h"
#include "client/app/qstylesheetmanager.h"
#include "client/base/archiveinterface.h"
#include "client/base/qviewwidget.h"
#include "client/base/settingsinterface.h"
#include "client/base/viewmanagerinterface.h"
#include "client/config/qadminlogindialog.h"
#include "client/config/qconnectioneditwidget.h"
#include "client/config/qnewdvrdialog.h"
#include "client/config/qtoolboxaddserverdialog.h"
#include "client/base/gridlayoutsettingsinterface.h"
#include "client/input/shortcuts/qactionshortcutdialog.h"
#include "client/layouts/qgridlayoutmanagerview.h"
#include "client/layouts/qgridlayoutview.h"
#include "client/layouts/qtoolboxview.h"
#include "client/scheduler/qsettaskitemdialog.h"
#include "client/views/qaboutdialog.h"
#include "client/views/qkivexitappaction.h"
#include "client/views/qbrowserfavoritesdialog.h"
#include "client/views/qcontroldialog.h"
#include "client/views/qmainapplicationwindow.h"
#include "client/views/qmainviewbase.h"
#include "client/views/qmainviewtoolbar.h"
#include "client/views/qmainviewwidget.h"
#include "client/views/qxmltreewidget.h"
#include "client/views/qxmltreewidgetitem.h"
#include "core/app/qcorepluginmanager.h"
#include "core/assembly/qapp.h"
#include "plugins/tarn/qplugincoredevicetarn.h"
#include "tools/tarnsim/tarnsimarchive.h"

#include "tests/client/contrastcheck.h"
#include "tests/client/iconcheck.h"
#include "tests/client/views/mainviewfixture.h"
#include "tests/client/widgettest.h"

#include <QtCore/QAbstractAnimation>
#include <QtCore/QAbstractItemModel>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <functional>
#include <memory>
#include <tuple>

namespace {

constexpr int Cameras = 4;
constexpr int Fps = 10;
constexpr int Width = 320;
constexpr int Height = 180;
constexpr int H264Format = 5;
constexpr int WaitMs = 10000;

QString describe(const QObject *object)
{
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(object->metaObject()->className()),
                                           object->objectName());
}

// Collects the placeholders among the icons and pictures one screen shows.
class IconWalk
{
public:
    explicit IconWalk(QString screen) : m_screen(std::move(screen)) {}

    void walk(QWidget *root)
    {
        visit(root, root);
        for (QWidget *widget : root->findChildren<QWidget *>())
            visit(root, widget);
    }

    int checked() const { return m_checked; }
    const QStringList &placeholders() const { return m_placeholders; }

private:
    void check(const QString &where, const QIcon &icon)
    {
        if (icon.isNull())
            return;
        ++m_checked;
        report(where, iconcheck::placeholderReason(icon));
    }
    void check(const QString &where, const QImage &image)
    {
        ++m_checked;
        report(where, iconcheck::placeholderReason(image));
    }
    void report(const QString &where, const QString &reason)
    {
        if (!reason.isEmpty())
            m_placeholders << QStringLiteral("%1: %2: %3").arg(m_screen, where, reason);
    }

    void checkActions(const QString &where, const QList<QAction *> &actions)
    {
        for (QAction *action : actions) {
            check(where + QStringLiteral(" action \"%1\"").arg(action->text()), action->icon());
            if (QMenu *menu = action->menu())
                checkActions(where + QStringLiteral(" menu \"%1\"").arg(menu->title()), menu->actions());
        }
    }

    void checkModel(const QString &where, const QAbstractItemModel *model, const QModelIndex &parent,
                    int depth)
    {
        if (!model || depth > 4)
            return;
        const int rows = std::min(model->rowCount(parent), 200);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < std::min(model->columnCount(parent), 4); ++column) {
                const QModelIndex index = model->index(row, column, parent);
                const QVariant decoration = index.data(Qt::DecorationRole);
                const QString item = where + QStringLiteral(" item \"%1\"").arg(index.data().toString());
                if (decoration.canConvert<QIcon>() && decoration.typeId() == QMetaType::QIcon)
                    check(item, decoration.value<QIcon>());
                else if (decoration.typeId() == QMetaType::QPixmap)
                    check(item, decoration.value<QPixmap>().toImage());
                else if (decoration.typeId() == QMetaType::QImage)
                    check(item, decoration.value<QImage>());
                if (column == 0)
                    checkModel(where, model, index, depth + 1);
            }
        }
    }

    void visit(QWidget *root, QWidget *widget)
    {
        const QString where = describe(widget);
        checkActions(where, widget->actions());
        if (widget->isWindow() && widget->testAttribute(Qt::WA_SetWindowIcon))
            check(where + QStringLiteral(" window icon"), widget->windowIcon());
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            check(where, button->icon());
            // A bare tool button a person sees must show a picture.
            auto *tool = qobject_cast<QToolButton *>(widget);
            if (tool && tool->isVisibleTo(root) && tool->icon().isNull() && tool->text().isEmpty()
                && tool->arrowType() == Qt::NoArrow && !tool->defaultAction())
                report(where, QStringLiteral("tool button without picture"));
        }
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            const QPixmap picture = label->pixmap();
            if (!picture.isNull())
                check(where + QStringLiteral(" picture"), picture.toImage());
        }
        if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                check(where + QStringLiteral(" tab \"%1\"").arg(tabs->tabText(i)), tabs->tabIcon(i));
        }
        if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                check(where + QStringLiteral(" entry \"%1\"").arg(combo->itemText(i)), combo->itemIcon(i));
        }
        if (auto *view = qobject_cast<QAbstractItemView *>(widget))
            checkModel(where, view->model(), view->rootIndex(), 0);
    }

    QString m_screen;
    QStringList m_placeholders;
    int m_checked = 0;
};

// The walk finds a flat square wherever a screen can show one, and passes
// drawn pictures.
TEST(IconWalk, FindsFlatPicturesOnButtonsActionsLabelsTabsAndItems)
{
    QImage flat(32, 32, QImage::Format_ARGB32);
    flat.fill(QColor(0, 255, 0));
    QImage drawn(32, 32, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 2));
        painter.drawEllipse(4, 4, 24, 24);
    }
    const QIcon flatIcon(QPixmap::fromImage(flat));
    const QIcon drawnIcon(QPixmap::fromImage(drawn));

    QWidget screen;
    auto *button = new QToolButton(&screen);
    button->setIcon(flatIcon);
    auto *bare = new QToolButton(&screen); // no picture, no text
    auto *fine = new QToolButton(&screen);
    fine->setIcon(drawnIcon);
    screen.addAction(new QAction(flatIcon, QStringLiteral("flat action"), &screen));
    auto *label = new QLabel(&screen);
    label->setPixmap(QPixmap::fromImage(flat));
    auto *tabs = new QTabBar(&screen);
    tabs->addTab(flatIcon, QStringLiteral("flat tab"));
    auto *combo = new QComboBox(&screen);
    combo->addItem(flatIcon, QStringLiteral("flat entry"));
    auto *list = new QListWidget(&screen);
    list->addItem(new QListWidgetItem(flatIcon, QStringLiteral("flat item")));
    list->addItem(new QListWidgetItem(drawnIcon, QStringLiteral("drawn item")));
    screen.show();
    Q_UNUSED(bare);

    IconWalk walker(QStringLiteral("test"));
    walker.walk(&screen);
    const QString found = walker.placeholders().join('\n');
    for (const char *expected : {"QToolButton \"\": one colour", "tool button without picture",
                                 "action \"flat action\"", "QLabel \"\" picture", "tab \"flat tab\"",
                                 "entry \"flat entry\"", "item \"flat item\""})
        EXPECT_TRUE(found.contains(QLatin1String(expected))) << expected << "\n" << qPrintable(found);
    EXPECT_FALSE(found.contains(QLatin1String("drawn"))) << qPrintable(found);
    EXPECT_EQ(walker.placeholders().size(), 7) << qPrintable(found);
}

// Hands the first menu or dialog that opens while it lives to `visit`, once
// it is shown, and closes it: for menus and dialogs that their code opens
// and waits for.
class ModalCatcher : public QObject
{
public:
    explicit ModalCatcher(std::function<void(QWidget *)> visit) : m_visit(std::move(visit))
    {
        qApp->installEventFilter(this);
    }
    ~ModalCatcher() override { qApp->removeEventFilter(this); }

    bool caught() const { return m_caught; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (m_seen || event->type() != QEvent::Show || !widget || !widget->isWindow()
            || !(qobject_cast<QMenu *>(widget) || qobject_cast<QDialog *>(widget)))
            return false;
        m_seen = true;
        QTimer::singleShot(0, this, [this, modal = QPointer<QWidget>(widget)] {
            if (!modal)
                return;
            m_visit(modal);
            m_caught = true;
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        return false;
    }

private:
    std::function<void(QWidget *)> m_visit;
    bool m_seen = false;
    bool m_caught = false;
};

class ScreenIconsTest : public mainviewtest::MainViewFixture, public ::testing::WithParamInterface<bool>
{
protected:
    bool themed() const { return GetParam(); }

    void prepareCore(QApp *core) override
    {
        static_cast<QCorePluginManager *>(core->pluginManager())
            ->addPlugin(new QPluginCoreDeviceTarn(QStringLiteral("kiv")));
    }

    void SetUp() override
    {
        // The sheets of the two looks beside the program, as the build puts
        // them there.
        const QDir built(QStringLiteral(KIV_PROGRAM_DIR "/styles"));
        ASSERT_TRUE(QDir(path()).mkpath(QStringLiteral("styles")));
        for (const char *name : {"kiv_style.qss", "win_style.qss"})
            ASSERT_TRUE(QFile::copy(built.filePath(QLatin1String(name)),
                                    filePath(QStringLiteral("styles/")) + QLatin1String(name)))
                << name << " is not beside the program";
        // Chosen before the client builds its icon manager.
        if (themed()) {
            if (!QIconTheme::setFolder(QIconTheme::defaultFolder()))
                GTEST_SKIP() << "the icon theme is not installed";
        } else {
            QIconTheme::setFolder(filePath(QStringLiteral("no-theme")));
        }
        const QWidgetList before = QApplication::topLevelWidgets();
        m_before = QSet<QWidget *>(before.cbegin(), before.cend());
        MainViewFixture::SetUp();
        cameras.sim.setUser(QStringLiteral("admin"), QStringLiteral("secret"));
        cameras.sim.setRecorderName(QStringLiteral("Simulated recorder"));
        // The archive as the tarnsim program serves it: the live pictures
        // recorded on every camera over the last hours.
        QList<TarnSimArchive::Picture> pictures;
        for (const auto &packet :
             kivtest::encodeTestStream(kivtest::TestCodec::H264, Width, Height, 2 * Fps, Fps))
            pictures.append({packet.data, packet.key});
        recordings.serveRecentLoop(cameras.sim, (1u << Cameras) - 1, (1u << Cameras) - 1, pictures,
                                   H264Format, Width, Height, 1000 / Fps, 2);
        for (int i = 0; i < Cameras; ++i)
            cameras.sim.setCamera(i, QStringLiteral("Camera %1").arg(i + 1));
        ASSERT_NO_FATAL_FAILURE(cameras.start(Cameras, Width, Height, Fps, true));
        ASSERT_EQ(storeRecorderList(QStringLiteral("tarnsim"), cameras.sim.port(),
                                    QStringLiteral("admin"), QStringLiteral("secret")),
                  QSettings::NoError);
    }

    void TearDown() override
    {
        cameras.live.stop();
        // Hidden first: views react to being hidden, which they cannot do
        // half-destroyed.
        if (window)
            window->hide();
        delete window.data();
        // Views a screen left behind on their own go with the client that
        // made them, not after it.
        QList<QPointer<QWidget>> left;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (!m_before.contains(top) && qobject_cast<QViewWidget *>(top))
                left << top;
        for (const QPointer<QWidget> &top : std::as_const(left))
            delete top.data();
        // Pages a screen replaced were handed to deleteLater: they go now,
        // before the client they draw with.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (kiv())
            kiv()->connection()->disconnect();
        cameras.stop();
        if (m_kiv) {
            kiv()->styleSheets()->setStyleSheet(QStringLiteral("win"));
            MainViewFixture::TearDown();
        }
        qApp->setStyleSheet(QString());
        QIconTheme::setFolder(QIconTheme::defaultFolder());
    }

    // The main window, shown.
    void showWindow()
    {
        window = new QMainApplicationWindow(kiv(), QStringLiteral("window.n0"));
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(kivtest::waitUntil([&] { return window->isVisible(); }));
    }

    // The main window shown in the Light look and connected to the simulator.
    void showConnectedWindow()
    {
        ASSERT_NO_FATAL_FAILURE(showWindow());
        ASSERT_TRUE(kiv()->styleSheets()->setStyleSheet(QStringLiteral("win")));
        ASSERT_TRUE(
            kiv()->connection()->connect(QStringLiteral("tarnsim"), QStringLiteral("Simulator")));
        ASSERT_NE(window->mainView(), nullptr);
    }

    // Walks `widget` as screen `screen` and adds what it finds.
    void walk(const QString &screen, QWidget *widget)
    {
        ASSERT_NE(widget, nullptr) << qPrintable(screen);
        QCoreApplication::processEvents();
        IconWalk walker(screen);
        walker.walk(widget);
        placeholders += walker.placeholders();
        checked += walker.checked();
        screens << screen;
    }

    // The window of `widget` as the screen shows it, OpenGL video included,
    // saved to the artifacts folder (the built-in set's pictures get a
    // suffix of their own).
    void saveScreenshot(QWidget *widget, const QString &name)
    {
        QWidget *top = widget->window();
        QCoreApplication::processEvents();
        QScreen *screen = top->screen();
        ASSERT_NE(screen, nullptr);
        const QImage image = screen->grabWindow(top->winId()).toImage();
        const QString file = name + (themed() ? QString() : QStringLiteral("_builtin")) + QStringLiteral(".png");
        EXPECT_TRUE(image.save(widgettest::artifactPath(file))) << qPrintable(file);
    }

    // A view of type `id` made by the view registry, shown on its own.
    QViewWidget *showView(const QString &id, QWidget *host)
    {
        SettingsManagerInterface *settings = kiv()->settings();
        const QString group = QStringLiteral("screenIcons_") + id;
        QViewWidget *view = kiv()->views()->createView(host, id, settings->localSettings(group),
                                                       settings->globalSettings(group), QContextData());
        if (view) {
            view->resize(900, 600);
            view->show();
        }
        return view;
    }

    // Waits until the middle of `widget` shows many colours (decoded video).
    bool showsVideo(QWidget *widget)
    {
        return kivtest::waitUntil(
            [&] {
                QScreen *screen = widget->screen();
                if (!screen || !widget->isVisible())
                    return false;
                const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
                const QImage image = screen->grabWindow(0, origin.x(), origin.y(), widget->width(),
                                                        widget->height()).toImage();
                QSet<QRgb> colours;
                for (int i = 1; i < 12; ++i)
                    for (int j = 1; j < 12; ++j)
                        colours.insert(image.pixel(image.width() * i / 12, image.height() * j / 12) & 0xfcfcfc);
                return colours.size() >= 12;
            },
            WaitMs);
    }

    using Visit = std::function<void(const QString &screen, QWidget *widget)>;

    // Opens every screen, dialog, menu and panel a person can open, one after
    // the other, in the window shown, and hands each to `visit` while it is
    // shown. With `pictures`, checks that live and archive video shows and
    // saves pictures of the main screens.
    void walkScreens(const Visit &visit, bool pictures)
    {

        // Before connecting: the connection screen and the profile editor.
        ASSERT_EQ(window->currentViewType(), QStringLiteral("ConnectionView"));
        visit(QStringLiteral("connection screen"), window);
        if (pictures)
            saveScreenshot(window, QStringLiteral("screen_connection"));
        {
            auto editor = std::make_unique<QConnectionEditWidget>();
            editor->show();
            visit(QStringLiteral("profile editor"), editor.get());
        }

        // Connected: the main view frame with its header, panels and tool areas.
        ASSERT_TRUE(kiv()->connection()->connect(QStringLiteral("tarnsim"), QStringLiteral("Simulator")));
        QMainViewWidget *frame = window->mainView();
        ASSERT_NE(frame, nullptr);
        const QStringList tabs = frame->tabIds();
        ASSERT_TRUE(tabs.contains(QStringLiteral("LiveView"))) << qPrintable(tabs.join(' '));
        frame->setCurrentTab(int(tabs.indexOf(QStringLiteral("LiveView"))));
        if (pictures) {
            EXPECT_TRUE(showsVideo(frame->tabView(QStringLiteral("LiveView")))) << "no live video";
        }
        visit(QStringLiteral("live view"), window);
        if (pictures)
            saveScreenshot(window, QStringLiteral("screen_live_view"));
        // Its menus: the application menu and the tabs' choice; a question.
        auto *bar = window->findChild<QMainViewToolBar *>();
        ASSERT_NE(bar, nullptr);
        openModal(visit, QStringLiteral("application menu"), [&] { bar->showMenu(); });
        openModal(visit, QStringLiteral("tab menu"), [&] { QMetaObject::invokeMethod(frame, "editTabs"); });
        openModal(visit, QStringLiteral("question box"), [] { QKivExitAppAction::askToClose(); });
        // Administrator mode opens the configuration and the editing buttons.
        kiv()->admin()->logInWithoutPassword();
        visit(QStringLiteral("live view, administrator"), window);
        // A tile's menu, with the administrator's entries.
        QGridLayoutView *grid = nullptr;
        for (auto *view : frame->tabView(QStringLiteral("LiveView"))->findChildren<QGridLayoutView *>())
            if (view->isVisible())
                grid = view;
        ASSERT_NE(grid, nullptr);
        openModal(visit, QStringLiteral("tile menu"), [&] {
            // Inside the first tile of any grid.
            const QPoint at(grid->width() / 4, grid->height() / 4);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->mapToGlobal(at));
            QApplication::sendEvent(grid, &event);
        });
        QXmlTreeWidget *layoutTree = nullptr;
        for (auto *layouts : window->findChildren<QGridLayoutManagerView *>())
            if (layouts->treeWidget()->isVisible() && layouts->treeWidget()->topLevelItemCount() > 0)
                layoutTree = layouts->treeWidget();
        if (layoutTree) {
            openModal(visit, QStringLiteral("layout menu"), [&] {
                // As a right click on the layout shown reports it.
                QTreeWidgetItem *item = layoutTree->selectedItems().value(0, layoutTree->topLevelItem(0));
                emit layoutTree->itemRightClicked(static_cast<QXmlTreeWidgetItem *>(item)->object());
            });
        } else {
            ADD_FAILURE() << "no layout list in the live view";
        }

        if (tabs.contains(QStringLiteral("ArchView"))) {
            frame->setCurrentTab(int(tabs.indexOf(QStringLiteral("ArchView"))));
            QWidget *archive = frame->tabView(QStringLiteral("ArchView"));
            auto *tiles = qobject_cast<QMainViewBase *>(archive);
            ASSERT_NE(tiles, nullptr);
            ArchivePlayerInterface *player = kiv()->archive() ? kiv()->archive()->player(0) : nullptr;
            ASSERT_NE(player, nullptr);
            // The time map jumps to the played time rather than sliding there,
            // so that the picture shows where it ends.
            for (auto *bar : archive->findChildren<QArchMapBarWidget *>())
                bar->setAnimationDuration(0);
            for (auto *scale : archive->findChildren<QArchMapScaleWidget *>())
                scale->setAnimationDuration(0);
            // Playback inside the recorded range: the player starts where it
            // stands, which may lie outside the recording.
            ASSERT_TRUE(kivtest::waitUntil([&] { return player->minTime() < player->maxTime(); }, WaitMs))
                << "no recorded range";
            if (player->position() < player->minTime() || player->position() > player->maxTime())
                player->seek(player->minTime() + (player->maxTime() - player->minTime()) / 2);
            auto *play = archive->findChild<QAbstractButton *>(QStringLiteral("playX1Button"));
            ASSERT_NE(play, nullptr);
            play->click();
            if (pictures) {
                EXPECT_TRUE(showsVideo(tiles->centralView())) << "no archive video";
            }
            visit(QStringLiteral("archive view"), window);
            if (pictures)
                saveScreenshot(window, QStringLiteral("screen_archive_playback"));
        }
        if (tabs.contains(QStringLiteral("ConfigView"))) {
            frame->setCurrentTab(int(tabs.indexOf(QStringLiteral("ConfigView"))));
            // The first page of the list open, as a click opens it.
            QWidget *config = frame->tabView(QStringLiteral("ConfigView"));
            if (auto *pages = config->findChild<QTreeWidget *>(); pages && pages->topLevelItemCount() > 0)
                pages->setCurrentItem(pages->topLevelItem(0));
            visit(QStringLiteral("configuration"), window);
            if (pictures)
                saveScreenshot(window, QStringLiteral("screen_configuration"));
        }

        // The tool windows made while connected.
        if (QWidget *ptz = kiv()->ptzControlView()) {
            ptz->show();
            ptz->raise();
            visit(QStringLiteral("PTZ panel"), ptz);
            if (pictures)
                saveScreenshot(ptz, QStringLiteral("screen_ptz_panel"));
            ptz->hide();
        } else {
            ADD_FAILURE() << "no PTZ panel while connected";
        }
        if (QToolboxView *toolbox = kiv()->toolboxView()) {
            toolbox->show();
            visit(QStringLiteral("toolbox"), toolbox);
            toolbox->hide();
        } else {
            ADD_FAILURE() << "no toolbox while connected";
        }

        // Every view type the client registers, each on its own.
        const char *const viewIds[] = {
            "LiveView", "ArchView", "ConfigView", "ConfigViewSimple", "WebView", "ToolAreaView",
            "LogView", "GridLayoutManager", "ToolboxView", "ServersView", "LayoutsToolBar",
            "ArchPlayerView", "video", "ConnectionBeginView", "ConnectionEndView", "ConnectionView",
            "GeneralConfigView", "ShortcutConfigView", "CmdClientConfigView", "SchedulerConfigView",
            "SchedulerOutputEventConfig", "SchedulerOutputActionConfig", "VideoMotionConfig",
            "VideoNoSignalConfig", "SchedulerInputEventConfig", "SchedulerNoDeviceConfig",
            "SchedulerDatesEventConfig", "TimeTableEventConfig", "SchedulerPtzPresetActionConfig",
            "SchedulerPtzPresetsActionConfig", "SchedulerStartProgramActionConfig",
            "SchedulerLayoutActionConfig", "SchedulerMessageActionConfig", "SchedulerAudioActionConfig",
            "SchedulerPlaySoundActionConfig"};
        for (const char *id : viewIds) {
            const QString name = QString::fromLatin1(id);
            EXPECT_TRUE(kiv()->views()->contains(name)) << id;
            QWidget host;
            host.resize(900, 600);
            QViewWidget *view = showView(name, &host);
            if (!view) {
                ADD_FAILURE() << "view " << id << " was not made";
                continue;
            }
            host.show();
            visit(QStringLiteral("view ") + name, &host);
            host.hide();
        }

        // The dialogs a person opens from these screens.
        openDialog(visit, QStringLiteral("add-server dialog"), new QToolboxAddServerDialog(kiv()));
        openDialog(visit, QStringLiteral("new recorder dialog"), new QNewDvrDialog(kiv(), true));
        openDialog(visit, QStringLiteral("about box"), new QAboutDialog(kiv()));
        openDialog(visit, QStringLiteral("bookmark manager"), new QBrowserFavoritesDialog());
        openDialog(visit, QStringLiteral("scheduler task editor"), new QSetTaskItemDialog());
        openDialog(visit, QStringLiteral("archive calendar"), new QArchiveCalendarDialog());
        openDialog(visit, QStringLiteral("administrator login"), new QAdminLoginDialog(kiv()));
        openDialog(visit, QStringLiteral("window control dialog"), new QControlDialog(kiv()));
        openDialog(visit, QStringLiteral("shortcut dialog"), new QActionShortcutDialog(kiv(), nullptr, {}));
        ArchiveInterface *archive = kiv()->archive();
        if (ArchivePlayerInterface *player = archive ? archive->player(0) : nullptr)
            openDialog(visit, QStringLiteral("export dialog"), new QExportAviDialog(kiv(), player));
        else
            ADD_FAILURE() << "no archive player for the export dialog";
    }

    // A dialog shown on its own, visited, then closed.
    template<class Dialog> void openDialog(const Visit &visit, const QString &screen, Dialog *dialog)
    {
        std::unique_ptr<Dialog> owned(dialog);
        dialog->show();
        visit(screen, dialog);
    }

    // Runs `open`, which opens a menu or dialog and waits for it, hands that
    // menu or dialog to `visit` while it is shown, and closes it.
    void openModal(const Visit &visit, const QString &screen, const std::function<void()> &open)
    {
        ModalCatcher catcher([&](QWidget *modal) { visit(screen, modal); });
        open();
        EXPECT_TRUE(catcher.caught()) << qPrintable(screen) << " did not open";
    }

    QPointer<QMainApplicationWindow> window;
    QSet<QWidget *> m_before; // top-level widgets before the client
    TarnSimArchive recordings; // outlives the simulator's stop
    mainviewtest::SimulatedCameras cameras;
    QStringList placeholders;
    QStringList screens;
    int checked = 0;
};

TEST_P(ScreenIconsTest, NoScreenShowsAPlaceholderIcon)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_NO_FATAL_FAILURE(walkScreens([&](const QString &screen, QWidget *widget) { walk(screen, widget); },
                                        true));

    EXPECT_TRUE(placeholders.isEmpty()) << placeholders.size() << " placeholders:\n"
                                        << qPrintable(placeholders.join('\n'));
    // The walk saw the screens' icons, not an empty shell.
    EXPECT_GE(checked, 300) << qPrintable(screens.join(", "));
}

// What a person sees of `widget` on the screen.
QImage onScreen(QWidget *widget)
{
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    return widget->screen()->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height()).toImage();
}

// Whether a person sees `widget`: shown, and not pushed out of its window.
bool shown(QWidget *widget)
{
    return widget->isVisible() && !widget->visibleRegion().isEmpty();
}

// The picture of a tool button as the screen shows it: the middle of the
// button where its icon is drawn, without its frame.
QImage iconOnScreen(QToolButton *button)
{
    QRect icon(QPoint(0, 0), button->iconSize());
    icon.moveCenter(button->rect().center());
    return onScreen(button).copy(icon & button->rect().adjusted(2, 2, -2, -2));
}

// The Dark look chosen at run time on the general configuration screen:
// the header's tool icons, the archive controls (the one of the mode that
// plays included) and the panel's pin stand out from their backgrounds,
// and combo and spin boxes show their arrows. Light before and after looks
// the same.
TEST_P(ScreenIconsTest, DarkLookStandsOut)
{
    ASSERT_NO_FATAL_FAILURE(showConnectedWindow());
    QMainViewWidget *frame = window->mainView();
    const QStringList tabs = frame->tabIds();
    ASSERT_TRUE(tabs.contains(QStringLiteral("ArchView"))) << qPrintable(tabs.join(' '));
    frame->setCurrentTab(int(tabs.indexOf(QStringLiteral("ArchView"))));
    QWidget *archive = frame->tabView(QStringLiteral("ArchView"));
    ArchivePlayerInterface *player = kiv()->archive() ? kiv()->archive()->player(0) : nullptr;
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(kivtest::waitUntil([&] { return player->minTime() < player->maxTime(); }, WaitMs));
    player->seek(player->minTime() + (player->maxTime() - player->minTime()) / 2);
    auto *play = archive->findChild<QAbstractButton *>(QStringLiteral("playX1Button"));
    ASSERT_NE(play, nullptr);
    play->click();
    ASSERT_TRUE(kivtest::waitUntil([&] { return player->state() == 0; }, WaitMs)) << "not playing";

    // The buttons measured, each with where it is.
    QList<QPair<QString, QToolButton *>> buttons;
    for (auto *bar : window->findChildren<QMainViewToolBar *>())
        for (auto *button : bar->findChildren<QToolButton *>())
            if (shown(button) && !button->icon().isNull())
                buttons.append({QStringLiteral("header ") + describe(button) + QLatin1Char(' ') + button->toolTip(),
                                button});
    const int headerButtons = int(buttons.size());
    QWidget *controls = archive->findChild<QWidget *>(QStringLiteral("archiveControlsWidget"));
    ASSERT_NE(controls, nullptr);
    for (auto *button : controls->findChildren<QToolButton *>())
        if (shown(button))
            buttons.append({QStringLiteral("archive ") + describe(button), button});
    const int archiveButtons = int(buttons.size()) - headerButtons;
    int pins = 0;
    for (const char *name : {"verticalDockButton", "horizontalDockButton"})
        for (auto *button : window->findChildren<QToolButton *>(QLatin1String(name)))
            if (shown(button)) {
                buttons.append({QStringLiteral("pin ") + describe(button), button});
                ++pins;
            }
    EXPECT_GE(headerButtons, 4);
    EXPECT_GE(archiveButtons, 7);
    EXPECT_GE(pins, 1);

    // What the program itself may change meanwhile (the mode that plays):
    // a button whose state changed is not compared with its earlier grab.
    const auto stateOf = [](QToolButton *button) {
        return std::tuple(button->isChecked(), button->isDown(), button->isEnabled(),
                          button->icon().cacheKey());
    };
    QList<decltype(stateOf(nullptr))> states;
    const auto grabAll = [&] {
        QCoreApplication::processEvents();
        QList<QImage> images;
        states.clear();
        for (const auto &button : std::as_const(buttons)) {
            images << iconOnScreen(button.second);
            states << stateOf(button.second);
        }
        return images;
    };
    // The mode that plays lights up through a queued notice: the grabs are
    // taken once the screen stands still.
    QList<QImage> light = grabAll();
    kivtest::waitUntil([&] {
        QList<QImage> next = grabAll();
        const bool still = next == light;
        light = std::move(next);
        return still;
    });

    // Dark, as the general configuration screen chooses it.
    ASSERT_TRUE(kiv()->styleSheets()->setStyleSheet(QStringLiteral("kiv")));
    QStringList low;
    QMap<QString, double> lowest; // per group of buttons, for the record
    const auto measure = [&] {
        low.clear();
        lowest.clear();
        QCoreApplication::processEvents();
        for (const auto &[where, button] : std::as_const(buttons)) {
            const QImage icon = iconOnScreen(button);
            const QColor background = iconcheck::dominantColour(icon);
            const double measured = iconcheck::inkContrast(icon, background);
            const QString group = where.section(QLatin1Char(' '), 0, 0);
            lowest[group] = std::min(lowest.value(group, 21.0), measured);
            if (measured < 3.0)
                low << QStringLiteral("%1: %2:1 on %3").arg(where).arg(measured, 0, 'f', 2).arg(background.name());
        }
        return low.isEmpty();
    };
    // Once the screen shows the new look.
    kivtest::waitUntil(measure, WaitMs);
    EXPECT_TRUE(low.isEmpty()) << qPrintable(low.join('\n'));
    for (auto it = lowest.cbegin(); it != lowest.cend(); ++it)
        RecordProperty("lowest_" + it.key().toStdString(), QString::number(it.value(), 'f', 2).toStdString());
    saveScreenshot(window, QStringLiteral("screen_archive_dark"));

    // Arrows of the boxes, on a screen of the same look.
    {
        QWidget boxes;
        auto *combo = new QComboBox(&boxes);
        combo->addItems({QStringLiteral("Dark"), QStringLiteral("Light")});
        auto *spin = new QSpinBox(&boxes);
        spin->move(0, 40);
        boxes.resize(200, 80);
        boxes.show();
        ASSERT_TRUE(kivtest::waitUntil(
            [&] { return boxes.windowHandle() && boxes.windowHandle()->isExposed(); }));
        QCoreApplication::processEvents();
        boxes.repaint();
        QStyleOptionComboBox comboOption;
        comboOption.initFrom(combo);
        QStyleOptionSpinBox spinOption;
        spinOption.initFrom(spin);
        spinOption.subControls = QStyle::SC_All;
        const struct
        {
            const char *what;
            QWidget *widget;
            QRect rect;
        } arrows[] = {
            {"combo box", combo,
             combo->style()->subControlRect(QStyle::CC_ComboBox, &comboOption, QStyle::SC_ComboBoxArrow, combo)},
            {"spin box up", spin,
             spin->style()->subControlRect(QStyle::CC_SpinBox, &spinOption, QStyle::SC_SpinBoxUp, spin)},
            {"spin box down", spin,
             spin->style()->subControlRect(QStyle::CC_SpinBox, &spinOption, QStyle::SC_SpinBoxDown, spin)},
        };
        for (const auto &arrow : arrows) {
            const QImage part = onScreen(arrow.widget).copy(arrow.rect);
            EXPECT_GE(iconcheck::inkContrast(part, iconcheck::dominantColour(part), 4), 3.0) << arrow.what;
        }
    }

    // And back to Light: as it was.
    ASSERT_TRUE(kiv()->styleSheets()->setStyleSheet(QStringLiteral("win")));
    const auto unchanged = [&](qsizetype i) { return stateOf(buttons[i].second) == states[i]; };
    const auto same = [&] {
        QCoreApplication::processEvents();
        for (qsizetype i = 0; i < buttons.size(); ++i)
            if (unchanged(i) && iconOnScreen(buttons[i].second) != light[i])
                return false;
        return true;
    };
    EXPECT_TRUE(kivtest::waitUntil(same, WaitMs));
    int compared = 0;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        if (!unchanged(i))
            continue;
        ++compared;
        EXPECT_EQ(iconOnScreen(buttons[i].second), light[i]) << qPrintable(buttons[i].first);
    }
    EXPECT_GE(compared, headerButtons + pins);
}

// Every enabled control on every screen, dialog, menu and panel reads in
// both looks: its text and its picture stand out from its own background by
// 3:1 at least (WCAG contrast), measured on the rendered window, in the look
// the screen opens in, after a switch to the other look at run time while it
// is open, and after a switch back. With the theme's icons the client starts
// in Dark, with the built-in ones in Light, so that each set is measured
// after a switch each way.
TEST_P(ScreenIconsTest, EveryControlReadsInBothLooksAndAfterASwitch)
{
    const bool startDark = themed();
    const struct
    {
        const char *sheet;
        QString look;
    } first{startDark ? "kiv" : "win", startDark ? QStringLiteral("Dark") : QStringLiteral("Light")},
        second{startDark ? "win" : "kiv", startDark ? QStringLiteral("Light") : QStringLiteral("Dark")};
    // The look chosen before any window is made, as a stored choice does.
    ASSERT_TRUE(kiv()->styleSheets()->setStyleSheet(QLatin1String(first.sheet)));
    ASSERT_NO_FATAL_FAILURE(showWindow());

    QStringList low;
    QStringList all; // every reading, kept in the artifacts folder
    const auto measure = [&](const QString &look, const QString &screen, QWidget *widget) {
        // Once what fades in has come (the connection screens' texts).
        kivtest::waitUntil(
            [&] {
                const auto animations = widget->findChildren<QAbstractAnimation *>();
                return std::none_of(animations.cbegin(), animations.cend(), [](QAbstractAnimation *animation) {
                    auto *fade = qobject_cast<QPropertyAnimation *>(animation);
                    return fade && fade->propertyName() == "opacity" && fade->state() == QAbstractAnimation::Running;
                });
            },
            WaitMs);
        QCoreApplication::processEvents();
        contrastcheck::Walk walk(look + QStringLiteral(", ") + screen);
        walk.walk(widget);
        for (const auto &reading : walk.readings())
            all << QStringLiteral("%1: %2:1").arg(reading.where).arg(reading.contrast, 0, 'f', 2);
        low += walk.low();
    };
    const auto switchTo = [&](const char *sheet) {
        ASSERT_TRUE(kiv()->styleSheets()->setStyleSheet(QLatin1String(sheet)));
        QCoreApplication::processEvents();
    };
    const QString afterFirst = second.look + QStringLiteral(" after ") + first.look;
    const QString afterSecond = first.look + QStringLiteral(" after ") + second.look;
    ASSERT_NO_FATAL_FAILURE(walkScreens(
        [&](const QString &screen, QWidget *widget) {
            measure(first.look, screen, widget);
            switchTo(second.sheet);
            measure(afterFirst, screen, widget);
            switchTo(first.sheet);
            measure(afterSecond, screen, widget);
        },
        false));

    QFile record(widgettest::artifactPath(themed() ? QStringLiteral("contrast_readings.txt")
                                                   : QStringLiteral("contrast_readings_builtin.txt")));
    if (record.open(QIODevice::WriteOnly | QIODevice::Text))
        record.write(all.join('\n').toUtf8() + '\n');
    EXPECT_TRUE(low.isEmpty()) << low.size() << " of " << all.size() << " below " << contrastcheck::Least
                               << ":1\n" << qPrintable(low.join('\n'));
    // The walk read the screens, not an empty shell.
    EXPECT_GE(all.size(), 1000);
}

// The contrast that the `pixels` most contrasting pixels of a picture reach
// against what lies beneath each of them: `with` is the screen with the
// picture, `without` the same screen with it blanked.
double pictureContrast(const QImage &with, const QImage &without, int pixels = 8)
{
    std::vector<double> contrasts;
    if (with.size() != without.size())
        return 1.0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                contrasts.push_back(iconcheck::contrast(with.pixelColor(x, y), without.pixelColor(x, y)));
    if (contrasts.size() < size_t(pixels))
        return 1.0;
    std::nth_element(contrasts.begin(), contrasts.begin() + pixels - 1, contrasts.end(), std::greater<>());
    return contrasts[size_t(pixels - 1)];
}

// The same for the coloured pixels of `image` (a link among grey text)
// against `background`.
double colouredInkContrast(const QImage &image, const QColor &background, int pixels = 8)
{
    std::vector<double> contrasts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            const int spread = std::max({colour.red(), colour.green(), colour.blue()})
                - std::min({colour.red(), colour.green(), colour.blue()});
            if (spread > 80)
                contrasts.push_back(iconcheck::contrast(colour, background));
        }
    if (contrasts.size() < size_t(pixels))
        return 1.0;
    std::nth_element(contrasts.begin(), contrasts.begin() + pixels - 1, contrasts.end(), std::greater<>());
    return contrasts[size_t(pixels - 1)];
}

// An icon of the same size that draws nothing.
QIcon blankIcon()
{
    QPixmap blank(64, 64);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

// The places a person reads in both looks, measured on the screen (3:1 at
// least, WCAG contrast), in the look the client starts with, after a switch
// at run time to the other and after a switch back: the selected calendar
// day, the link of the locked configuration screen, the PTZ preset buttons
// (frame and number), the application menu's icons, the selected layout's
// icon and the note picture of the general settings. The note picture, kept
// as pixels, follows each switch at once: it shows what a page opened in
// the new look shows.
TEST_P(ScreenIconsTest, EveryPlaceReadsInBothLooksAndFollowsASwitch)
{
    ASSERT_NO_FATAL_FAILURE(showConnectedWindow());
    QMainViewWidget *frame = window->mainView();
    const QStringList tabs = frame->tabIds();
    ASSERT_TRUE(tabs.contains(QStringLiteral("LiveView")) && tabs.contains(QStringLiteral("ConfigView")))
        << qPrintable(tabs.join(' '));
    const auto showTab = [&](const char *id) {
        window->raise();
        frame->setCurrentTab(int(tabs.indexOf(QLatin1String(id))));
        QCoreApplication::processEvents();
        return frame->tabView(QLatin1String(id));
    };

    // Screens kept open across the switches, beside the window (the PTZ
    // panel stays on top).
    QArchiveCalendarDialog calendarDialog;
    calendarDialog.move(1290, 560);
    calendarDialog.show();
    auto *calendar = calendarDialog.findChild<QKivCalendarWidget *>();
    ASSERT_NE(calendar, nullptr);
    emit calendar->clicked(calendar->selectedDate());
    QWidget *ptz = kiv()->ptzControlView();
    ASSERT_NE(ptz, nullptr);
    ptz->move(1720, 560);
    ptz->show();
    // The general settings as a page opened in the look in use: its host and
    // its note.
    struct GeneralSettings
    {
        std::unique_ptr<QWidget> host;
        QLabel *note = nullptr;
    };
    const auto openGeneralSettings = [&] {
        GeneralSettings page{std::make_unique<QWidget>(), nullptr};
        page.host->resize(620, 520);
        page.host->move(1290, 0);
        QViewWidget *view = showView(QStringLiteral("GeneralConfigView"), page.host.get());
        if (view)
            view->resize(page.host->size());
        page.host->show();
        for (auto *label : view ? view->findChildren<QLabel *>() : QList<QLabel *>())
            if (label->text().contains(QLatin1String("<img")))
                page.note = label;
        return page;
    };
    GeneralSettings general = openGeneralSettings();
    ASSERT_NE(general.note, nullptr) << "no note picture on the general settings";
    // The note's picture: the start of its first line, before the text.
    const auto notePicture = [&](QLabel *note) {
        QCoreApplication::processEvents();
        const QRect contents = note->contentsRect();
        return onScreen(note).copy(contents.left(), contents.top(), 16, contents.height());
    };

    using Readings = QList<QPair<QString, double>>;
    const struct
    {
        const char *place;
        std::function<Readings()> measure;
    } places[] = {
        {"calendar selection",
         [&] {
             calendarDialog.raise();
             auto *days = calendar->findChild<QTableView *>();
             days->viewport()->repaint();
             const QImage shown = onScreen(days->viewport());
             // The selected day: its cell, filled with the range's yellow.
             QRect cell;
             for (int y = 0; y < shown.height(); ++y)
                 for (int x = 0; x < shown.width(); ++x)
                     if (shown.pixelColor(x, y) == QColor(Qt::yellow))
                         cell |= QRect(x, y, 1, 1);
             return Readings{{QStringLiteral("day %1").arg(calendar->selectedDate().day()),
                              cell.isEmpty() ? 0.0
                                             : iconcheck::inkContrast(shown.copy(cell), QColor(Qt::yellow))}};
         }},
        {"link",
         [&] {
             QWidget *config = showTab("ConfigView");
             auto *locked = config->findChild<QLabel *>(QStringLiteral("configurationScreen"));
             if (!locked || !locked->text().contains(QLatin1String("href")))
                 return Readings{{QStringLiteral("no link on the locked configuration screen"), 0.0}};
             const QImage shown = onScreen(locked);
             return Readings{{QStringLiteral("administrator mode"),
                              colouredInkContrast(shown, iconcheck::dominantColour(shown))}};
         }},
        {"preset buttons",
         [&] {
             ptz->raise();
             Readings readings;
             for (auto *button : ptz->findChildren<QToolButton *>()) {
                 if (!shown(button) || !button->defaultAction()
                     || !button->defaultAction()->text().startsWith(QLatin1String("Recall")))
                     continue;
                 const QImage icon = iconOnScreen(button);
                 readings << qMakePair(button->defaultAction()->text(),
                                       iconcheck::inkContrast(icon, iconcheck::dominantColour(icon)));
             }
             if (readings.size() < 10)
                 readings << qMakePair(QStringLiteral("fewer than ten preset buttons"), 0.0);
             return readings;
         }},
        {"menu icons",
         [&] {
             window->raise();
             auto *bar = window->findChild<QMainViewToolBar *>();
             QMenu menu;
             bar->fillMenu(&menu);
             menu.popup(window->mapToGlobal(QPoint(400, 100)));
             kivtest::waitUntil([&] { return menu.windowHandle() && menu.windowHandle()->isExposed(); });
             Readings readings;
             for (QAction *action : menu.actions()) {
                 if (action->icon().isNull() || !action->isVisible())
                     continue;
                 const auto row = [&] {
                     menu.repaint();
                     return onScreen(&menu).copy(menu.actionGeometry(action));
                 };
                 const QImage with = row();
                 const QIcon icon = action->icon();
                 action->setIcon(blankIcon());
                 const QImage without = row();
                 action->setIcon(icon);
                 readings << qMakePair(action->text(), pictureContrast(with, without));
             }
             menu.close();
             if (readings.isEmpty())
                 readings << qMakePair(QStringLiteral("no menu icons"), 0.0);
             return readings;
         }},
        {"selected layout",
         [&] {
             window->raise();
             frame->setCurrentTab(int(tabs.indexOf(QLatin1String("LiveView"))));
             QXmlTreeWidget *tree = nullptr;
             for (auto *layouts : window->findChildren<QGridLayoutManagerView *>())
                 if (shown(layouts->treeWidget()))
                     tree = layouts->treeWidget();
             QTreeWidgetItem *item = tree && !tree->selectedItems().isEmpty() ? tree->selectedItems().first() : nullptr;
             if (!item || item->icon(0).isNull())
                 return Readings{{QStringLiteral("no selected layout with an icon"), 0.0}};
             const auto row = [&] {
                 tree->viewport()->repaint();
                 return onScreen(tree->viewport()).copy(tree->visualItemRect(item));
             };
             const QImage with = row();
             const QIcon icon = item->icon(0);
             item->setIcon(0, blankIcon());
             const QImage without = row();
             item->setIcon(0, icon);
             return Readings{{item->text(0), pictureContrast(with, without)}};
         }},
        {"note picture",
         [&] {
             general.host->raise();
             const QImage picture = notePicture(general.note);
             return Readings{{QStringLiteral("general settings"),
                              iconcheck::inkContrast(picture, iconcheck::dominantColour(picture))}};
         }},
    };

    // Every place, in the look shown; what is below 3:1 is reported.
    QStringList low;
    const auto measureAll = [&](const QString &look) {
        QMap<QString, double> lowest; // per place, for the record
        const auto lowNow = [&] {
            low.clear();
            lowest.clear();
            for (const auto &place : places)
                for (const auto &[where, measured] : place.measure()) {
                    const QString name = QLatin1String(place.place);
                    lowest[name] = std::min(lowest.value(name, 21.0), measured);
                    if (measured < 3.0)
                        low << QStringLiteral("%1: %2 %3: %4:1")
                                   .arg(look, QLatin1String(place.place), where)
                                   .arg(measured, 0, 'f', 2);
                }
            return low.isEmpty();
        };
        // Once the screens show the look.
        kivtest::waitUntil(lowNow, WaitMs);
        EXPECT_TRUE(low.isEmpty()) << qPrintable(low.join('\n'));
        for (auto it = lowest.cbegin(); it != lowest.cend(); ++it)
            RecordProperty(QStringLiteral("%1: %2").arg(look, it.key()).toStdString(),
                           QString::number(it.value(), 'f', 2).toStdString());
    };

    // The note picture, kept as pixels, follows a switch: it shows what a
    // page opened in the new look shows (which then stays for the next
    // switch).
    const auto switchTo = [&](const char *sheet, const QString &look) {
        ASSERT_TRUE(kiv()->styleSheets()->setStyleSheet(QLatin1String(sheet)));

        GeneralSettings opened = openGeneralSettings();
        ASSERT_NE(opened.note, nullptr);
        const QImage expected = notePicture(opened.note);
        general.host->raise();
        EXPECT_TRUE(kivtest::waitUntil([&] { return notePicture(general.note) == expected; }, WaitMs))
            << qPrintable(look) << ": the note picture is not the new look's";
        general = std::move(opened);

        measureAll(look);
    };

    measureAll(QStringLiteral("Light"));
    switchTo("kiv", QStringLiteral("Dark after Light"));
    switchTo("win", QStringLiteral("Light after Dark"));
}

INSTANTIATE_TEST_SUITE_P(ThemeAndBuiltIn, ScreenIconsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("Theme") : std::string("BuiltIn");
                         });

} // namespace
