/*
 * Tests the start screen from its geometry up to a running connection. Profiles come from the
 * client's address book, the list turns them into tiles plus one add tile, and a click on a tile
 * asks for a connection that the view passes on to the connection manager. The transition screens
 * and the connect action are checked against the same manager. The fixture's client holds the
 * shared state: book, connection and administrator login. Connecting partly runs through the event
 * loop, so tests wait for states, and a ModalDriver has to exist before the step that opens a
 * message box.
 */
#include "client/config/qconnectionview.h"

#include "client/config/qconnectionaction.h"
#include "client/config/qconnectionlistitemwidget.h"
#include "client/config/qconnectionlistwidget.h"
#include "tests/client/config/connectfixture.h"
#include "tests/client/layouts/modaldriver.h"
#include "tests/client/widgettest.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>

#include <cmath>
#include <memory>

// The built-in style sheets live in the client's static library.
static void initConnectionViewStyles()
{
    // Q_INIT_RESOURCE declares an external function, so it has to stay outside the anonymous
    // namespace below, where it would name another symbol and fail to link. Without the call the
    // linker may drop the resources of a static library, and the ":/data/" paths would not open.
    Q_INIT_RESOURCE(styles);
}

namespace {

using connecttest::ConnectClient;
using layoutview::ModalDriver;
using widgettest::click;

// The expected list sizes follow from a square grid of k by k cells, with k the smallest number
// whose square holds the entries: 310 * k + 20 wide and 160 * k + 40 high. Five entries need k =
// 3, which gives 930 + 20 = 950 by 480 + 40 = 520.
TEST(ConnectionScreenLayout, BarsListSizeAndPlace)
{
    struct Case
    {
        QSize view;
        int entries;
        // Both sides must reach 700 for the bars to show: 699 x 800 and 800 x 699 lose them, 700 x
        // 700 keeps them.
        bool bars;
        QSize list;
    };
    const Case cases[] = {
        {{1280, 800}, 1, true, {330, 200}},  // only the add tile: 1 x 1
        {{1280, 800}, 5, true, {950, 520}},  // four profiles and the add tile: k = 3
        {{1280, 800}, 4, true, {640, 360}},  // k = 2
        {{1280, 800}, 0, true, {330, 200}},  // at least one cell
        {{699, 800}, 1, false, {330, 200}},
        {{800, 699}, 1, false, {330, 200}},
        {{700, 700}, 1, true, {330, 200}},
        {{700, 700}, 10, true, {700, 497}},  // k = 4 (1260 x 680), clipped to the background
    };
    for (const Case &c : cases) {
        const QRect view(QPoint(0, 0), c.view);
        const QConnectionView::Layout layout = QConnectionView::layoutFor(view, c.entries);
        SCOPED_TRACE(testing::Message() << c.view.width() << "x" << c.view.height() << " n="
                                        << c.entries);
        EXPECT_EQ(layout.barsVisible, c.bars);
        // Both bar rectangles are worked out even when the bars are hidden; only the background
        // changes, taking over the whole view.
        EXPECT_EQ(layout.top, QRect(0, 0, c.view.width(), 53));
        EXPECT_EQ(layout.bottom, QRect(0, c.view.height() - 150, c.view.width(), 150));
        // 203 is the 53 pixels of the top bar plus the 150 of the bottom one, so an 800 pixel high
        // view leaves 597 for the background.
        EXPECT_EQ(layout.background, c.bars ? QRect(0, 53, c.view.width(), c.view.height() - 203)
                                            : view);
        EXPECT_EQ(layout.list.size(), c.list);
        // Centred in the background.
        EXPECT_EQ(layout.list.left(), (layout.background.width() - c.list.width()) / 2);
        // The position counts from the background's own corner, not the view's, so the 53 pixels
        // of the top bar are not added. For one entry at 1280 x 800 the list starts at (1280 -
        // 330) / 2 = 475 and (597 - 200) / 2 = 198, rounded down.
        EXPECT_EQ(layout.list.top(), (layout.background.height() - c.list.height()) / 2);
    }
}

class ConnectionViewTest : public kivtest::TempDir
{
protected:
    void SetUp() override { client = std::make_unique<ConnectClient>(path()); }

    std::unique_ptr<QConnectionView> makeView(QSize size = {1280, 800})
    {
        auto view = std::make_unique<QConnectionView>(&client->kiv, QStringLiteral("ConnectionView"),
                                                      nullptr, nullptr, QContextData());
        // The default size is large enough for the bars, so tests that do not ask for a size get
        // the full screen.
        view->resize(size);
        return view;
    }

    // Views get a pointer into this client. They are locals of the test bodies, so they are
    // destroyed before the fixture lets the client go.
    std::unique_ptr<ConnectClient> client;
};

TEST_F(ConnectionViewTest, ListShowsTheBookThenTheAddTileFadingInInTurn)
{
    for (const char *name : {"a", "b", "c"})
        ASSERT_TRUE(client->book()->addAddress(ConnectClient::direct(name, name)));
    auto view = makeView();
    view->show();
    QConnectionListWidget *list = view->list();
    ASSERT_EQ(list->count(), 4);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(list->tile(i), nullptr);
        EXPECT_FALSE(list->tile(i)->isAddEntry());
        EXPECT_EQ(list->tile(i)->address().name, QString(QChar('a' + i)));
        EXPECT_TRUE(list->item(i)->flags() & Qt::ItemIsDragEnabled);
    }
    EXPECT_TRUE(list->tile(3)->isAddEntry());
    // The flags are compared as a whole: the add tile can be neither dragged nor selected, which
    // keeps it last and out of any reordering.
    EXPECT_EQ(list->item(3)->flags(), Qt::ItemIsEnabled);
    // An empty rectangle contains no point, so no click on the add tile can count as a delete.
    EXPECT_TRUE(list->tile(3)->deleteButtonRect().isEmpty());

    // Tiles start invisible and fade in one after another.
    EXPECT_EQ(list->tile(2)->alpha(), 0);
    // The comparison is exact, so the fade has to end on 1.0 itself and not merely close to it.
    ASSERT_TRUE(kivtest::waitUntil([&] { return list->tile(2)->alpha() == 1.0; }, 10000));

    // The list sits where the layout says: 4 entries, k = 2.
    const QConnectionView::Layout layout = QConnectionView::layoutFor(view->rect(), 4);
    EXPECT_EQ(list->geometry(), layout.list);
    EXPECT_EQ(view->findChild<QWidget *>("connectBackground")->geometry(), layout.background);

    // A change of the book rebuilds the list and the layout.
    client->book()->removeAddress(0);
    // Nothing runs the event loop between the removal and these checks, so the rebuild has to
    // happen inside removeAddress(). Two profiles and the add tile make three.
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->tile(0)->address().name, "b");
}

TEST_F(ConnectionViewTest, NewRecorderProfileConnectsAtOnceAndAServerProfileIsOnlyStored)
{
    auto view = makeView();
    QConnectionAddress typed;
    // Stands in for the edit dialog. It refers to typed, so each onAddAddress() below stores
    // whatever typed holds at that moment.
    view->list()->setEditor([&](QWidget *, QConnectionAddress &address) {
        EXPECT_TRUE(address.name.startsWith("connection"));
        // "connection" has 10 letters, and 32 generated characters follow it.
        EXPECT_EQ(address.name.size(), 10 + 32);
        EXPECT_EQ(address.description, "New profile ...");
        // Assigning typed overwrites the whole address, including the generated name, so the name
        // is kept aside and put back. Otherwise both profiles would go into the book with an empty
        // name.
        const QString name = address.name;
        address = typed;
        address.name = name;
        return true;
    });

    typed = QConnectionAddress(QString(), "10.0.0.1", 4000, "op", "pw", "Server", {}, true, false,
                               true);
    view->list()->onAddAddress();
    ASSERT_EQ(client->book()->count(), 1);
    EXPECT_TRUE(client->book()->address(0).serverManager);
    // Gives a queued connection attempt the chance to run; without it the checks below would pass
    // simply because nothing had started yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(client->connection.connectionState(), ConnectionState::Disconnected);
    EXPECT_FALSE(client->connection.isNewAddress());

    typed = ConnectClient::direct(QString(), "Recorder");
    view->list()->onAddAddress();
    ASSERT_EQ(client->book()->count(), 2);
    ASSERT_TRUE(kivtest::waitUntil([&] { return client->connection.isConnected(); }));
    EXPECT_TRUE(client->connection.isNewAddress());
    EXPECT_EQ(client->connection.currentAddress().description, "Recorder");
    // Ends the connection while the view and the client both still exist.
    client->connection.disconnect();
}

TEST_F(ConnectionViewTest, IncompleteServerProfileAsksForWhatIsMissingForThisConnectionOnly)
{
    // Only the password is lacking, so it is the one thing the editor has to supply.
    const QConnectionAddress stored(QStringLiteral("hq"), "10.0.0.1", 4000, "op", QString(), "HQ",
                                    {}, true, false, true);
    ASSERT_TRUE(client->book()->addAddress(stored));
    auto view = makeView();
    int asked = 0;
    bool accept = false;
    // The editor writes the password even when it is about to return false. The cancelled round
    // therefore shows that its edit is thrown away, and the second round checks again that the
    // password arrives empty.
    view->setConnectEditor([&](QWidget *parent, QConnectionAddress &address) {
        ++asked;
        EXPECT_EQ(parent, view.get());
        EXPECT_TRUE(address.password.isEmpty());
        address.password = QStringLiteral("typed");
        return accept;
    });
    QList<ConnectionState> states;
    // connectionStateChanged is overloaded, so the version taking the state has to be picked by
    // its signature.
    QObject::connect(&client->connection,
                     qOverload<ConnectionState>(&QConnectionManager::connectionStateChanged),
                     [&](ConnectionState s) { states.append(s); });

    view->connectAddress(stored); // Cancel: nothing happens
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(states.isEmpty());

    accept = true;
    ModalDriver driver;
    // The answer is queued before the attempt because a modal box holds up its caller until
    // someone closes it.
    driver.then(ModalDriver::clickButton(QMessageBox::Ok));
    view->connectAddress(stored);
    // The connection is Disconnected before the attempt too, so its present state would prove
    // nothing. The recorded changes show that the attempt began and came back.
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return states.contains(ConnectionState::Disconnected); }, 10000));
    // Without a central-server plug-in the login cannot start, and the
    // connection error says so; the attempt carried the typed password, the
    // book did not get it.
    ASSERT_EQ(driver.seen.size(), 1);
    EXPECT_TRUE(driver.seen[0].contains(QStringLiteral("cannot connect to a central server")))
        << qPrintable(driver.seen[0]);
    EXPECT_TRUE(driver.unexpected.isEmpty());
    EXPECT_EQ(client->connection.connectionPassword(), "typed");
    EXPECT_TRUE(client->book()->address(0).password.isEmpty());
    EXPECT_EQ(view->heldAddress().password, "typed");
}

TEST_F(ConnectionViewTest, StillIncompleteAddressIsRefusedWithAWarning)
{
    auto view = makeView();
    // Accepting the editor is not enough: the address is checked for completeness again after it
    // returns, and here it still lacks everything it lacked before.
    view->setConnectEditor([](QWidget *, QConnectionAddress &) { return true; }); // adds nothing
    ModalDriver driver;
    driver.then(ModalDriver::clickButton(QMessageBox::Ok));
    view->connectAddress(QConnectionAddress("hq", "", 0, "", "", "HQ", {}, true, false, true));
    ASSERT_TRUE(kivtest::waitUntil([&] { return !driver.seen.isEmpty(); }, 10000));
    EXPECT_EQ(driver.seen, QStringList{"Unable to connect! Server configuration is not complete."});
    EXPECT_EQ(client->connection.connectionState(), ConnectionState::Disconnected);
}

TEST_F(ConnectionViewTest, ClicksOnTilesConnectOrRemoveBehindTheAdministratorCheck)
{
    ASSERT_TRUE(client->book()->addAddress(ConnectClient::direct("a", "Recorder A")));
    ASSERT_TRUE(client->book()->addAddress(ConnectClient::direct("b", "Recorder B")));
    auto view = makeView();
    QList<QString> connectRequests;
    QObject::connect(view->list(), &QConnectionListWidget::connectAddress,
                     [&](const QConnectionAddress &a) { connectRequests.append(a.name); });

    QConnectionListItemWidget *tile = view->list()->tile(0);
    // The view is never shown in this test, so the tile gets its cell size by hand before it is
    // clicked at fixed points.
    tile->resize(QConnectionListWidget::CellSize);
    click(tile, {50, 50}, {59, 50}); // within 10 px (Manhattan): a click
    EXPECT_EQ(connectRequests, QList<QString>{"a"});
    // Moving 5 across and 5 down makes 5 + 5 = 10, which reaches the limit, though the straight
    // distance is only about 7. The click before moved 9 and still counted.
    click(tile, {50, 50}, {55, 55}); // 10 px: not a click
    EXPECT_EQ(connectRequests.size(), 1);

    // The delete button asks the administrator first; a refusal ends it.
    client->admin.setPassword(QStringLiteral("pw"));
    client->admin.setEnabled(true);
    bool admit = false;
    // While admit is false this refuses without logging in. Later it performs a real login, so the
    // administrator state changes as it would after a correct password.
    client->admin.setLoginDialog([&](KivInterface *, QWidget *) {
        return admit && client->admin.logIn(QStringLiteral("pw"));
    });
    const QPoint onDelete = tile->deleteButtonRect().center();
    click(tile, onDelete, onDelete);
    // The refusal comes before the confirmation question, which is why no driver is needed up to
    // here.
    EXPECT_EQ(client->book()->count(), 2);

    admit = true;
    ModalDriver driver;
    // Answers are used up in order: the first delete click meets Cancel and keeps the profile, the
    // second meets Ok and removes it.
    driver.then(ModalDriver::clickButton(QMessageBox::Cancel));
    driver.then(ModalDriver::clickButton(QMessageBox::Ok));
    click(tile, onDelete, onDelete);
    EXPECT_EQ(client->book()->count(), 2);
    // The tile is looked up and sized again so that the second click does not depend on the old
    // pointer.
    tile = view->list()->tile(0);
    tile->resize(QConnectionListWidget::CellSize);
    click(tile, onDelete, onDelete);
    EXPECT_EQ(client->book()->count(), 1);
    EXPECT_EQ(client->book()->address(0).name, "b");
    EXPECT_EQ(driver.seen, QStringList({"Are you sure you want to remove this item ?",
                                        "Are you sure you want to remove this item ?"}));
    EXPECT_EQ(connectRequests.size(), 1); // the delete button never connects
}

TEST_F(ConnectionViewTest, EditingAndReorderingChangeTheBookBehindTheAdministratorCheck)
{
    for (const char *name : {"a", "b", "c"})
        ASSERT_TRUE(client->book()->addAddress(ConnectClient::direct(name, name)));
    auto view = makeView();
    view->show();
    QConnectionListWidget *list = view->list();
    int contentChanges = 0;
    QObject::connect(list, &QConnectionListWidget::contentChanged, [&] { ++contentChanges; });
    list->setEditor([](QWidget *, QConnectionAddress &address) {
        address.description = QStringLiteral("Renamed");
        return true;
    });
    list->onEditAddress(client->book()->address(1));
    EXPECT_EQ(client->book()->address(1).description, "Renamed");
    // An edit replaces the entry in place: position 1 still carries the name "b".
    EXPECT_EQ(client->book()->address(1).name, "b");
    EXPECT_EQ(contentChanges, 1);

    // Dropping the first profile on the add tile moves it to the end.
    const auto pressAt = [&](int row) {
        click(list->viewport(), list->visualItemRect(list->item(row)).center());
    };
    pressAt(0);
    list->moveDroppedAddress(list->visualItemRect(list->item(3)).center());
    QStringList order;
    for (int i = 0; i < client->book()->count(); ++i)
        order << client->book()->address(i).name;
    EXPECT_EQ(order, QStringList({"b", "c", "a"}));
    // Row 3 was the add tile, and it stays last: "a" goes to row 2, the last row of a profile.
    EXPECT_EQ(list->tile(2)->address().name, "a");

    // Without administrator mode nothing moves; the list shows the book.
    client->admin.setPassword(QStringLiteral("pw"));
    client->admin.setEnabled(true);
    // Drops any administrator rights still held, so the press and the edit below have to ask the
    // dialog, which refuses.
    client->admin.logOut();
    client->admin.setLoginDialog([](KivInterface *, QWidget *) { return false; });
    pressAt(0);
    list->moveDroppedAddress(list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(client->book()->address(0).name, "b");
    list->onEditAddress(client->book()->address(1));
    // After the move "c" is at position 1, and its description was set equal to its name. The
    // editor would have made it "Renamed".
    EXPECT_EQ(client->book()->address(1).description, "c");
    // Still the one change from the accepted edit: neither the reordering nor the refused attempts
    // raise this signal.
    EXPECT_EQ(contentChanges, 1);
    EXPECT_EQ(list->count(), 4);
}

TEST_F(ConnectionViewTest, TransitionScreensShowTheConnectionAndItsMessages)
{
    client->connection.connect(ConnectClient::direct("p", "Main recorder"));
    // Built right after connect() so that both screens find the address of the current connection
    // and can show its description.
    QConnectionBeginView begin(&client->kiv, "ConnectionBeginView", nullptr, nullptr, {});
    QConnectionEndView end(&client->kiv, "ConnectionEndView", nullptr, nullptr, {});
    EXPECT_EQ(begin.findChild<QLabel *>("connectionName")->text(), "Main recorder");
    EXPECT_EQ(begin.message(), "Connecting ...");
    EXPECT_EQ(end.message(), "Disconnecting ...");
    // The signal is emitted by hand so the text is known and does not depend on how far the real
    // attempt has come.
    emit client->connection.connectionStateMessage("Logging in ...");
    EXPECT_EQ(begin.message(), "Logging in ...");
    // The opening text "Connecting ..." is not counted as a message.
    EXPECT_EQ(begin.messageCount(), 1);
    EXPECT_EQ(end.message(), "Disconnecting ..."); // the end screen takes no messages
    client->connection.disconnect();
}

TEST_F(ConnectionViewTest, ConnectionActionFollowsTheStateAndAsksBeforeDisconnecting)
{
    QConnectionAction action(&client->kiv, "ConnectionAction", {}, nullptr);
    EXPECT_EQ(action.text(), "Connect");
    // The last icon request shows which icon the action uses now; a state change has to bring a
    // new request along with the new text.
    EXPECT_EQ(client->icons.requests.last(), "connect/0");

    action.trigger(); // queued
    ASSERT_TRUE(kivtest::waitUntil([&] { return client->connection.isConnected(); }));
    // The id is "connection1" although this test puts no profile into the book.
    EXPECT_EQ(client->connection.connectionId(), "connection1");
    EXPECT_EQ(action.text(), "Disconnect");
    EXPECT_EQ(client->icons.requests.last(), "disconnect/0");

    ModalDriver driver;
    driver.then(ModalDriver::clickButton(QMessageBox::Cancel));
    driver.then(ModalDriver::clickButton(QMessageBox::Ok));
    action.trigger();
    ASSERT_TRUE(kivtest::waitUntil([&] { return driver.seen.size() == 1; }, 10000));
    // The question has been answered with Cancel by now. Running the pending events gives a
    // disconnect started by mistake the time to show up.
    QCoreApplication::processEvents();
    EXPECT_TRUE(client->connection.isConnected());
    action.trigger();
    ASSERT_TRUE(kivtest::waitUntil([&] { return !client->connection.isConnected(); }, 10000));
    EXPECT_EQ(driver.seen.last(), "Are you sure you want do disconnect?");
    EXPECT_EQ(action.text(), "Connect");
}

// A picture of the start screen, checked where the geometry puts the tiles;
// text pixels are never compared.
TEST_F(ConnectionViewTest, ScreenshotShowsTheTilesWhereTheLayoutPutsThem)
{
    for (const char *name : {"a", "b", "c", "d"})
        ASSERT_TRUE(client->book()->addAddress(ConnectClient::direct(name, QString())));
    // Declared before the view, so it is destroyed after it. The other way round the window would
    // delete its child first and the unique_ptr would delete it again.
    QWidget window;
    window.resize(1280, 800);
    auto view = std::make_unique<QConnectionView>(&client->kiv, QStringLiteral("ConnectionView"),
                                                  nullptr, nullptr, QContextData(), &window);
    view->setGeometry(window.rect());
    window.show();
    QConnectionListWidget *list = view->list();
    // Waits for the last profile tile, since half-faded tiles would not have their final colour.
    // The add tile in row 4 is not waited for, as none of its pixels are compared.
    ASSERT_TRUE(kivtest::waitUntil([&] { return list->tile(3)->alpha() == 1.0; }, 10000));
    QCoreApplication::processEvents();

    // The checks below use widget coordinates as pixel positions, which matches the picture at a
    // device pixel ratio of 1.
    const QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(widgettest::artifactPath(QStringLiteral("connection_screen.png"))));

    const QConnectionView::Layout layout = QConnectionView::layoutFor(view->rect(), 5);
    ASSERT_TRUE(layout.barsVisible);
    EXPECT_EQ(list->geometry(), layout.list);
    EXPECT_EQ(layout.list.size(), QSize(950, 520));
    // Every profile tile without a picture is grey inside its 5-pixel margin.
    for (int i = 0; i < 4; ++i) {
        QConnectionListItemWidget *tile = list->tile(i);
        // The picture covers the window, so tile positions are mapped to it. The view fills the
        // window from its corner, so the layout's background rectangle is in the same coordinates.
        const QRect inWindow(tile->mapTo(&window, QPoint(0, 0)), tile->size());
        EXPECT_TRUE(layout.background.translated(0, 0).contains(inWindow.center())) << i;
        // Ten pixels in from the edge is well past the 5-pixel margin, so the corner samples do
        // not touch its border.
        const QRect grey = inWindow.adjusted(10, 10, -10, -10);
        for (const QPoint p : {grey.topLeft(), grey.topRight(), grey.bottomLeft(), grey.center()})
            EXPECT_EQ(shot.pixelColor(p), QColor(128, 128, 128)) << i << " " << p.x() << "," << p.y();
    }
    // The clock shows the time in its 24-hour form.
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$")
                    .match(view->findChild<QLabel *>("connectTime")->text())
                    .hasMatch());
    EXPECT_TRUE(view->findChild<QWidget *>("connectTop")->isVisible());
    EXPECT_TRUE(view->findChild<QWidget *>("connectBottom")->isVisible());
    EXPECT_FALSE(view->findChild<QWidget *>("connectExitButton")->isVisible());

    // Below 700 px the bars give way.
    window.resize(699, 800);
    // The view is not in a Qt layout and does not follow the window, so it is resized by hand.
    view->setGeometry(window.rect());
    EXPECT_FALSE(view->findChild<QWidget *>("connectTop")->isVisible());
    EXPECT_EQ(view->findChild<QWidget *>("connectBackground")->geometry(), view->rect());
}

// The "Add new profile ..." tile takes its colours from our style sheets,
// and its text stays readable on it (4.5:1 at least), in either look.
TEST_F(ConnectionViewTest, AddTileTextIsReadableInEachBuiltInLook)
{
    initConnectionViewStyles();
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // Relative luminance from 0 for black to 1 for white. Each channel is turned into linear light
    // first, because equal steps in stored colour values are not equal steps in light.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const auto contrast = [&](const QColor &a, const QColor &b) {
        const double la = luminance(a), lb = luminance(b);
        // The lighter colour goes on top, so the order of the arguments does not matter. Equal
        // colours give 1, and black on white gives 1.05 / 0.05 = 21.
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    for (const char *sheet : {":/data/default_style.qss", ":/data/oem_style.qss"}) {
        QFile file(QString::fromLatin1(sheet));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << sheet;
        // Set before the view is made, so that the tile is styled from the start.
        app->setStyleSheet(QString::fromUtf8(file.readAll()));
        auto view = makeView();
        view->show();
        QConnectionListWidget *list = view->list();
        // The book is empty, so the add tile is the only one and sits in row 0.
        ASSERT_EQ(list->count(), 1);
        QConnectionListItemWidget *tile = list->tile(0);
        ASSERT_TRUE(tile->isAddEntry());
        ASSERT_TRUE(kivtest::waitUntil([&] { return tile->alpha() == 1.0; }, 10000));
        const QImage shot = tile->grab().toImage();
        // This point lies just inside the tile's 5-pixel margin, away from the text, so it gives
        // the plain background. The comparison with the palette at the end of the loop confirms
        // that.
        const QColor background = shot.pixelColor(8, 8);
        double best = 1.0;
        const QRect text = tile->rect().adjusted(5 + 115, 10, -20, -10);
        // Smoothed glyph edges blend into the background, so most text pixels show less contrast
        // than the text colour itself. The strongest pixel stands for the text. If no text were
        // painted, best would stay near 1 and the check would fail.
        for (int y = text.top(); y <= text.bottom(); ++y)
            for (int x = text.left(); x <= text.right(); ++x)
                best = std::max(best, contrast(shot.pixelColor(x, y), background));
        EXPECT_GE(best, 4.5) << sheet;
        EXPECT_EQ(background, tile->palette().color(QPalette::Window)) << sheet;
    }
    // The style sheet belongs to the application and would otherwise carry over into later tests.
    app->setStyleSheet(QString());
}

} // namespace
