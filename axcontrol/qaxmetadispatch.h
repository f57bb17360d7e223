#pragma once

#include "axcontrol/qaxglobal.h"
#include "core/app/guid.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class QObject;

// The dispatch and events interfaces of a control class, read from its
// meta-object: the properties, the public slots (methods) and the signals
// (events) that the class named by the class information "ToSuperClass" and
// the classes derived from it declare (the whole class when it names none).
//
// Dispatch ids: properties from 1 in declared order, then the methods;
// events from 1 on their own. The table is immutable once built and may be
// shared; invoke runs on the object's thread.
class KIV_AX_EXPORT QAxMetaDispatch
{
public:
    enum class Kind { Property, Method, Event };

    struct Member
    {
        Kind kind = Kind::Method;
        int dispId = 0;
        int index = 0; // absolute meta-object index of the property or method
        QString name;
        QByteArray signature; // methods and events: "name(type,...)"
    };

    explicit QAxMetaDispatch(const QMetaObject *metaObject);

    const QMetaObject *metaObject() const { return m_meta; }
    // The class whose members are exposed ("ToSuperClass").
    QString exposedClassName() const;
    // A GUID class information entry ("ClassID", "InterfaceID", "EventsID");
    // null when absent or malformed.
    GUID classInfoId(const char *key) const;

    // Properties and methods in dispatch-id order.
    const QList<Member> &members() const { return m_members; }
    const QList<Member> &events() const { return m_events; }

    // A property or method by plain name or (methods) full signature; for an
    // overloaded plain name the first declared. -1 when unknown.
    int idOfName(const QString &name) const;
    QString nameOfId(int dispId) const;
    const Member *member(int dispId) const;
    // The event of a signal's absolute meta-object index; null when none.
    const Member *eventOfSignal(int signalIndex) const;

    // Calls a method or reads or writes a property of `object` (an instance
    // of the class). Overloads of a method are told apart by argument count.
    int invoke(QObject *object, int dispId, int flags, const QVariantList &arguments,
               QVariant *result) const;

    // The argument types converted as invoke does; false when one does not fit.
    static bool convertArgument(QVariant &value, QMetaType type);

private:
    int callMethod(QObject *object, const Member &member, const QVariantList &arguments,
                   QVariant *result) const;

    const QMetaObject *m_meta;
    int m_methodOffset = 0;
    int m_propertyOffset = 0;
    QList<Member> m_members;
    QList<Member> m_events;
};
