#pragma once

// Declarative layout of message records. A record is a plain struct; its layout
// (field names, wire order, kinds) is described once, in a source file, with
// KIV_RECORD_LAYOUT, and one generic codec (QMsgRecordCodec) derives the binary
// size, write and read, and the XML form, from that table. The struct declares
//     static const QMsgRecordDesc &recordDesc();
// and the layout macro defines it:
//
//     struct QPtzMove
//     {
//         qint32 panSpeed = 0;
//         qint32 tiltSpeed = 0;
//         static const QMsgRecordDesc &recordDesc();
//     };
//     KIV_RECORD_LAYOUT(QPtzMove, "general_messages", KIV_FIELD(panSpeed), KIV_FIELD(tiltSpeed))
//
// Field kinds come from the member types: bool; 32-bit integers and enums; 64-bit
// integers; QString; QByteArray; a nested record (a struct with recordDesc);
// QList of any of these; std::array of any of these (fixed count, no count on
// the wire). Defaults other than zero are the struct's member initialisers.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <array>
#include <cstddef>
#include <iterator>
#include <type_traits>

enum class QMsgFieldKind : quint8 { Int32, Int64, Bool, Bytes, String, Record, List, Array };

struct QMsgRecordDesc;
struct QMsgSequenceOps;

// The kind of one value, with the way into nested records and sequences.
struct QMsgValueType
{
    QMsgFieldKind kind = QMsgFieldKind::Int32;
    const QMsgRecordDesc &(*record)() = nullptr; // Record: the nested layout
    const QMsgSequenceOps *sequence = nullptr; // List, Array
};

// Type-erased access to a QList or std::array of values.
struct QMsgSequenceOps
{
    QMsgValueType item;
    qsizetype (*size)(const void *sequence) = nullptr;
    const void *(*at)(const void *sequence, qsizetype index) = nullptr;
    void *(*mutableAt)(void *sequence, qsizetype index) = nullptr; // Array only
    void (*clear)(void *sequence) = nullptr; // List only
    void *(*append)(void *sequence) = nullptr; // List only: a default item, returned
    void (*removeLast)(void *sequence) = nullptr; // List only
};

struct QMsgFieldDesc
{
    const char *name = nullptr; // XML element name
    void *(*address)(void *record) = nullptr;
    QMsgValueType type;
};

struct QMsgRecordDesc
{
    const char *name; // XML root element: the record's name without its leading Q
    const char *group; // XML group: element prefix and namespace of qualified names
    const QMsgFieldDesc *fields;
    int fieldCount;
};

namespace kiv::detail {

template<class T> struct MsgIsList : std::false_type
{ };
template<class T> struct MsgIsList<QList<T>> : std::true_type
{ };

template<class T> struct MsgIsArray : std::false_type
{ };
template<class T, std::size_t N> struct MsgIsArray<std::array<T, N>> : std::true_type
{ };

template<class T> constexpr QMsgValueType msgValueType();

template<class L>
inline constexpr QMsgSequenceOps msgListOps = {
    msgValueType<typename L::value_type>(),
    [](const void *s) -> qsizetype { return static_cast<const L *>(s)->size(); },
    [](const void *s, qsizetype i) -> const void * { return &static_cast<const L *>(s)->at(i); },
    nullptr,
    [](void *s) { static_cast<L *>(s)->clear(); },
    [](void *s) -> void * { return &static_cast<L *>(s)->emplace_back(); },
    [](void *s) { static_cast<L *>(s)->removeLast(); },
};

template<class A>
inline constexpr QMsgSequenceOps msgArrayOps = {
    msgValueType<typename A::value_type>(),
    [](const void *) -> qsizetype { return qsizetype(std::tuple_size_v<A>); },
    [](const void *s, qsizetype i) -> const void * {
        return &(*static_cast<const A *>(s))[std::size_t(i)];
    },
    [](void *s, qsizetype i) -> void * { return &(*static_cast<A *>(s))[std::size_t(i)]; },
};

template<class T> constexpr QMsgValueType msgValueType()
{
    using V = std::remove_cv_t<T>;
    constexpr bool integral = std::is_integral_v<V> || std::is_enum_v<V>;
    if constexpr (std::is_same_v<V, bool>)
        return {QMsgFieldKind::Bool};
    else if constexpr (integral && sizeof(V) == 4)
        return {QMsgFieldKind::Int32};
    else if constexpr (integral && sizeof(V) == 8)
        return {QMsgFieldKind::Int64};
    else if constexpr (std::is_same_v<V, QString>)
        return {QMsgFieldKind::String};
    else if constexpr (std::is_same_v<V, QByteArray>)
        return {QMsgFieldKind::Bytes};
    else if constexpr (MsgIsList<V>::value)
        return {QMsgFieldKind::List, nullptr, &msgListOps<V>};
    else if constexpr (MsgIsArray<V>::value)
        return {QMsgFieldKind::Array, nullptr, &msgArrayOps<V>};
    else {
        static_assert(
            requires { V::recordDesc(); },
            "a record field must be bool, a 32- or 64-bit integer, QString, "
            "QByteArray, a QList, a std::array or a record with recordDesc()");
        return {QMsgFieldKind::Record, &V::recordDesc};
    }
}

template<class T> constexpr QMsgFieldDesc msgField(const char *name, void *(*address)(void *))
{
    return {name, address, msgValueType<T>()};
}

} // namespace kiv::detail

// One field of the record named in the enclosing KIV_RECORD_LAYOUT.
#define KIV_FIELD(member)                                                                          \
    kiv::detail::msgField<decltype(Record::member)>(                                               \
        #member, [](void *r) -> void * { return &static_cast<Record *>(r)->member; })

// Defines Type::recordDesc(): the record's fields in wire order. A record without
// fields lists none.
#define KIV_RECORD_LAYOUT(Type, group, ...)                                                        \
    const QMsgRecordDesc &Type::recordDesc()                                                       \
    {                                                                                              \
        using Record [[maybe_unused]] = Type;                                                      \
        static constexpr QMsgFieldDesc fields[] = {__VA_ARGS__ __VA_OPT__(, ) QMsgFieldDesc {}};   \
        static constexpr QMsgRecordDesc desc {&#Type[1], group, fields,                            \
                                              int(std::size(fields)) - 1};                         \
        return desc;                                                                               \
    }
