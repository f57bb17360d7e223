/*
 * Gives the dispatch tests members whose results are easy to predict, so that a wrong overload, a
 * lost argument or a bad conversion shows in the value. The order of declaration is part of what
 * is tested: properties and then public slots are numbered from 1, so inserting or moving one
 * shifts the ids the tests expect. Values pass in through setLevel and toggle, and back out
 * through level, lastToggle and the events of fire.
 */
#pragma once

// A small control class for the component layer's tests: properties, public
// slots with overloads, a protected slot, two events, and a base class whose
// members stay hidden behind "ToSuperClass".

#include "axcontrol/ifaxserver.h"
#include "axcontrol/qaxbindable.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class TestControlBase : public QWidget, public QAxBindable
{
    Q_OBJECT

public slots:
    void baseSlot() {}
};

class TestControl : public TestControlBase
{
    Q_OBJECT
    Q_CLASSINFO("ClassID", "{8DC28B52-0FAD-4085-83F1-06E9619DD005}")
    Q_CLASSINFO("InterfaceID", "{46645E03-891E-4BBE-8014-F54F92496C17}")
    Q_CLASSINFO("EventsID", "{C2744574-B11A-4286-B0E0-A70A22D8111B}")
    Q_CLASSINFO("ToSuperClass", "TestControl")
    Q_PROPERTY(int level READ level WRITE setLevel)
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(QStringList items READ items)

public:
    // These constants repeat the class info strings above. The dispatch test compares ClassId and
    // EventsId with what the table reads from those strings, so a change belongs in both places.
    static constexpr GUID ClassId = "{8DC28B52-0FAD-4085-83F1-06E9619DD005}"_guid;
    static constexpr GUID InterfaceId = "{46645E03-891E-4BBE-8014-F54F92496C17}"_guid;
    static constexpr GUID EventsId = "{C2744574-B11A-4286-B0E0-A70A22D8111B}"_guid;

    // Instances alive, to see the layer delete the control.
    static inline int alive = 0;

    TestControl() { ++alive; }
    ~TestControl() override { --alive; }

    int level() const { return m_level; }
    QString title() const { return QStringLiteral("Test"); }
    QStringList items() const { return {QStringLiteral("a"), QStringLiteral("b")}; }

    QVariantList lastToggle;

public slots:
    void setLevel(int level)
    {
        // A refusal leaves the level as it was and announces nothing. The notification follows the
        // assignment, so a host that reads the property back then gets the new value.
        if (!requestPropertyChange("level"))
            return;
        m_level = level;
        propertyChanged("level");
    }
    int add(int a, int b) { return a + b; }
    QString join(const QString &a, const QString &b) { return a + b; }
    // The "!" shows which overload ran: join("a") gives "a!", join("a", "b") gives "ab".
    QString join(const QString &a) { return a + QStringLiteral("!"); }
    bool toggle(bool on, qlonglong value, const QDateTime &when)
    {
        lastToggle = {on, value, when};
        return !on;
    }
    void fire(int n)
    {
        // fire(3) emits changed(3) and then named("3", 6).
        emit changed(n);
        emit named(QString::number(n), n * 2);
    }

protected slots:
    // The meta object lists protected slots too, so only a check of the access keeps this one out
    // of the dispatch table.
    void hidden() {}

signals:
    void changed(int number);
    void named(const QString &text, int twice);

private:
    int m_level = 0;
};
