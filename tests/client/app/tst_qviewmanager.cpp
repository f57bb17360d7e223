/*
 * Checks the registry that maps view ids to factories and sorts them into categories. A fake
 * factory records the ids and context it receives and counts its deletion, so the tests can follow
 * both the calls and the ownership. Listings are appended to a DOM element and compared through
 * the attributes of its children. Most tests share a fixture whose manager is filled by init();
 * the last one leaves init() out to see an empty registry.
 */
#include "client/app/qsettingsmanager.h"
#include "client/app/qviewmanager.h"
#include "client/base/qviewwidget.h"

#include "tests/support/kivtest.h"

#include <QtXml/QDomDocument>

#include <memory>

namespace {

// View factory that records what it was asked and counts its own deletion.
class FakeViewFactory : public ViewFactoryInterface
{
public:
    // The defaults give a factory without flags that makes views and reports its deletion to
    // nobody.
    explicit FakeViewFactory(uint flags = 0, int *deleted = nullptr, bool makesViews = true)
        : m_flags(flags), m_deleted(deleted), m_makesViews(makesViews)
    {
    }
    ~FakeViewFactory() override
    {
        if (m_deleted)
            ++*m_deleted;
    }

    // All requested bits must be present, and a request for 0 matches any factory. With flags 5,
    // asking for 4 succeeds, while 6 fails because 5 & 6 is 4.
    bool hasFlags(uint flags) const override { return (m_flags & flags) == flags; }
    QViewWidget *createView(QWidget *parent, const QString &id, LocalSettingsInterface *local,
                            GlobalSettingsInterface *global, const QContextData &context) override
    {
        // Recorded before the early return, so a factory that makes no view still shows that it
        // was asked.
        ids.append(id);
        lastContext = context;
        if (!m_makesViews)
            return nullptr;
        // The view receives the settings objects and the full id exactly as the manager passed
        // them on.
        return new QViewWidget(nullptr, id, local, global, context, parent);
    }

    QStringList ids;
    QContextData lastContext;

private:
    uint m_flags;
    int *m_deleted;
    bool m_makesViews;
};

// Attribute "attr" of every child element of `node`, in order.
QStringList viewChildAttributes(const QDomNode &node, const QString &attr)
{
    // A child without the attribute adds an empty string, so the list has one entry for each child
    // element and a missing attribute shows up in a comparison.
    QStringList values;
    for (QDomElement e = node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        values.append(e.attribute(attr));
    return values;
}

class ViewManagerTest : public kivtest::TempDir
{
protected:
    void SetUp() override
    {
        settings.setSettingsPath(path());
        // Sets up the default categories. Without it, registering under "Main" would be refused,
        // as an unknown category is.
        views.init();
    }

    // Returns the root and not the category: its children are categories, and their children are
    // the views. The root is created by doc but not inserted into it, so each call starts with an
    // empty tree.
    QDomElement listed(const QString &category, uint flags)
    {
        QDomElement root = doc.createElement(QStringLiteral("root"));
        views.appendItems(root, category, flags);
        return root;
    }

    QSettingsManager settings;
    QViewManager views;
    QDomDocument doc;
};

TEST_F(ViewManagerTest, DefaultCategoriesInOrderWithTheFirstServerTextKept)
{
    QDomElement root = doc.createElement(QStringLiteral("root"));
    EXPECT_TRUE(views.appendCategories(root));
    EXPECT_EQ(viewChildAttributes(root, QStringLiteral("category")),
              (QStringList{"Main", "Server", "Pos", "Lpr", "Vca", "Door", "Other"}));
    EXPECT_EQ(viewChildAttributes(root, QStringLiteral("text")),
              (QStringList{"Main views", "Server", "POS", "LPR", "VCA", "Access Control", "Other views"}));
    EXPECT_EQ(root.firstChildElement().nextSiblingElement().nextSiblingElement().attribute("icon"), "pos");
    // Shallow copies: no factory items travel with the categories.
    EXPECT_TRUE(views.registerFactory("LiveView", "Main", "Live", "live", new FakeViewFactory));
    // Fetched again after a view was registered under "Main", the category must still come without
    // children.
    QDomElement again = doc.createElement(QStringLiteral("root"));
    views.appendCategories(again);
    EXPECT_FALSE(again.firstChildElement().hasChildNodes());

    // Adding an existing category is refused and changes nothing: the text read back below is
    // still "Server", not "Server views".
    EXPECT_FALSE(views.addCategory("Server", "Server views", QString()));
    EXPECT_EQ(views.text("Server"), QString()); // categories are not objects
    QDomElement after = doc.createElement(QStringLiteral("root"));
    views.appendCategories(after);
    EXPECT_EQ(after.firstChildElement().nextSiblingElement().attribute("text"), "Server");
}

TEST_F(ViewManagerTest, RefusedRegistrationsAreAbsentAndLeaveTheFactoryWithTheCaller)
{
    int deleted = 0;
    ASSERT_TRUE(views.registerFactory("LiveView", "Main", "Live", "live", new FakeViewFactory(0, &deleted)));

    // Kept in a unique_ptr because a refused factory stays with the caller. If the manager kept it
    // as well, it would be deleted twice.
    auto duplicate = std::make_unique<FakeViewFactory>(0, &deleted);
    EXPECT_FALSE(views.registerFactory("LiveView", "Main", "Live again", "live", duplicate.get()));
    auto orphan = std::make_unique<FakeViewFactory>(0, &deleted);
    EXPECT_FALSE(views.registerFactory("Orphan", "NoSuchCategory", "Orphan", "", orphan.get()));
    EXPECT_FALSE(views.contains("Orphan"));
    // A null factory is refused although its id is free and the category exists.
    EXPECT_FALSE(views.registerFactory("Null", "Main", "Null", "", nullptr));

    const QDomElement main = listed("Main", 0);
    // A single entry with the first text shows that the refused duplicate neither added an item
    // nor replaced the old one.
    EXPECT_EQ(viewChildAttributes(main.firstChildElement(), "object"), QStringList{"LiveView"});
    EXPECT_EQ(views.text("LiveView"), "Live");

    // Registered without a category: creatable, but never listed.
    auto *hidden = new FakeViewFactory(0, &deleted);
    ASSERT_TRUE(views.registerFactory("Hidden", QString(), "Hidden", "", hidden));
    EXPECT_TRUE(views.contains("Hidden"));
    // The text given at registration is not reported for a view without a category, although
    // contains() finds it.
    EXPECT_TRUE(views.text("Hidden").isEmpty());
    QDomElement all = doc.createElement("root");
    views.appendAllItems(all);
    QDomDocument check;
    // The listing is copied deeply into a document of its own so that it can be turned into text,
    // where one search covers all levels and attributes.
    check.appendChild(check.importNode(all, true));
    EXPECT_FALSE(check.toString().contains("Hidden"));
    // A refusal must not delete the factory either: the two refused ones are still held by their
    // unique_ptrs.
    EXPECT_EQ(deleted, 0);
}

TEST_F(ViewManagerTest, LookupByThePartBeforeTheFirstDotAndTheFactoryGetsTheFullName)
{
    // The plain pointer stays usable after registration, which lets the test read what the factory
    // recorded while the manager owns it.
    auto *factory = new FakeViewFactory(5);
    ASSERT_TRUE(views.registerFactory("PtzView", "Other", "PTZ", "ptz", factory));

    QContextData context{{"window", "window0"}};
    // Only "PtzView" is used to find the factory; the rest of the id passes through untouched, so
    // one factory can serve many instances.
    std::unique_ptr<QViewWidget> view(views.createView(nullptr, "PtzView.cam.1", nullptr, nullptr, context));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->viewId(), "PtzView.cam.1");
    EXPECT_EQ(factory->ids, QStringList{"PtzView.cam.1"});
    EXPECT_EQ(factory->lastContext, context);

    EXPECT_TRUE(views.contains("PtzView.left"));
    EXPECT_TRUE(views.hasFlags("PtzView.left", 4));
    EXPECT_TRUE(views.hasFlags("PtzView.left", 0));
    EXPECT_FALSE(views.hasFlags("PtzView.left", 6));
    // An unknown id fails even for 0, which any registered factory would satisfy, so a false
    // result can also mean that there is no such view.
    EXPECT_FALSE(views.hasFlags("Unknown", 0));
    EXPECT_EQ(views.text("PtzView.cam.1"), "PTZ");
    EXPECT_EQ(views.icon("PtzView.cam.1"), "ptz");
    EXPECT_TRUE(views.text("Unknown.cam").isEmpty());

    // Unregistering takes the whole id.
    EXPECT_FALSE(views.unregisterFactory("PtzView.cam"));
    EXPECT_TRUE(views.unregisterFactory("PtzView"));
    // Unregistering gives ownership back to the caller without deleting the factory, so it may be
    // wrapped only after the call has succeeded.
    std::unique_ptr<FakeViewFactory> handedBack(factory);
    EXPECT_FALSE(views.contains("PtzView.cam"));
    EXPECT_TRUE(views.text("PtzView").isEmpty());
    // With its only view gone, the category is left out of the listing altogether.
    EXPECT_TRUE(listed("Other", 0).firstChildElement().isNull());
}

TEST_F(ViewManagerTest, CreateViewWithoutAViewDeletesGlobalThenLocalSettings)
{
    ASSERT_TRUE(views.registerFactory("Broken", "Main", "Broken", "", new FakeViewFactory(0, nullptr, false)));
    // The two ways to end up without a view: no factory is registered for the id, or the factory
    // is found but returns null.
    for (const QString &id : {QStringLiteral("Missing.x"), QStringLiteral("Broken.x")}) {
        SCOPED_TRACE(id.toStdString());
        LocalSettingsInterface *local = settings.localSettings("viewLocal");
        GlobalSettingsInterface *global = settings.globalSettings("viewGlobal");
        QStringList order;
        // The settings interfaces are not QObjects themselves, so a dynamic_cast reaches the
        // object behind them, whose destroyed signal records the order of deletion.
        QObject::connect(dynamic_cast<QObject *>(local), &QObject::destroyed, [&] { order << "local"; });
        QObject::connect(dynamic_cast<QObject *>(global), &QObject::destroyed, [&] { order << "global"; });
        // The caller hands over both settings objects even when it gets null back, so it must not
        // delete or use them afterwards.
        EXPECT_EQ(views.createView(nullptr, id, local, global, {}), nullptr);
        EXPECT_EQ(order, (QStringList{"global", "local"}));
    }
}

TEST_F(ViewManagerTest, CreatedViewAdoptsBothSettingsObjects)
{
    ASSERT_TRUE(views.registerFactory("LiveView", "Main", "Live", "live", new FakeViewFactory));
    LocalSettingsInterface *local = settings.localSettings("viewLocal");
    GlobalSettingsInterface *global = settings.globalSettings("viewGlobal");
    std::unique_ptr<QViewWidget> view(views.createView(nullptr, "LiveView", local, global, {}));
    ASSERT_TRUE(view);
    // As children of the view both objects are deleted along with it, which is why the test frees
    // only the view.
    EXPECT_EQ(dynamic_cast<QObject *>(local)->parent(), view.get());
    EXPECT_EQ(dynamic_cast<QObject *>(global)->parent(), view.get());
}

TEST_F(ViewManagerTest, ListingFiltersByFlagsAndLeavesEmptyCategoriesOut)
{
    // A has bit 1, B has bits 1 and 2, and C has bit 2 only, so a filter of 2 picks B and C, and a
    // filter of 4 picks none.
    ASSERT_TRUE(views.registerFactory("A", "Main", "A", "a", new FakeViewFactory(1)));
    ASSERT_TRUE(views.registerFactory("B", "Main", "B", "b", new FakeViewFactory(3)));
    ASSERT_TRUE(views.registerFactory("C", "Door", "C", "c", new FakeViewFactory(2)));

    // When no item matches, the category element itself is missing too, not merely empty.
    EXPECT_TRUE(listed("Main", 4).firstChildElement().isNull());

    const QDomElement main = listed("Main", 2);
    ASSERT_EQ(viewChildAttributes(main, "category"), QStringList{"Main"});
    EXPECT_EQ(viewChildAttributes(main.firstChildElement(), "object"), QStringList{"B"});
    const QDomElement item = main.firstChildElement().firstChildElement();
    EXPECT_EQ(item.attribute("text"), "B");
    EXPECT_EQ(item.attribute("icon"), "b");
    EXPECT_EQ(main.firstChildElement().attribute("text"), "Main views");

    // All categories: only those with matching items, in category order.
    EXPECT_EQ(viewChildAttributes(listed(QString(), 2), "category"), (QStringList{"Main", "Door"}));
    // A filter of 0 lets all views through, yet the categories without any views are still left
    // out.
    EXPECT_EQ(viewChildAttributes(listed(QString(), 0), "category"), (QStringList{"Main", "Door"}));
}

TEST_F(ViewManagerTest, RemovedCategoryIsNotListedButItsViewsAreStillMade)
{
    ASSERT_TRUE(views.registerFactory("PosView", "Pos", "POS view", "pos", new FakeViewFactory));
    // The category still holds a registered view, which does not prevent its removal. The second
    // call finds nothing left to remove.
    EXPECT_TRUE(views.removeCategory("Pos"));
    EXPECT_FALSE(views.removeCategory("Pos"));

    QDomElement categories = doc.createElement("root");
    views.appendCategories(categories);
    EXPECT_FALSE(viewChildAttributes(categories, "category").contains("Pos"));
    EXPECT_TRUE(listed(QString(), 0).firstChildElement().isNull());
    // Creation goes by id alone and does not need the category, so ids in use before the removal
    // keep working.
    std::unique_ptr<QViewWidget> view(views.createView(nullptr, "PosView.1", nullptr, nullptr, {}));
    EXPECT_TRUE(view);
}

TEST(ViewManagerLifecycle, EmptyRegistryHasNoCategoriesAndDeletesItsFactories)
{
    // Declared outside the block so that it is still alive when the manager's destructor deletes
    // the factories.
    int deleted = 0;
    {
        QViewManager views;
        QDomDocument doc;
        QDomElement root = doc.createElement("root");
        EXPECT_FALSE(views.appendCategories(root));
        EXPECT_FALSE(root.hasChildNodes());
        // An empty category name is accepted even while no categories exist, unlike an unknown
        // name.
        EXPECT_TRUE(views.registerFactory("X", QString(), "X", "", new FakeViewFactory(0, &deleted)));
        EXPECT_TRUE(views.addCategory("Main", "Main views", ""));
        EXPECT_TRUE(views.registerFactory("Y", "Main", "Y", "", new FakeViewFactory(0, &deleted)));
    }
    // Both factories are deleted with the manager, the one without a category as well as the
    // listed one.
    EXPECT_EQ(deleted, 2);
}

} // namespace
