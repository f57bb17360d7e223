#pragma once

// Declarative layout of the recorder's records. A record is a plain struct;
// its wire layout (size, and every field's offset and kind) is described
// once, in a source file, with TARN_RECORD_LAYOUT, and one codec
// (TarnRecordCodec) builds and reads bodies from that table. The struct
// declares its layout and its writer and reader with TARN_RECORD
// (tarnrecordcodec.h) and stays an aggregate:
//
//     struct TarnStateMasks
//     {
//         static constexpr int Size = 8;
//         quint32 inputs = 0;
//         quint32 outputs = 0;
//         TARN_RECORD(TarnStateMasks)
//     };
//     TARN_RECORD_LAYOUT(TarnStateMasks, TARN_INT(inputs, 0), TARN_INT(outputs, 4))
//
// A record has a fixed part of the layout's size. Integer fields (8-, 16-,
// 32- and 64-bit integers, enums and doubles) are little-endian at their
// offset, with the member's size; a C array of them lies back to back. Text
// fields have a fixed width in bytes and always end in a NUL (character or
// unit): Latin-1, the recorder's 8-bit code page and the 256-byte UTF-16LE
// name field. Bytes no field covers are zero.
//
// Variable bodies go on after the fixed part, in field order: counted int32
// arrays (the count in the fixed part) and a NUL-terminated Latin-1 text; an
// int32 of the fixed part may hold the number of bytes that follow it.

#include "core/app/qcoreutils.h"

#include <QtCore/QList>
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
    // After the fixed part:
    Words, // a QList<qint32> after the fixed part; its int32 count lies at
           // `offset`, written from the list's size and read into the count
           // member; a read takes no more words than the body holds
    TailLength, // an int32 at `offset`: written as the number of bytes after
                // the fixed part, read as it is
    Latin1Tail, // a Latin-1 text after the fixed part, written whole with a
                // NUL; read up to the first NUL, at most width - 1 characters
};

// What a read asks of a body's length.
enum class TarnBodyCheck : quint8 {
    None, // any body: cut at the fixed size, a missing tail reads as zero
    Whole, // the body holds at least the fixed part
    Exact, // the body is exactly the fixed part
};

struct TarnFieldDesc
{
    TarnFieldKind kind = TarnFieldKind::Int;
    int offset = 0;
    int width = 0; // Int: bytes of one value; text: bytes of the field
    int count = 1; // Int: values back to back; 0 for a field wholly after the fixed part
    void *(*address)(void *record) = nullptr;
    void *(*countAddress)(void *record) = nullptr; // Words: the count member
};

struct TarnRecordLayout
{
    const char *name;
    int size; // the fixed part: a built body has this size and its tail fields;
              // a received one is cut or zero-filled to it
    TarnBodyCheck check;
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
    return {TarnFieldKind::Int, offset, int(sizeof(V)), count, address, nullptr};
}

template<class T>
constexpr TarnFieldDesc textField(TarnFieldKind kind, int offset, int width,
                                  void *(*address)(void *))
{
    static_assert(std::is_same_v<T, QString>, "a text field must be a QString");
    return {kind, offset, width, kind == TarnFieldKind::Latin1Tail ? 0 : 1, address, nullptr};
}

template<class T, class C>
constexpr TarnFieldDesc wordsField(int countOffset, void *(*address)(void *),
                                   void *(*countAddress)(void *))
{
    static_assert(std::is_same_v<T, QList<qint32>>, "a word array must be a QList<qint32>");
    static_assert(std::is_same_v<C, qint32>, "a word count must be a qint32");
    return {TarnFieldKind::Words, countOffset, 4, 1, address, countAddress};
}

template<class T> constexpr TarnFieldDesc tailLengthField(int offset, void *(*address)(void *))
{
    static_assert(std::is_same_v<T, qint32>, "a tail length must be a qint32");
    return {TarnFieldKind::TailLength, offset, 4, 1, address, nullptr};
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
// A counted int32 array after the fixed part; its count is `countMember`, at
// `countOffset` of the fixed part.
#define TARN_WORDS(member, countMember, countOffset)                                               \
    tarn::detail::wordsField<decltype(Record::member), decltype(Record::countMember)>(             \
        countOffset, TARN_FIELD_ADDRESS(member), TARN_FIELD_ADDRESS(countMember))
// An int32 at `offset` that holds the number of bytes after the fixed part.
#define TARN_TAIL_LENGTH(member, offset)                                                           \
    tarn::detail::tailLengthField<decltype(Record::member)>(offset, TARN_FIELD_ADDRESS(member))
// A Latin-1 text after the fixed part: NUL-terminated, read up to `maxLength` characters.
#define TARN_LATIN1_TAIL(member, maxLength)                                                        \
    tarn::detail::textField<decltype(Record::member)>(TarnFieldKind::Latin1Tail, RecordSize,       \
                                                      (maxLength) + 1, TARN_FIELD_ADDRESS(member))
#define TARN_UTF16(member, offset)                                                                 \
    tarn::detail::textField<decltype(Record::member)>(                                             \
        TarnFieldKind::Utf16, offset, QCoreUtils::NameFieldSize, TARN_FIELD_ADDRESS(member))

// Defines Type::layout() for a record whose fixed part has `recordSize`
// bytes and whose received bodies are checked as `bodyCheck` says.
#define TARN_RECORD_LAYOUT_CHECKED(Type, recordSize, bodyCheck, ...)                               \
    const TarnRecordLayout &Type::layout()                                                         \
    {                                                                                              \
        using Record [[maybe_unused]] = Type;                                                      \
        [[maybe_unused]] static constexpr int RecordSize = recordSize;                             \
        static constexpr TarnFieldDesc fields[] = {__VA_ARGS__};                                   \
        static constexpr TarnRecordLayout desc {#Type, recordSize, bodyCheck, fields,              \
                                                int(std::size(fields))};                           \
        return desc;                                                                               \
    }

// Defines Type::layout() for a record of `recordSize` bytes.
#define TARN_RECORD_LAYOUT_SIZED(Type, recordSize, ...)                                            \
    TARN_RECORD_LAYOUT_CHECKED(Type, recordSize, TarnBodyCheck::None, __VA_ARGS__)

// Defines Type::layout() for a record of Type::Size bytes.
#define TARN_RECORD_LAYOUT(Type, ...) TARN_RECORD_LAYOUT_SIZED(Type, Type::Size, __VA_ARGS__)
