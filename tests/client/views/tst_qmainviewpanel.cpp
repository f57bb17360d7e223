/*
 * Takes a main view's side panel through its life: default tabs, storing and restoring, layout and
 * user sizes, sliding, removing items and administrator mode. The settings groups belong to the
 * fixture's side and outlive a panel, so a test destroys one, makes another on the same group and
 * sees what was really stored; stored() looks into the group directly. Slots are called by name
 * through the meta object. Where a call opens a modal dialog it blocks, so the answers must be
 * queued in a ModalDriver beforehand.
 */
#include "client/views/qmainviewpanel.h"
#include "client/views/qmainviewpanelgeometry.h"
#include "client/views/qmainviewpanelitem.h"
#include "client/views/qpanelitemtabwidget.h"

#include "tests/client/layouts/modaldriver.h"
#include "tests/client/views/panelfakes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolButton>

namespace {

using layoutview::ModalDriver;

// A profile settings object that counts the writes reaching the real one.
class CountingSettings : public QObject, public GlobalSettingsInterface
{
public:
    // Needs a real settings object, which is used at once. It is parented to the wrapper, so the
    // test has only the wrapper to hand on.
    explicit CountingSettings(GlobalSettingsInterface *inner) : m_inner(inner)
    {
        m_inner->setParent(this);
    }

    // Counts write calls, not keys. Tests compare it with an earlier reading, because making a
    // panel may write as well.
    int writes = 0;

    // The interface and QObject both have a setParent(). The qualified call reaches QObject's;
    // without it the function would call itself for ever.
    void setParent(QObject *parent) override { QObject::setParent(parent); }
    void removeGroup(const QString &name) override { m_inner->removeGroup(name); }
    void setValue(const QString &key, const QVariant &value) override
    {
        ++writes;
        m_inner->setValue(key, value);
    }
    QVariant value(const QString &key, const QVariant &defaultValue) const override
    {
        return m_inner->value(key, defaultValue);
    }
    void setValues(const QHash<QString, QVariant> &values) override
    {
        // A whole batch is one write, however many keys it holds.
        ++writes;
        m_inner->setValues(values);
    }
    QHash<QString, QVariant> values() const override { return m_inner->values(); }
    // The observer is registered with the real object, so its notices do not pass through this
    // wrapper.
    void setObserver(PersistentObjectInterface *observer) override
    {
        m_inner->setObserver(observer);
    }
    // Children are handed out unwrapped: what is written to a child group is not counted.
    GlobalSettingsInterface *childSettings(const QString &name) override
    {
        return m_inner->childSettings(name);
    }
    void save() override { m_inner->save(); }
    void load() override { m_inner->load(); }
    bool setModified() override { return m_inner->setModified(); }
    void validate() override { m_inner->validate(); }
    bool hasWriteLock() const override { return m_inner->hasWriteLock(); }
    bool isDeleted() const override { return m_inner->isDeleted(); }
    bool lockForWrite() override { return m_inner->lockForWrite(); }
    bool unlock() override { return m_inner->unlock(); }
    bool canLockForWrite() const override { return m_inner->canLockForWrite(); }
    bool isWriteLocked() const override { return m_inner->isWriteLocked(); }
    QStringList allKeys() const override { return m_inner->allKeys(); }

private:
    GlobalSettingsInterface *m_inner;
};

class PanelTest : public panelstest::PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        // Registered before any panel is made, because the default tabs on the left include a
        // servers view.
        registerView(QStringLiteral("ServersView"), QStringLiteral("Servers"), 0x09);
    }

    // The settings group follows from the side: "left" uses "leftPanel". Two panels of one side
    // therefore share a group, on which the restore tests rely. Without `settings` the panel gets
    // the fixture's group directly, otherwise the object passed in, such as the counting one.
    std::unique_ptr<QMainViewPanel> makePanel(const QString &side, int archiveMode = 0,
                                              GlobalSettingsInterface *settings = nullptr)
    {
        const QString group = side + QStringLiteral("Panel");
        auto panel = std::make_unique<QMainViewPanel>(
            &kiv, QStringLiteral("MainViewPanel.") + side, local(group),
            settings ? settings : global(group), QContextData {{"archmode", archiveMode}});
        return panel;
    }

    static QStringList tabTitles(QMainViewPanelItem *item)
    {
        QStringList titles;
        for (int i = 0; i < item->tabWidget()->count(); ++i)
            titles << item->tabWidget()->tabText(i);
        return titles;
    }
};

TEST_F(PanelTest, NewProfileGetsDockedDefaultItemsOnTheLeftAndArchiveBottom)
{
    // The left panel gets the same tabs in both modes, the bottom one only in archive mode, the
    // right one none.
    struct Case
    {
        const char *side;
        int archiveMode;
        QStringList titles; // empty: no item
    } cases[] = {
        {"left", 0, {"Layouts", "Servers"}}, // no POS view type registered
        {"left", 1, {"Layouts", "Servers"}},
        {"bottom", 1, {"Player"}},
        {"bottom", 0, {}},
        {"right", 0, {}},
        {"right", 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.side) + " " + std::to_string(c.archiveMode));
        // A fresh group per case.
        const QString id = QString::fromLatin1(c.side);
        // Groups such as "pleft0" and "pleft1" keep the cases apart; with a shared one the second
        // case would find the first one's stored items and add no defaults.
        auto fresh = std::make_unique<QMainViewPanel>(
            &kiv, QStringLiteral("MainViewPanel.") + id,
            local(QStringLiteral("p%1%2").arg(id).arg(c.archiveMode)),
            global(QStringLiteral("p%1%2").arg(id).arg(c.archiveMode)),
            QContextData {{"archmode", c.archiveMode}});
        fresh->createDefaultItems();
        const QList<QMainViewPanelItem *> items = fresh->items();
        // With no default item the panel stays free and out of sight, and it must not mark the
        // profile as stored.
        if (c.titles.isEmpty()) {
            EXPECT_TRUE(items.isEmpty());
            EXPECT_FALSE(fresh->isDocked());
            EXPECT_TRUE(fresh->isPanelHidden());
            EXPECT_FALSE(fresh->hasSettings());
            continue;
        }
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(tabTitles(items.at(0)), c.titles);
        EXPECT_TRUE(fresh->isDocked());
        EXPECT_FALSE(fresh->isPanelHidden());
        EXPECT_TRUE(fresh->dockButton()->isChecked());
        // The underscore keeps the name apart from the fixture's stored(), which is called with
        // it.
        const QString stored_ = QStringLiteral("p%1%2").arg(id).arg(c.archiveMode);
        EXPECT_TRUE(stored(stored_, "hasSettings").toBool());
        EXPECT_EQ(stored(stored_, "viewUuidList").toStringList(),
                  QStringList {items.at(0)->viewId()});
        // Once stored, the defaults are not added again.
        fresh.reset();
        auto again = std::make_unique<QMainViewPanel>(&kiv, QStringLiteral("MainViewPanel.") + id,
                                                      local(stored_), global(stored_),
                                                      QContextData {{"archmode", c.archiveMode}});
        // The items have already come back from the profile. Adding the defaults once more would
        // make two items here.
        again->createDefaultItems();
        ASSERT_EQ(again->items().size(), 1);
        EXPECT_EQ(tabTitles(again->items().at(0)), c.titles);
        EXPECT_TRUE(again->isDocked());
    }
}

TEST_F(PanelTest, StoredPanelIsRestoredWithItemsDockingAndSizes)
{
    QByteArray sizes;
    QStringList ids;
    {
        // The inner block ends this panel's life, so everything checked after it can come only
        // from the settings.
        auto panel = makePanel("left");
        panel->createDefaultItems();
        admin.setLoggedIn(true);
        ModalDriver driver;
        // Queued before appendView is called, since that call returns only when its dialog is
        // closed.
        driver.then([](QWidget *window) {
            auto *dialog = qobject_cast<QDialog *>(window);
            ASSERT_NE(dialog, nullptr);
            dialog->accept();
        });
        QMetaObject::invokeMethod(panel.get(), "appendView");
        ASSERT_EQ(panel->items().size(), 2);
        panel->splitter()->setSizes({300, 100});
        panel->dockPanel(false);
        // Taken after the last change to the panel, as the state that the next one has to
        // reproduce.
        sizes = panel->splitter()->saveState();
        for (QMainViewPanelItem *item : panel->items())
            ids << item->viewId();
    }
    EXPECT_EQ(stored("leftPanel", "viewUuidList").toStringList(), ids);
    EXPECT_FALSE(stored("leftPanel", "panelDocked").toBool());

    // No createDefaultItems() this time: making the panel is enough to bring the stored items
    // back, in the same order.
    auto panel = makePanel("left");
    QStringList restored;
    for (QMainViewPanelItem *item : panel->items())
        restored << item->viewId();
    EXPECT_EQ(restored, ids);
    // Stored free: out of sight.
    EXPECT_FALSE(panel->isDocked());
    EXPECT_TRUE(panel->isPanelHidden());
    EXPECT_FALSE(panel->dockButton()->isChecked());
    EXPECT_EQ(panel->splitter()->saveState(), sizes);
}

// Every geometry the panel is given is stored, a layout pass's too; the size
// the panel takes when there is room changes only by a user's resize.
TEST_F(PanelTest, EveryGeometryIsStoredAndAUsersResizeIsThePanelsOwnSize)
{
    auto *counting = new CountingSettings(global("leftPanel"));
    auto panel = makePanel("left", 0, counting);
    // The geometry is stored as Qt's opaque byte array. A throwaway widget that is never shown
    // decodes it, so the test need not know the format.
    const auto storedSize = [&] {
        QWidget probe;
        probe.restoreGeometry(stored("leftPanel", "panelGeometry").toByteArray());
        return probe.size();
    };
    // Until a user resizes the panel it has no size of its own, and the default width applies.
    EXPECT_FALSE(panel->ownSize().isValid());
    EXPECT_EQ(panel->panelWidth(1000), QMainViewPanelGeometry::DefaultPanelWidth);
    const int before = counting->writes;
    panel->setPanelGeometry(QRect(0, 0, 300, 500));
    EXPECT_EQ(counting->writes, before + 1);
    EXPECT_TRUE(panel->hasSettings());
    EXPECT_EQ(storedSize(), QSize(300, 500));
    // Each layout pass writes, the same geometry again too.
    panel->setPanelGeometry(QRect(0, 0, 300, 500));
    EXPECT_EQ(counting->writes, before + 2);
    EXPECT_EQ(panel->panelWidth(1000), QMainViewPanelGeometry::DefaultPanelWidth);
    // Never below the minimum size hint.
    panel->setPanelGeometry(QRect(5, 0, 1, 1));
    // The 1 x 1 request is raised to the minimum, and the raised size is what gets stored, not the
    // one asked for.
    EXPECT_EQ(panel->size(), panel->minimumSizeHint());
    EXPECT_EQ(storedSize(), panel->minimumSizeHint());

    // A user's resize.
    panel->resizePanel(QRect(0, 0, 320, 480));
    // Four calls since `before`, one write each: two equal passes, the one that was too small, and
    // this resize.
    EXPECT_EQ(counting->writes, before + 4);
    EXPECT_EQ(panel->ownSize(), QSize(320, 480));
    EXPECT_EQ(storedSize(), QSize(320, 480));
    // The argument is the room available: the panel's own 320 fits into 1000 but is cut to 250
    // when there is no more.
    EXPECT_EQ(panel->panelWidth(1000), 320);
    EXPECT_EQ(panel->panelWidth(250), 250);
    // A layout pass in a view too small for it: stored as it is, while the
    // panel still takes its own size once there is room again.
    panel->setPanelGeometry(QRect(0, 0, 250, 480));
    EXPECT_EQ(storedSize(), QSize(250, 480));
    EXPECT_EQ(panel->panelWidth(1000), 320);
    // Leaves 320 x 480 as the last stored geometry. Otherwise the 250 of the narrow pass would be
    // restored below as the panel's own width.
    panel->setPanelGeometry(QRect(0, 0, 320, 480));

    // The stored geometry comes back as the panel's own size.
    panel.reset();
    auto again = makePanel("left");
    again->restorePanelGeometry();
    EXPECT_EQ(again->size(), QSize(320, 480));
    EXPECT_EQ(again->ownSize(), QSize(320, 480));
    EXPECT_TRUE(again->hasSettings());
    EXPECT_EQ(again->panelWidth(1000), 320);
    EXPECT_EQ(again->panelWidth(250), 250);
}

TEST_F(PanelTest, SlidingFollowsTheStatesAndAdministratorMode)
{
    QWidget host;
    host.resize(800, 600);
    auto panel = makePanel("left");
    // The panel now has a parent besides its unique_ptr. Declared after `host`, it is destroyed
    // first and leaves the host's children, so it is not deleted twice, even when an ASSERT
    // returns early.
    panel->setParent(&host);
    host.show();
    // Starts just outside the left edge, a full panel width away.
    panel->setPanelGeometry(QRect(-260, 0, 260, 600));

    // An empty panel slides in only in administrator mode.
    panel->showPanel(QPoint(0, 0));
    // That nothing happens cannot be waited for, so events run for longer than a slide would take.
    kivtest::pumpFor(QMainViewPanel::AnimationMs + 100);
    EXPECT_TRUE(panel->isPanelHidden());
    EXPECT_EQ(panel->pos(), QPoint(-260, 0));
    admin.setLoggedIn(true);
    panel->showPanel(QPoint(0, 0));
    // Still sliding: counts as hidden and cannot be sent out yet.
    EXPECT_TRUE(panel->isPanelHidden());
    // Comes in the middle of the slide and must have no effect. If it did send the panel out, the
    // wait below would run into its limit.
    panel->hidePanel(QPoint(-260, 0), true);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !panel->isPanelHidden(); }, 10000));
    EXPECT_EQ(panel->pos(), QPoint(0, 0));

    // Docked: never hides; undocked: stays in view until asked.
    panel->dockButton()->click();
    EXPECT_TRUE(panel->isDocked());
    panel->hidePanel(QPoint(-260, 0), true);
    EXPECT_FALSE(panel->isPanelHidden());
    panel->dockButton()->click();
    EXPECT_FALSE(panel->isDocked());
    EXPECT_FALSE(panel->isPanelHidden());
    // With false the panel slides out, so the test has to wait. With true, further down, it is
    // gone as soon as the call returns.
    panel->hidePanel(QPoint(-260, 0), false);
    ASSERT_TRUE(kivtest::waitUntil([&] { return panel->isPanelHidden(); }, 10000));
    EXPECT_EQ(panel->pos(), QPoint(-260, 0));

    panel->showPanel(QPoint(0, 0));
    ASSERT_TRUE(kivtest::waitUntil([&] { return !panel->isPanelHidden(); }, 10000));
    panel->hidePanel(QPoint(-260, 0), true);
    EXPECT_TRUE(panel->isPanelHidden());
    EXPECT_EQ(panel->pos(), QPoint(-260, 0));
    panel->setParent(nullptr);
}

TEST_F(PanelTest, RemovingAnItemAsksAndUpdatesTheStoredList)
{
    auto panel = makePanel("left");
    panel->createDefaultItems();
    ASSERT_EQ(panel->items().size(), 1);
    const QString id = panel->items().at(0)->viewId();
    ModalDriver driver;
    // Answers are used in the order they are queued: the first question is cancelled, the second
    // accepted.
    driver.then(ModalDriver::clickButton(QMessageBox::Cancel));
    driver.then(ModalDriver::clickButton(QMessageBox::Ok));

    QMetaObject::invokeMethod(panel.get(), "removeView", Q_ARG(QString, QStringLiteral("nope")));
    // An unknown id asks nothing, so the queued Cancel is still there for the real request.
    EXPECT_TRUE(driver.seen.isEmpty());
    // The item's own request after its last tab's close button.
    QMetaObject::invokeMethod(panel->items().at(0), "removeRequested", Q_ARG(QString, id));
    EXPECT_EQ(panel->items().size(), 1);
    EXPECT_EQ(stored("leftPanel", "viewUuidList").toStringList(), QStringList {id});
    // Watches the object itself: the pointer turns null only when the item is really deleted, not
    // when the panel drops it from its list.
    QPointer<QMainViewPanelItem> item = panel->items().at(0);
    QMetaObject::invokeMethod(panel.get(), "removeView", Q_ARG(QString, id));
    EXPECT_TRUE(panel->items().isEmpty());
    EXPECT_TRUE(stored("leftPanel", "viewUuidList").toStringList().isEmpty());
    // The item is deleted later, not within the call. Sending the deferred deletes by hand avoids
    // a return to an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(item.isNull());
    EXPECT_EQ(driver.seen,
              (QStringList {"Are you sure you want to remove this view?",
                            "Are you sure you want to remove this view?"}));
    EXPECT_FALSE(panel->isBusy());
}

TEST_F(PanelTest, AdministratorModeEnablesHandlesAndAddButtons)
{
    // A profile written by hand, with two item ids and no settings stored for the items
    // themselves; both items must appear all the same.
    store("leftPanel",
          {{"hasSettings", true},
           {"panelDocked", true},
           {"viewUuidList", QStringList {"panelItemA", "panelItemB"}}});
    auto panel = makePanel("left");
    ASSERT_EQ(panel->items().size(), 2);
    EXPECT_TRUE(panel->addButton()->isHidden());
    // Handle 1 lies between the two items. QSplitter also has a handle 0, but that one is always
    // hidden.
    EXPECT_FALSE(panel->splitter()->handle(1)->isEnabled());
    admin.setLoggedIn(true);
    EXPECT_FALSE(panel->addButton()->isHidden());
    EXPECT_TRUE(panel->splitter()->handle(1)->isEnabled());
    // The bottom panel uses its vertical header.
    auto bottom = makePanel("bottom");
    // Made after the login, so it must pick up administrator mode from the start, while the left
    // panel had to follow the change.
    EXPECT_EQ(bottom->orientation(), Qt::Horizontal);
    EXPECT_EQ(bottom->addButton()->objectName(), QStringLiteral("verticalAddButton"));
    EXPECT_FALSE(bottom->addButton()->isHidden());
    EXPECT_TRUE(bottom->findChild<QWidget *>("horizontalHeader")->isHidden());
}

} // namespace
