/*
 * Checks the dispatch table that is built from a Qt meta object, using TestControl directly
 * without a class factory or a host. The tests go from what the table lists, through how a name or
 * signature leads to an id, to what invoke does with that id, a flag and loosely typed arguments.
 * The expected ids follow the order of declaration in TestControl, so a change there has to be
 * matched here.
 */
#include "axcontrol/qaxmetadispatch.h"

#include "tests/axcontrol/testcontrol.h"

#include <gtest/gtest.h>

namespace {

using Kind = QAxMetaDispatch::Kind;

QStringList names(const QList<QAxMetaDispatch::Member> &members)
{
    QStringList out;
    for (const auto &m : members)
        out.append(m.name);
    return out;
}

TEST(QAxMetaDispatchTest, ExposesTheClassesFromToSuperClassDownInDeclaredOrder)
{
    const QAxMetaDispatch table(&TestControl::staticMetaObject);
    EXPECT_EQ(table.exposedClassName(), QStringLiteral("TestControl"));
    // Properties first, then the public slots; neither the base classes' members
    // nor the protected slot.
    EXPECT_EQ(names(table.members()),
              (QStringList {"level", "title", "items", "setLevel", "add", "join", "join",
                            "toggle", "fire"}));
    // Index i has id i + 1: the three properties take 1 to 3 and the methods go on from 4.
    for (int i = 0; i < table.members().size(); ++i) {
        EXPECT_EQ(table.members().at(i).dispId, i + 1);
        EXPECT_EQ(table.members().at(i).kind, i < 3 ? Kind::Property : Kind::Method);
    }
    EXPECT_EQ(names(table.events()), (QStringList {"changed", "named"}));
    // Events are numbered from 1 on their own, so an event and a member can have the same id.
    EXPECT_EQ(table.events().at(0).dispId, 1);
    EXPECT_EQ(table.events().at(1).dispId, 2);

    EXPECT_EQ(table.classInfoId("ClassID"), TestControl::ClassId);
    EXPECT_EQ(table.classInfoId("EventsID"), TestControl::EventsId);
    EXPECT_TRUE(table.classInfoId("Missing").isNull());
}

TEST(QAxMetaDispatchTest, FindsMembersByNameOrSignature)
{
    const QAxMetaDispatch table(&TestControl::staticMetaObject);
    EXPECT_EQ(table.idOfName(QStringLiteral("level")), 1);
    EXPECT_EQ(table.idOfName(QStringLiteral("add")), 5);
    // The bare name finds the first overload declared, the one with two arguments. The second one,
    // id 7, is reached by its signature.
    EXPECT_EQ(table.idOfName(QStringLiteral("join")), 6);
    EXPECT_EQ(table.idOfName(QStringLiteral("join(QString)")), 7);
    // Blanks, const and the reference make no difference to the lookup.
    EXPECT_EQ(table.idOfName(QStringLiteral("join( const QString & )")), 7);
    EXPECT_EQ(table.nameOfId(7), QStringLiteral("join"));
    // Names are case sensitive, and inherited slots, protected slots and events do not count as
    // members.
    for (const char *absent : {"show", "baseSlot", "hidden", "changed", "Level", ""})
        EXPECT_EQ(table.idOfName(QString::fromLatin1(absent)), -1) << absent;
    EXPECT_TRUE(table.nameOfId(0).isEmpty());
    EXPECT_TRUE(table.nameOfId(100).isEmpty());
}

// One call and its outcome: the member's name or signature, the kind of access, the arguments, and
// the result code and value expected. The value is an invalid QVariant where the call has to fail.
struct InvokeCase
{
    const char *name;
    int flags;
    QVariantList arguments;
    int result;
    QVariant value;
};

TEST(QAxMetaDispatchTest, InvokesMethodsAndPropertiesWithConvertedArguments)
{
    const QAxMetaDispatch table(&TestControl::staticMetaObject);
    TestControl control;
    // No sink is connected that could refuse the change, so the rows below read 4.
    control.setLevel(4);
    const int method = IfAxDispatch::Method;
    const int get = IfAxDispatch::PropertyGet;
    const int put = IfAxDispatch::PropertyPut;
    // The id fixes only the name of a method; the number of arguments picks the overload, so
    // "join(QString)" called with two strings gives "ab". The order of the failures shows too: a
    // known member used with the wrong flag is MemberNotFound, a wrong count is BadParameterCount,
    // and only an argument that cannot be converted, such as "x" for an int, is TypeMismatch.
    const QList<InvokeCase> cases {
        {"add", method, {2, 3}, QAxResult::Ok, 5},
        {"add", method, {QStringLiteral("2"), QStringLiteral("40")}, QAxResult::Ok, 42},
        {"add", method, {QStringLiteral("x"), 3}, QAxResult::TypeMismatch, {}},
        {"add", method, {1}, QAxResult::BadParameterCount, {}},
        {"add", get, {}, QAxResult::MemberNotFound, {}},
        {"join", method, {QStringLiteral("a")}, QAxResult::Ok, QStringLiteral("a!")},
        {"join", method, {QStringLiteral("a"), QStringLiteral("b")}, QAxResult::Ok,
         QStringLiteral("ab")},
        {"join(QString)", method, {QStringLiteral("a"), QStringLiteral("b")}, QAxResult::Ok,
         QStringLiteral("ab")},
        {"level", get, {}, QAxResult::Ok, 4},
        {"level", get, {1}, QAxResult::BadParameterCount, {}},
        {"level", method, {}, QAxResult::MemberNotFound, {}},
        {"title", get, {}, QAxResult::Ok, QStringLiteral("Test")},
        {"title", put, {QStringLiteral("x")}, QAxResult::MemberNotFound, {}},
        {"items", get, {}, QAxResult::Ok, QStringList {"a", "b"}},
    };
    for (const InvokeCase &c : cases) {
        // New for each row, so a value left by an earlier call cannot pass for this one's result.
        QVariant value;
        const int id = table.idOfName(QString::fromLatin1(c.name));
        ASSERT_GT(id, 0) << c.name;
        EXPECT_EQ(table.invoke(&control, id, c.flags, c.arguments, &value), c.result) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }

    // The last id is 9. An id outside the table is UnknownName, unlike a known member that is used
    // in a way it does not allow.
    EXPECT_EQ(table.invoke(&control, 99, method, {}, nullptr), QAxResult::UnknownName);
    EXPECT_EQ(table.invoke(&control, table.idOfName(QStringLiteral("level")), put,
                           {QStringLiteral("12")}, nullptr),
              QAxResult::Ok);
    // The text "12" was converted to an int on its way to setLevel.
    EXPECT_EQ(control.level(), 12);

    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000000LL);
    QVariant value;
    EXPECT_EQ(table.invoke(&control, table.idOfName(QStringLiteral("toggle")), method,
                           {true, 1234567890123LL, when}, &value),
              QAxResult::Ok);
    EXPECT_EQ(value, QVariant(false));
    // 1234567890123 does not fit into 32 bits, so this also shows that a qlonglong arrives whole.
    EXPECT_EQ(control.lastToggle, (QVariantList {true, 1234567890123LL, when}));
}

} // namespace
