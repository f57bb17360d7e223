/*
 * Checks the registry that turns action names into actions, and the main menu that lists them.
 * FakeActionFactory objects are registered under a key; a request such as "Exit.now" finds the
 * factory by the part before the dot and passes it the full name. The factory records names,
 * parameters, triggers and deletions, from which the tests read what the registry did. Listings
 * are built as XML elements, a category element with its items below it. The menu tests reach the
 * registry through FakeKiv.
 */
#include "client/app/qactionmanager.h"
#include "client/app/qmainmenu.h"

#include "tests/client/app/fakekiv.h"

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtXml/QDomDocument>

#include <memory>

namespace {

// Action factory recording its calls. A grouped factory lists "<id>.0" and
// "<id>.1".
class FakeActionFactory : public ActionFactoryInterface
{
public:
    // With makesActions false the factory is found but returns no action, which lets tests tell a
    // refusal from an unknown name.
    FakeActionFactory(QString id, uint flags = 0, bool group = false, bool makesActions = true)
        : m_id(std::move(id)), m_flags(flags), m_group(group), m_makesActions(makesActions)
    {
    }

    // Every requested bit must be present. A factory with flags 1 fails for 2, while a request for
    // 0 matches any factory and so lists without filtering.
    bool hasFlags(uint flags) const override { return (m_flags & flags) == flags; }
    QAction *createAction(QObject *parent, const QString &name, const QContextData &params) override
    {
        // Recorded before the refusal below, so a refused request still counts as a call.
        names.append(name);
        lastParams = params;
        if (!m_makesActions)
            return nullptr;
        auto *action = new QAction(name, parent);
        // These lambdas write to the factory and are not disconnected when it goes, so the factory
        // must outlive the actions it made.
        QObject::connect(action, &QAction::triggered, [this] { ++triggered; });
        QObject::connect(action, &QObject::destroyed, [this] { ++destroyed; });
        return action;
    }
    bool isGroup() const override { return m_group; }
    void appendItems(QDomNode node) override
    {
        if (!m_group)
            return;
        // New elements are made by the document that owns the node, so the listing stays within
        // one document.
        QDomDocument doc = node.ownerDocument();
        for (int i = 0; i < 2; ++i) {
            QDomElement item = doc.createElement("item");
            item.setAttribute("object", m_id + "." + QString::number(i));
            item.setAttribute("text", "Window " + QString::number(i));
            item.setAttribute("icon", "monitor");
            node.appendChild(item);
        }
    }

    QStringList names;
    QContextData lastParams;
    int triggered = 0;
    int destroyed = 0;

private:
    QString m_id;
    uint m_flags;
    bool m_group;
    bool m_makesActions;
};

// Looks at direct children in document order. A child without the attribute adds an empty string,
// so the list always has one entry per child element.
QStringList childAttributes(const QDomNode &node, const QString &attr)
{
    QStringList values;
    for (QDomElement e = node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        values.append(e.attribute(attr));
    return values;
}

class ActionManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        actions.init();
        ASSERT_TRUE(actions.addCategory("Windows", "Windows", "windows"));
        ASSERT_TRUE(actions.addCategory("Tools", "Tools", "config"));
    }

    // Returns the root; its first child element is the category, and the items are one level
    // further down.
    QDomElement listed(const QString &category, uint flags)
    {
        QDomElement root = doc.createElement("root");
        EXPECT_TRUE(actions.appendItems(root, category, flags));
        return root;
    }

    QActionManager actions;
    QDomDocument doc;
};

TEST_F(ActionManagerTest, GroupedFactoryListsItsOwnItemsInsteadOfItsGroupItem)
{
    ASSERT_TRUE(actions.registerFactory("WindowCurr", "Windows", "Make current", "monitor",
                                        new FakeActionFactory("WindowCurr", 1, true)));
    ASSERT_TRUE(actions.registerFactory("Exit", "Windows", "Exit", "exit", new FakeActionFactory("Exit", 1)));
    // Kept as a plain pointer because the test takes the factory back after unregistering it.
    auto *log = new FakeActionFactory("Log", 2);
    ASSERT_TRUE(actions.registerFactory("Log", "Tools", "Log", "log", log));

    const QDomElement windows = listed("Windows", 1);
    // The group's own "Make current" item is replaced by the two items its factory appends; the
    // ungrouped Exit is listed as registered.
    EXPECT_EQ(childAttributes(windows.firstChildElement(), "object"),
              (QStringList{"WindowCurr.0", "WindowCurr.1", "Exit"}));
    // An empty category name asks for all categories, but Windows has no item with flag 2 and is
    // left out rather than listed empty.
    EXPECT_EQ(childAttributes(listed(QString(), 2), "category"), QStringList{"Tools"});
    EXPECT_TRUE(listed("Windows", 2).firstChildElement().isNull());

    // Texts are found for registered items only, by the full name.
    EXPECT_EQ(actions.text("Exit"), "Exit");
    EXPECT_EQ(actions.icon("Log"), "log");
    // Text lookup does not cut the name at the dot, unlike createAction(), so an item of a group
    // has no registered text.
    EXPECT_TRUE(actions.text("WindowCurr.0").isEmpty());
    EXPECT_EQ(actions.text("WindowCurr"), "Make current");
    EXPECT_TRUE(actions.text("Exit.now").isEmpty());

    // An unregistered factory's item leaves the listings.
    EXPECT_TRUE(actions.unregisterFactory("Log"));
    // unregisterFactory() does not delete the factory; ownership returns to the caller, who has to
    // free it.
    std::unique_ptr<FakeActionFactory> handedBack(log);
    // Flags 0 would match any factory, so the empty listing can only come from the unregistering.
    EXPECT_TRUE(listed("Tools", 0).firstChildElement().isNull());
}

TEST_F(ActionManagerTest, CreateActionUsesTheLookupKeyAndPassesTheFullNameAndParams)
{
    auto *factory = new FakeActionFactory("PtzMove");
    ASSERT_TRUE(actions.registerFactory("PtzMove", QString(), "Move", "ptz", factory));
    QObject parent;
    const QContextData params{{"window", "window.n1"}};
    QAction *action = actions.createAction(&parent, "PtzMove.up", params);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->parent(), &parent);
    // "PtzMove" served to find the factory, but the factory needs the full name to know which
    // variant, here "up", is wanted.
    EXPECT_EQ(factory->names, QStringList{"PtzMove.up"});
    EXPECT_EQ(factory->lastParams, params);
    EXPECT_EQ(actions.createAction(&parent, "Nothing.up", params), nullptr);
    EXPECT_TRUE(actions.contains("PtzMove.left"));
    // Unregistering takes the exact registered name, whereas contains() above accepts any name
    // with a known key.
    EXPECT_FALSE(actions.unregisterFactory("PtzMove.up"));
}

TEST_F(ActionManagerTest, InvokeActionCreatesTriggersAndDeletesOneAction)
{
    auto *factory = new FakeActionFactory("Exit");
    ASSERT_TRUE(actions.registerFactory("Exit", "Tools", "Exit", "exit", factory));
    auto *refusing = new FakeActionFactory("Refuse", 0, false, false);
    ASSERT_TRUE(actions.registerFactory("Refuse", "Tools", "Refuse", "", refusing));

    EXPECT_FALSE(actions.invokeAction("Missing.x"));
    EXPECT_TRUE(actions.invokeAction("Exit.now"));
    EXPECT_EQ(factory->names, QStringList{"Exit.now"});
    EXPECT_TRUE(factory->lastParams.isEmpty());
    EXPECT_EQ(factory->triggered, 1);
    // The action is deleted before invokeAction() returns; no event loop runs here that could do
    // it later.
    EXPECT_EQ(factory->destroyed, 1);

    // Scripts reach it through the meta-object system.
    bool result = false;
    // Found by its name and a single QString argument, so the method must stay invokable in that
    // form.
    ASSERT_TRUE(QMetaObject::invokeMethod(&actions, "invokeAction", Q_RETURN_ARG(bool, result),
                                          Q_ARG(QString, "Exit")));
    EXPECT_TRUE(result);
    EXPECT_EQ(factory->triggered, 2);
    EXPECT_EQ(factory->destroyed, 2);

    // True says that a factory was found, not that anything was triggered: this one was asked once
    // and returned no action.
    EXPECT_TRUE(actions.invokeAction("Refuse"));
    EXPECT_EQ(refusing->names.size(), 1);
}

TEST(ActionManagerLifecycle, CategoriesListedEvenWhenThereAreNone)
{
    QActionManager actions;
    actions.init();
    QDomDocument doc;
    QDomElement root = doc.createElement("root");
    EXPECT_TRUE(actions.appendCategories(root));
    EXPECT_FALSE(root.hasChildNodes());

    EXPECT_TRUE(actions.addCategory("Tools", "Tools", "config"));
    // A second category with the same name is refused, and the checks below show that the first
    // text and icon stay.
    EXPECT_FALSE(actions.addCategory("Tools", "Other", ""));
    EXPECT_TRUE(actions.appendCategories(root));
    ASSERT_EQ(childAttributes(root, "category"), QStringList{"Tools"});
    EXPECT_EQ(root.firstChildElement().attribute("text"), "Tools");
    EXPECT_EQ(root.firstChildElement().attribute("icon"), "config");
    // The cast gives null at run time unless the class declares the interface to the meta-object
    // system; inheriting from it is not enough.
    EXPECT_EQ(qobject_cast<ActionManagerInterface *>(&actions), &actions);
}

class MainMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kiv.setActions(&actions);
        factory = new FakeActionFactory("Exit");
        ASSERT_TRUE(actions.registerFactory("Exit", "", "Exit", "exit", factory));
        // An empty category is enough here, because the menu looks factories up by name and does
        // not use the listings.
        ASSERT_TRUE(actions.registerFactory("Refuse", "", "Refuse", "", new FakeActionFactory("Refuse", 0, false, false)));
    }

    FakeKiv kiv;
    QActionManager actions;
    FakeActionFactory *factory = nullptr;
};

TEST_F(MainMenuTest, SameActionTwiceIsListedOnceWithOneSignal)
{
    QMainMenu menu(&kiv);
    int changed = 0;
    QObject::connect(&menu, &QMainMenu::actionsChanged, [&] { ++changed; });
    // Declared after the menu and so destroyed before it, while the menu can still drop them from
    // its list.
    QAction first("First"), second("Second");
    menu.addAction(&first);
    menu.addAction(&second);
    menu.addAction(&first);
    // The third call finds its action already listed: no signal, and the original order stays.
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(menu.actions(), (QList<QAction *>{&first, &second}));
}

TEST_F(MainMenuTest, NameFormMakesTheActionWithTheMenuAsParent)
{
    QMainMenu menu(&kiv);
    int changed = 0;
    QObject::connect(&menu, &QMainMenu::actionsChanged, [&] { ++changed; });
    menu.addAction(QStringLiteral("Missing"));
    menu.addAction(QStringLiteral("Refuse"));
    // Neither an unknown name nor a factory that returns nothing may add a null entry or announce
    // a change.
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(menu.actions().isEmpty());

    ASSERT_TRUE(QMetaObject::invokeMethod(&menu, "addAction", Q_ARG(QString, "Exit.app")));
    ASSERT_EQ(menu.actions().size(), 1);
    // The menu owns an action it had made from a name, so nobody else has to delete it.
    EXPECT_EQ(menu.actions().first()->parent(), &menu);
    EXPECT_EQ(factory->names, QStringList{"Exit.app"});
    EXPECT_EQ(changed, 1);
}

TEST_F(MainMenuTest, DeletedActionDropsOutOfTheList)
{
    QMainMenu menu(&kiv);
    auto *action = new QAction("Gone");
    QAction kept("Kept");
    menu.addAction(action);
    menu.addAction(&kept);
    delete action;
    // The menu notices the deletion while it happens; otherwise the list would hold a dangling
    // pointer.
    EXPECT_EQ(menu.actions(), QList<QAction *>{&kept});
}

} // namespace
