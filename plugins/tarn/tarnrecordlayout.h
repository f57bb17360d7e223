#pragma once

// Declarative layout of the recorder's fixed records. A record is a plain
// struct; its wire layout (size, and every field's offset and kind) is
// described once, in a source file, with TARN_RECORD_LAYOUT, and one codec
// (TarnRecordCodec) builds and reads bodies from that table. The struct
// declares
//     static const TarnRecordLayout &layout();
// and the layout macro defines it:
//
//     struct TarnStateMasks
//     {
//         static constexpr int Size = 8;
//         quint32 inputs = 0;
//         quint32 outputs = 0;
//         static const TarnRecordLayout &layout();
//     };
//     TARN_RECORD_LAYOUT(TarnStateMasks, TARN_INT(inputs, 0), TARN_INT(outputs, 4))
//
// Integer fields (8-, 16-, 32- and 64-bit integers, enums and doubles) are
// little-endian at their offset, with the member's size; a C array of them
// lies back to back. Text fields have a fixed width in bytes and always end in
// a NUL (character or unit): Latin-1, the recorder's 8-bit code page and the
// 256-byte UTF-16LE name field. Bytes no field covers are zero.

#include "core/app/qcoreutils.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <cstring>
#include <iterator>
#include <type_traits>

enum class TarnFieldKind : quint8 {
    Int, // little-endian integer or double of `width` bytes, `count` of them
    Latin1, // at most width - 1 Latin-1 characters (others written as "?")
    Text8, // the recorder's 8-bit text: written in the local code page, read by
           // TarnRecord::decodeText8; at most width - 1 bytes
    Utf16, // a name field of QCoreUtils: UTF-16LE, NameFieldSize bytes, at most
           // NameFieldUnits - 1 units
};

struct TarnFieldDesc
{
    TarnFieldKind kind = TarnFieldKind::Int;
    int offset = 0;
    int width = 0; // Int: bytes of one value; text: bytes of the field
    int count = 1; // Int: values back to back
    void *(*address)(void *record) = nullptr;
};

struct TarnRecordLayout
{
    const char *name;
    int size; // a built body has this size; a received one is cut or zero-filled to it
    const TarnFieldDesc *fields;
    int fieldCount;
};

namespace tarn::detail {

template<class T> constexpr TarnFieldDesc intField(int offset, void *(*address)(void *))
{
    using V = std::remove_cv_t<std::remove_all_extents_t<T>>;
    static_assert(std::is_arithmetic_v<V> || std::is_enum_v<V>,
                  "an integer field must be an integer, an enum or a double");
    static_assert(sizeof(V) == 1 || sizeof(V) == 2 || sizeof(V) == 4 || sizeof(V) == 8);
    static_assert(!std::is_floating_point_v<V> || sizeof(V) == 8, "doubles only");
    constexpr int count = std::is_array_v<T> ? int(sizeof(T) / sizeof(V)) : 1;
    return {TarnFieldKind::Int, offset, int(sizeof(V)), count, address};
}

template<class T>
constexpr TarnFieldDesc textField(TarnFieldKind kind, int offset, int width,
                                  void *(*address)(void *))
{
    static_assert(std::is_same_v<T, QString>, "a text field must be a QString");
    return {kind, offset, width, 1, address};
}

} // namespace tarn::detail

#define TARN_FIELD_ADDRESS(member)                                                                 \
    [](void *r) -> void * { return &static_cast<Record *>(r)->member; }

// An integer, enum or double (or a C array of them) at `offset`.
#define TARN_INT(member, offset)                                                                   \
    tarn::detail::intField<decltype(Record::member)>(offset, TARN_FIELD_ADDRESS(member))
#define TARN_LATIN1(member, offset, width)                                                         \
    tarn::detail::textField<decltype(Record::member)>(TarnFieldKind::Latin1, offset, width,        \
                                                      TARN_FIELD_ADDRESS(member))
#define TARN_TEXT8(member, offset, width)                                                          \
    tarn::detail::textField<decltype(Record::member)>(TarnFieldKind::Text8, offset, width,         \
                                                      TARN_FIELD_ADDRESS(member))
#define TARN_UTF16(member, offset)                                                                 \
    tarn::detail::textField<decltype(Record::member)>(                                             \
        TarnFieldKind::Utf16, offset, QCoreUtils::NameFieldSize, TARN_FIELD_ADDRESS(member))

// Defines Type::layout() for a record of `recordSize` bytes.
#define TARN_RECORD_LAYOUT_SIZED(Type, recordSize, ...)                                            \
    const TarnRecordLayout &Type::layout()                                                         \
    {                                                                                              \
        using Record [[maybe_unused]] = Type;                                                      \
        static constexpr TarnFieldDesc fields[] = {__VA_ARGS__};                                   \
        static constexpr TarnRecordLayout desc {#Type, recordSize, fields,                         \
                                                int(std::size(fields))};                           \
        return desc;                                                                               \
    }

// Defines Type::layout() for a record of Type::Size bytes.
#define TARN_RECORD_LAYOUT(Type, ...) TARN_RECORD_LAYOUT_SIZED(Type, Type::Size, __VA_ARGS__)
