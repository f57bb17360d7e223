/*
 * Turns a Qt meta-object into numbered member lists and carries out calls against them. The
 * constructor scans the exposed classes once, giving properties and public slots one run of ids
 * and public signals another, and keeps each member's absolute meta-object index. Lookups answer
 * from these lists; invoke goes from an id to its member, then reads or writes the property or
 * hands the slot to callMethod.
 */
#include "axcontrol/qaxmetadispatch.h"

#include "axcontrol/ifaxserver.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QMetaProperty>
#include <QtCore/QObject>

#include <array>

namespace {

// Most arguments a method may take through dispatch.
constexpr int MaxArguments = 10;

// Walks from the class up through its bases to the one the entry names. A name that matches none
// of them falls back to the class itself, so only its own members are exposed.
const QMetaObject *exposedClass(const QMetaObject *meta)
{
    const int info = meta->indexOfClassInfo("ToSuperClass");
    if (info < 0)
        return meta;
    const QByteArray name = meta->classInfo(info).value();
    for (const QMetaObject *m = meta; m; m = m->superClass()) {
        if (name == m->className())
            return m;
    }
    return meta;
}

} // namespace

QAxMetaDispatch::QAxMetaDispatch(const QMetaObject *metaObject) : m_meta(metaObject)
{
    const QMetaObject *top = exposedClass(m_meta);
    m_methodOffset = top->methodOffset();
    m_propertyOffset = top->propertyOffset();

    int dispId = 1;
    // Properties are numbered first and the slots below carry on the count: with 3 properties, the
    // first public slot gets id 4. No id is skipped, so id n sits at list position n - 1, which
    // member() relies on.
    for (int i = m_propertyOffset; i < m_meta->propertyCount(); ++i) {
        const QMetaProperty property = m_meta->property(i);
        m_members.append({Kind::Property, dispId++, i, QString::fromLatin1(property.name()), {}});
    }
    int eventId = 1;
    // A slot with default arguments appears in the meta-object once for each argument count it can
    // be called with, and each form gets its own id.
    for (int i = m_methodOffset; i < m_meta->methodCount(); ++i) {
        const QMetaMethod method = m_meta->method(i);
        if (method.access() != QMetaMethod::Public)
            continue;
        if (method.methodType() == QMetaMethod::Slot) {
            m_members.append({Kind::Method, dispId++, i, QString::fromLatin1(method.name()),
                              method.methodSignature()});
        } else if (method.methodType() == QMetaMethod::Signal) {
            m_events.append({Kind::Event, eventId++, i, QString::fromLatin1(method.name()),
                             method.methodSignature()});
        }
    }
}

QString QAxMetaDispatch::exposedClassName() const
{
    return QString::fromLatin1(exposedClass(m_meta)->className());
}

GUID QAxMetaDispatch::classInfoId(const char *key) const
{
    const int info = m_meta->indexOfClassInfo(key);
    if (info < 0)
        return {};
    return GUID::fromString(QString::fromLatin1(m_meta->classInfo(info).value())).value_or(GUID {});
}

int QAxMetaDispatch::idOfName(const QString &name) const
{
    const bool isSignature = name.contains(QLatin1Char('('));
    // Normalizing makes spacing and const references irrelevant: "open( const QString & )" finds
    // "open(QString)". A plain name is compared with properties and methods alike, and the lowest
    // id wins.
    const QByteArray normalized
        = isSignature ? QMetaObject::normalizedSignature(name.toLatin1().constData()) : QByteArray();
    for (const Member &m : m_members) {
        if (isSignature ? (m.kind == Kind::Method && m.signature == normalized) : m.name == name)
            return m.dispId;
    }
    return -1;
}

QString QAxMetaDispatch::nameOfId(int dispId) const
{
    const Member *m = member(dispId);
    return m ? m->name : QString();
}

const QAxMetaDispatch::Member *QAxMetaDispatch::member(int dispId) const
{
    if (dispId < 1 || dispId > m_members.size())
        return nullptr;
    return &m_members.at(dispId - 1);
}

const QAxMetaDispatch::Member *QAxMetaDispatch::eventOfSignal(int signalIndex) const
{
    for (const Member &e : m_events) {
        if (e.index == signalIndex)
            return &e;
    }
    return nullptr;
}

bool QAxMetaDispatch::convertArgument(QVariant &value, QMetaType type)
{
    if (value.metaType() == type)
        return true;
    if (type.id() == QMetaType::QVariant)
        return true;
    // Conversion fails (rather than giving 0) for a text that is no number.
    if (!value.canConvert(type))
        return false;
    // convert may change the variant even when it fails, so it works on a copy and the caller's
    // value stays intact. canConvert judged the types alone; this step looks at the content, so
    // "12" becomes the int 12 and "abc" is refused.
    QVariant converted = value;
    if (!converted.convert(type))
        return false;
    value = converted;
    return true;
}

int QAxMetaDispatch::invoke(QObject *object, int dispId, int flags, const QVariantList &arguments,
                            QVariant *result) const
{
    const Member *m = member(dispId);
    if (!m)
        return QAxResult::UnknownName;
    if (!object)
        return QAxResult::Pointer;

    if (m->kind == Kind::Property) {
        QMetaProperty property = m_meta->property(m->index);
        // Put is tested before get, so a call that carries both flags is a write.
        if (flags & IfAxDispatch::PropertyPut) {
            if (arguments.size() != 1)
                return QAxResult::BadParameterCount;
            if (!property.isWritable())
                return QAxResult::MemberNotFound;
            QVariant value = arguments.first();
            if (!convertArgument(value, property.metaType()))
                return QAxResult::TypeMismatch;
            return property.write(object, value) ? QAxResult::Ok : QAxResult::Fail;
        }
        if (!(flags & IfAxDispatch::PropertyGet))
            return QAxResult::MemberNotFound;
        if (!arguments.isEmpty())
            return QAxResult::BadParameterCount;
        if (result)
            *result = property.read(object);
        return QAxResult::Ok;
    }

    if (!(flags & IfAxDispatch::Method))
        return QAxResult::MemberNotFound;
    // An overload of the same name that takes this many arguments.
    const auto fits = [&](const Member &other) {
        return other.kind == Kind::Method && other.name == m->name
            && m_meta->method(other.index).parameterCount() == arguments.size();
    };
    // The member asked for is kept if its argument count fits; otherwise the first fitting
    // overload in id order replaces it. With load(QString) as id 4 and load(QString,int) as id 5,
    // calling id 4 with two arguments runs id 5.
    const Member *chosen = fits(*m) ? m : nullptr;
    for (const Member &other : m_members) {
        if (!chosen && fits(other))
            chosen = &other;
    }
    if (!chosen)
        return QAxResult::BadParameterCount;
    return callMethod(object, *chosen, arguments, result);
}

int QAxMetaDispatch::callMethod(QObject *object, const Member &member,
                                const QVariantList &arguments, QVariant *result) const
{
    const QMetaMethod method = m_meta->method(member.index);
    const int count = method.parameterCount();
    if (count > MaxArguments)
        return QAxResult::BadParameterCount;

    QVariantList values = arguments;
    // Slot 0 is for the return value and the arguments start at 1. The pointers lead into values,
    // which must therefore stay unchanged until the call is over.
    std::array<void *, MaxArguments + 1> argv {};
    for (int i = 0; i < count; ++i) {
        if (!convertArgument(values[i], method.parameterMetaType(i)))
            return QAxResult::TypeMismatch;
        // A QVariant parameter takes the variant itself.
        argv[i + 1] = method.parameterMetaType(i).id() == QMetaType::QVariant
            ? static_cast<void *>(&values[i])
            : values[i].data();
    }
    const QMetaType returnType = method.returnMetaType();
    QVariant returned;
    if (returnType.isValid() && returnType.id() != QMetaType::Void) {
        returned = QVariant(returnType);
        argv[0] = returned.data();
    }
    QMetaObject::metacall(object, QMetaObject::InvokeMetaMethod, member.index, argv.data());
    if (result)
        *result = returned;
    return QAxResult::Ok;
}
