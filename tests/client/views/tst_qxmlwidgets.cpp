/*
 * Fills the XML-driven tree, combo box and menus from small documents and checks what they show
 * and report. A typical test parses XML into a document on its own stack, hands the root element
 * to a widget, then drives the widget through direct calls or synthetic mouse and drop events.
 * Signals are gathered in string lists, so one comparison checks both how many reports came and in
 * what order. The context menu test uses fake managers in place of XML. One test also changes the
 * style sheet of the whole application and has to put it back for the tests that follow.
 */
#include "client/views/qitemcontextmenu.h"
#include "client/views/qxmlaction.h"
#include "client/views/qxmlcombobox.h"
#include "client/views/qxmlmenu.h"
#include "client/views/qxmltreewidget.h"
#include "client/views/qxmltreewidgetitem.h"
#include "tests/client/app/fakekiv.h"
#include "tests/client/layouts/layoutviewfakes.h"
#include "tests/client/views/viewsfakes.h"
#include "tests/client/widgettest.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtCore/QScopeGuard>
#include <QtGui/QDropEvent>
#include <QtXml/QDomDocument>

namespace {

// The caller supplies the document so that it outlives this call: the returned element is only a
// handle into the document's node tree.
QDomElement parseWidgets(QDomDocument &document, const char *xml)
{
    document.setContent(QString::fromUtf8(xml));
    return document.documentElement();
}

// The object a.1 occurs twice on purpose, so that lookups by object have to settle on one entry.
// The widgets show no entry for Root; in pre-order the rest are Heading 0, One 1, Two 2 and Again
// 3.
const char *const Sample =
    "<item text=\"Root\">"
    " <item text=\"Heading\">"
    "  <item text=\"One\" object=\"a.1\"/>"
    "  <item text=\"Two\" object=\"a.2\"/>"
    " </item>"
    " <item text=\"Again\" object=\"a.1\"/>"
    "</item>";

TEST(XmlTreeWidgetTest, FillsHeadingsAndFindsTheFirstObject)
{
    QDomDocument document;
    QXmlTreeWidget tree;
    ASSERT_TRUE(tree.setContent(parseWidgets(document, Sample), false));
    QTreeWidgetItem *heading = tree.topLevelItem(0);
    // The exact comparison also rules out the selectable flag, so a heading can be opened but not
    // chosen.
    EXPECT_EQ(heading->flags(), Qt::ItemIsEnabled);
    EXPECT_TRUE(heading->font(0).italic());
    EXPECT_EQ(heading->childCount(), 2);
    EXPECT_EQ(tree.findItem(QStringLiteral("a.1")), heading->child(0));
    // Position 3 is "Again", counted in pre-order with the heading included. It carries the same
    // object as "One", which findItem returned just above.
    EXPECT_EQ(tree.objectAt(3), QStringLiteral("a.1"));
    EXPECT_TRUE(tree.setCurrentObject(QStringLiteral("a.2")));
    EXPECT_FALSE(tree.setCurrentObject(QStringLiteral("missing")));
    // The failed call for "missing" must leave the earlier selection in place.
    EXPECT_EQ(tree.currentObject(), QStringLiteral("a.2"));

    QStringList edits;
    QObject::connect(&tree, &QXmlTreeWidget::itemTextEdited,
                     [&](const QString &object, const QString &text) { edits << object + '=' + text; });
    // The connection is already made here, so the single edit expected below also proves that
    // switching editing on reports nothing by itself.
    tree.setItemsTextEditable(true);
    EXPECT_FALSE(heading->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(heading->child(1)->flags() & Qt::ItemIsEditable);
    heading->child(1)->setText(0, QStringLiteral("Renamed"));
    EXPECT_EQ(edits, QStringList{QStringLiteral("a.2=Renamed")});

    // Any element other than "item" leaves the tree empty.
    QDomDocument bad;
    // The tree still holds the sample entries, and a valid item comes before the wrong element.
    // The count of 0 therefore covers both the old content and a fill that was broken off halfway.
    EXPECT_FALSE(tree.setContent(parseWidgets(bad, "<item><item/><other/></item>"), true));
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

// A heading's title reads on its bar in each built-in look and without one,
// whether the sheet was there before the tree was shown or came later; the
// recolouring reports no edit. (3:1 is the least for large text; a title
// lost on its bar measures about 1.)
TEST(XmlTreeWidgetTest, HeadingTitlesReadInEveryLook)
{
    // The sheet belongs to the application, and a failed ASSERT leaves the test at once. The guard
    // clears the sheet on that way out too.
    const auto plainLook = qScopeGuard([] { viewstest::applyBuiltInStyleSheet(QString()); });
    for (const char *name : {"", "default", "oem"}) {
        const QString sheet = QString::fromLatin1(name);
        for (const bool sheetFirst : {true, false}) {
            SCOPED_TRACE((sheet + (sheetFirst ? " first" : " later")).toStdString());
            if (sheetFirst) {
                ASSERT_TRUE(viewstest::applyBuiltInStyleSheet(sheet));
            }
            QDomDocument document;
            QXmlTreeWidget tree;
            ASSERT_TRUE(tree.setContent(parseWidgets(document, Sample), false));
            // The child entry needs a place on screen: an entry under a closed heading has an
            // empty rectangle, for which textContrast returns 1.0, and the check against 3.0 would
            // fail.
            tree.expandAll();
            int edits = 0;
            // Connected after the fill, so only what showing and restyling the tree cause is
            // counted.
            QObject::connect(&tree, &QXmlTreeWidget::itemTextEdited, [&] { ++edits; });
            tree.resize(200, 160);
            tree.show();
            if (!sheetFirst) {
                ASSERT_TRUE(viewstest::applyBuiltInStyleSheet(sheet));
            }
            EXPECT_GE(viewstest::textContrast(&tree, tree.topLevelItem(0)), 3.0);
            EXPECT_GE(viewstest::textContrast(&tree, tree.topLevelItem(0)->child(0)), 3.0);
            EXPECT_EQ(edits, 0);
            // Clears the sheet within the round, so that the next "later" round really shows its
            // tree without one.
            viewstest::applyBuiltInStyleSheet(QString());
        }
    }
}

TEST(XmlTreeWidgetTest, DropsReportOwnEntriesMovedOntoOthers)
{
    QDomDocument document;
    QXmlTreeWidget tree;
    tree.setContent(parseWidgets(document, Sample), false);
    tree.expandAll();
    tree.setDragDropMode(QAbstractItemView::DragDrop);
    // Lets the second drop through, whose text names no entry of this tree.
    tree.acceptForeignDrops = true;
    tree.resize(300, 300);
    tree.show();
    QStringList reports;
    QObject::connect(&tree, &QXmlTreeWidget::itemDroppedOnAnother,
                     [&](const QString &a, const QString &b) { reports << a + QStringLiteral("->") + b; });
    QObject::connect(&tree, &QXmlTreeWidget::objectDropped, [&](const QString &a) { reports << a; });
    // Taken after the tree is expanded, sized and shown, since the rectangle depends on the
    // layout.
    const QPoint target = tree.visualItemRect(tree.findItem(QStringLiteral("a.2"))).center();
    for (const QString &text : {QStringLiteral("a.1"), QStringLiteral("foreign")}) {
        QMimeData mime;
        mime.setText(text);
        QDragEnterEvent enter(target, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(target, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &drop);
    }
    // The first drop gives two reports, the pair before the plain object. The foreign text has no
    // source entry here, so it gives only the plain one.
    EXPECT_EQ(reports, (QStringList{QStringLiteral("a.1->a.2"), QStringLiteral("a.1"),
                                    QStringLiteral("foreign")}));
}

TEST(XmlComboBoxTest, SelectingWithoutSignalsDoesNotReport)
{
    QDomDocument document;
    QXmlComboBox box;
    ASSERT_TRUE(box.setContent(parseWidgets(document, Sample), true));
    QStringList chosen;
    QObject::connect(&box, &QXmlComboBox::currentItemChanged, [&](const QString &o) { chosen << o; });
    box.setSelectedObjectNoSignals(QStringLiteral("a.2"));
    EXPECT_EQ(box.selectedObject(), QStringLiteral("a.2"));
    // The closed box shows the siblings of the chosen entry.
    EXPECT_EQ(box.currentText(), QStringLiteral("Two"));
    // The box lists one level of the tree at a time: "One" and "Two" under the heading, not all
    // four entries.
    EXPECT_EQ(box.count(), 2);
    EXPECT_TRUE(chosen.isEmpty());
    // The same connection now has to report once, which shows that the silence above came from the
    // call and not from a missing connection.
    box.setSelectedObject(QStringLiteral("a.1"));
    EXPECT_EQ(chosen, QStringList{QStringLiteral("a.1")});
    EXPECT_GE(box.sizeHint().width(), 150);
}

// Picks the entry at `index` in the popup with a click, as a person does:
// the mouse moves onto the entry, presses and lets go.
void pick(QXmlComboBox &box, const QModelIndex &index)
{
    // A failed ASSERT in this helper ends only the helper; the calling test goes on to its own
    // checks.
    box.show();
    ASSERT_TRUE(kivtest::waitUntil([&] { return box.isVisible(); }, 5000));
    box.showPopup();
    QAbstractItemView *list = box.view();
    ASSERT_TRUE(kivtest::waitUntil([&] { return list->isVisible(); }, 5000));
    // Read only once the list is visible, because the entry's rectangle comes from the popup's
    // layout.
    const QPoint at = list->visualRect(index).center();
    widgettest::sendMouse(list->viewport(), QEvent::MouseMove, at);
    // The move alone must make the entry current, before any button is pressed.
    ASSERT_EQ(list->currentIndex(), index);
    widgettest::click(list->viewport(), at);
    // Waits for the popup to close so that a following pick opens it afresh.
    ASSERT_TRUE(kivtest::waitUntil([&] { return !list->isVisible(); }, 5000));
}

TEST(XmlComboBoxTest, EveryEntryCanBeChosenAndShowsItsText)
{
    const char *const flat = "<item>"
                             " <item text=\"PTZ\" object=\"ptz\"/>"
                             " <item text=\"Views\" object=\"views\"/>"
                             " <item text=\"Other\" object=\"other\"/>"
                             "</item>";
    QDomDocument document;
    QXmlComboBox box;
    QStringList chosen;
    QObject::connect(&box, &QXmlComboBox::currentItemChanged, [&](const QString &o) { chosen << o; });

    // Filled: nothing chosen, in the box or in its tree.
    ASSERT_TRUE(box.setContent(parseWidgets(document, flat)));
    EXPECT_EQ(box.selectedObject(), QString());
    EXPECT_EQ(box.currentText(), QString());
    // Row 0 is the telling case: a box that had quietly made its first row current while filling
    // would see no change here and report nothing.
    pick(box, box.model()->index(0, 0));
    EXPECT_EQ(chosen, QStringList{"ptz"});
    EXPECT_EQ(box.currentText(), QStringLiteral("PTZ"));

    // Filled again and set to its first entry, as the shortcut editor's
    // "Edit shortcuts for:" box is.
    ASSERT_TRUE(box.setContent(parseWidgets(document, flat)));
    // Emptied after the refill, so the list below holds only what setSelectedObject reports.
    chosen.clear();
    box.setSelectedObject(box.objectAt(0));
    EXPECT_EQ(chosen, QStringList{"ptz"});
    EXPECT_EQ(box.selectedObject(), QStringLiteral("ptz"));
    EXPECT_EQ(box.currentText(), QStringLiteral("PTZ"));

    // The box stands on "ptz" at the start, and no pick repeats the row before it, so every pick
    // is a real change. Keep neighbouring rows different when adding some, as one report is
    // expected for each.
    const struct
    {
        int row;
        QString object;
        QString text;
    } picks[] = {{1, "views", "Views"}, {0, "ptz", "PTZ"}, {2, "other", "Other"}, {0, "ptz", "PTZ"}};
    chosen.clear();
    QStringList expected;
    for (const auto &p : picks) {
        pick(box, box.model()->index(p.row, 0));
        EXPECT_EQ(box.selectedObject(), p.object) << p.row;
        EXPECT_EQ(box.currentText(), p.text) << p.row;
        expected << p.object;
    }
    EXPECT_EQ(chosen, expected);
}

TEST(XmlMenuTest, LeavesBecomeActionsAndBranchesSubMenus)
{
    QDomDocument document;
    QXmlMenu menu(nullptr);
    menu.setContent(parseWidgets(document, Sample));
    // Root itself gives no action; its two children, "Heading" and "Again", do.
    ASSERT_EQ(menu.actions().size(), 2);
    QMenu *sub = menu.actions().at(0)->menu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->title(), QStringLiteral("Heading"));
    auto *leaf = qobject_cast<QXmlAction *>(menu.actions().at(1));
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->object(), QStringLiteral("a.1"));
    EXPECT_EQ(leaf->text(), QStringLiteral("Again"));
}

TEST(ItemContextMenuTest, ChoicesEditTheAreaContext)
{
    FakeKiv kiv;
    layoutview::FakeViewManager views;
    // Only the archive flag is set for "video", the part of the object before the dot. The missing
    // window flag is what the last check relies on.
    views.flags.insert(QStringLiteral("video"), ViewFlag::ArchiveMode);
    kiv.setViews(&views);
    QItemContextMenu menu(QContextData(), &kiv, QStringLiteral("video.cam1"));
    menu.buildAdvancedMenu();
    // These pointers are used again after the triggers, so the test counts on the menu keeping its
    // actions when one is chosen.
    const QList<QAction *> actions = menu.actions();
    QAction *defaultStream = nullptr;
    QAction *live = nullptr;
    for (QAction *action : actions) {
        if (action->text() == QLatin1String("Show default stream"))
            defaultStream = action;
        if (action->text() == QLatin1String("Show live view"))
            live = action;
    }
    ASSERT_TRUE(defaultStream && live);
    // The menu was made with an empty context, which stands for the default stream.
    EXPECT_TRUE(defaultStream->isChecked());
    live->trigger();
    // The whole context is compared, so the choice may add this one key and nothing else.
    EXPECT_EQ(menu.context(), (QContextData{{QStringLiteral("archmode"), 0}}));
    // Going back to the default removes the key again instead of storing another value.
    defaultStream->trigger();
    EXPECT_TRUE(menu.context().isEmpty());
    // Without the window flag there is no window choice.
    for (QAction *action : actions)
        EXPECT_NE(action->text(), QStringLiteral("Control this window"));
}

} // namespace
