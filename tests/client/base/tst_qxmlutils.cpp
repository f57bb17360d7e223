/*
 * Checks the helpers that search, collect, rewrite and prune the object ids in a tree of XML
 * items. Each test parses a small document, runs a helper on its root element and compares the ids
 * left or found, in order. The editing helpers work on the tree in place, so later steps of a test
 * build on the ids left by earlier ones.
 */
#include "client/base/qxmlutils.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

namespace {

QDomDocument parse(const QString &xml)
{
    // A non-fatal check is needed here, since the fatal ASSERT macros cannot be used in a function
    // that returns a value. After a parse error the caller goes on with whatever document is left.
    QDomDocument document;
    EXPECT_TRUE(bool(document.setContent(xml)));
    return document;
}

// Root with children A (holding B) and D; B and D share an id.
const char *const SearchTree = R"(<item object="group.root">
  <item object="A"><item object="same" name="B"/></item>
  <item object="same" name="D"/>
</item>)";

TEST(XmlUtils, FindSearchesPreOrderAndOptionallyRecursively)
{
    const QDomDocument document = parse(QString::fromLatin1(SearchTree));
    const QDomElement root = document.documentElement();

    EXPECT_EQ(findObjectElement(root, "group.root", true), root);
    // Pre-order goes down into A before it reaches D, so B is met first. Without recursion B lies
    // too deep, and the root's own child D is found.
    EXPECT_EQ(findObjectElement(root, "same", true).attribute("name"), "B");
    EXPECT_EQ(findObjectElement(root, "same", false).attribute("name"), "D");
    EXPECT_TRUE(findObjectElement(root, "missing", true).isNull());
    EXPECT_TRUE(findObjectElement(QDomElement(), "A", true).isNull());

    // A missing attribute reads as empty: an empty id matches an element without one.
    const QDomDocument bare = parse("<item><item object=\"x\"/></item>");
    EXPECT_EQ(findObjectElement(bare.documentElement(), "", true), bare.documentElement());
    EXPECT_EQ(findElementByAttribute(root, "name", "D", true).attribute("object"), "same");
}

TEST(XmlUtils, CollectObjectIds)
{
    const QDomDocument document = parse(R"(<item object="r">
      <item><item object="deep"/></item>
      <item object="a"><item object="b"/></item>
    </item>)");
    // The item without an id adds nothing to the list, but its child "deep" is still visited.
    EXPECT_EQ(collectObjectIds(document.documentElement()),
              QStringList({"r", "deep", "a", "b"}));
}

TEST(XmlUtils, CollectLeafIdsListsDirectMembersBeforeSubGroups)
{
    const QDomDocument document = parse(R"(<item object="g" group="1">
      <item object="R1"/>
      <item object="G" group="1"><item object="R2"/></item>
      <item object="E" group="1"/>
      <item object="R3"/>
    </item>)");
    // R3 comes before R2 although G stands before R3 in the document. The groups' own ids are left
    // out, so the empty group E leaves no trace.
    EXPECT_EQ(collectLeafObjectIds(document.documentElement()),
              QStringList({"R1", "R3", "R2"}));
}

TEST(XmlUtils, PrefixObjectIds)
{
    QDomDocument document = parse(R"(<item object="group.root">
      <item object="tarn.001"><item object="layout.x"/></item>
      <item/>
    </item>)");
    const QDomElement root = document.documentElement();
    // An empty last argument selects all ids below the root; the root keeps its own.
    prefixObjectIds(root, "layoutGroup", "");
    EXPECT_EQ(root.attribute("object"), "group.root");
    EXPECT_EQ(collectObjectIds(root),
              QStringList({"group.root", "layoutGroup.tarn.001", "layoutGroup.layout.x"}));
    // An item without an id must not gain one made of the prefix alone.
    EXPECT_FALSE(root.lastChildElement().hasAttribute("object"));

    // The id is "layoutGroup.tarn.001" by now, so "tarn" is matched although it no longer stands
    // at the start.
    prefixObjectIds(root, "p", "tarn");
    EXPECT_EQ(collectObjectIds(root), QStringList({"group.root", "p.layoutGroup.tarn.001",
                                                   "layoutGroup.layout.x"}));
}

TEST(XmlUtils, RenameObjectIds)
{
    QDomDocument document = parse(R"(<item object="group.root">
      <item object="group.x"><item object="tarn.y"/><item object="plain"/></item>
    </item>)");
    const QDomElement root = document.documentElement();
    // An empty old type matches all ids below the root. The part before the dot is replaced, as in
    // "group.x" to "emap.x"; "plain" has no dot, so its whole text gives way and "emap." remains.
    renameObjectIds(root, "", "emap");
    EXPECT_EQ(collectObjectIds(root),
              QStringList({"group.root", "emap.x", "emap.y", "emap."}));

    // No id has the type "other", so the tree must stay as it was.
    renameObjectIds(root, "other", "zzz");
    EXPECT_EQ(collectObjectIds(root),
              QStringList({"group.root", "emap.x", "emap.y", "emap."}));
    renameObjectIds(root, "emap", "tarn");
    EXPECT_EQ(collectObjectIds(root),
              QStringList({"group.root", "tarn.x", "tarn.y", "tarn."}));
}

TEST(XmlUtils, RemoveElementsWithoutAttributeKeepsGroups)
{
    QDomDocument document = parse(R"(<item object="group.root" group="1">
      <item object="tarn.1"><item object="layout.a"/></item>
      <item object="g1" group="1">
        <item object="layout.all"/>
        <item object="tarn.2"/>
        <item object="g2" group="1"><item object="tarn.3"/></item>
      </item>
      <item object="tarn.4"/>
    </item>)");
    const QDomElement root = document.documentElement();
    // An element without the attribute goes together with its subtree, so "layout.a" leaves with
    // "tarn.1". Groups are kept even when emptied, and are searched in turn: "tarn.3" goes from
    // inside g2. The neighbours "layout.all" and "tarn.2" show that a removal does not make the
    // walk skip the next sibling.
    removeElementsWithoutAttribute(root, "group");
    EXPECT_EQ(collectObjectIds(root), QStringList({"group.root", "g1", "g2"}));
}

} // namespace
