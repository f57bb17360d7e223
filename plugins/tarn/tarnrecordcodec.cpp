/*
 * Converts between record structs and frame bodies by walking a layout's field table, so one table
 * drives both directions. A body is a fixed part of layout.size bytes, optionally followed by a
 * tail of word lists and texts without fixed offsets. Writing builds the tail first, because the
 * fixed part may carry its length. Reading goes the other way: the fixed fields come first, since
 * they store the word counts that the tail reader then needs. Tail fields carry no position of
 * their own, so their order in the table is their order on the wire.
 */
#include "plugins/tarn/tarnrecordcodec.h"

#include "core/app/qcoreutils.h"
#include "plugins/tarn/tarnrecord.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVarLengthArray>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// `count` little-endian values of `width` bytes between the wire and the
// record's members; a double travels as its 64-bit pattern.
void readInts(const char *wire, int width, int count, void *values)
{
    // The type only selects how many bytes are swapped, so signed members and doubles go through
    // the unsigned type of their width. Width 8 with count 6 moves 48 bytes; a width other than 1,
    // 2 or 4 is handled as 8.
    switch (width) {
    case 1:
        qFromLittleEndian<quint8>(wire, count, values);
        break;
    case 2:
        qFromLittleEndian<quint16>(wire, count, values);
        break;
    case 4:
        qFromLittleEndian<quint32>(wire, count, values);
        break;
    default:
        qFromLittleEndian<quint64>(wire, count, values);
        break;
    }
}

void writeInts(const void *values, int width, int count, char *wire)
{
    switch (width) {
    case 1:
        qToLittleEndian<quint8>(values, count, wire);
        break;
    case 2:
        qToLittleEndian<quint16>(values, count, wire);
        break;
    case 4:
        qToLittleEndian<quint32>(values, count, wire);
        break;
    default:
        qToLittleEndian<quint64>(values, count, wire);
        break;
    }
}

bool passes(const TarnRecordLayout &layout, const char *data, int length)
{
    // With a size of 276, Whole accepts 276 bytes or more, Exact only 276, and None even a null
    // body, which read() then treats as all zeros.
    switch (layout.check) {
    case TarnBodyCheck::None:
        return true;
    case TarnBodyCheck::Whole:
        return data && length >= layout.size;
    case TarnBodyCheck::Exact:
        return data && length == layout.size;
    }
    return false;
}

// The tail fields' bytes, in field order.
QByteArray writeTail(const TarnRecordLayout &layout, void *record)
{
    QByteArray tail;
    for (int i = 0; i < layout.fieldCount; ++i) {
        const TarnFieldDesc &field = layout.fields[i];
        const void *value = field.address(record);
        switch (field.kind) {
        case TarnFieldKind::Words:
            // Only the words go here; their count is written into the fixed part by write().
            for (qint32 word : *static_cast<const QList<qint32> *>(value)) {
                char bytes[4];
                qToLittleEndian(word, bytes);
                tail.append(bytes, 4);
            }
            break;
        case TarnFieldKind::Latin1Tail:
            // The text goes out at full length; field.width bounds it only when reading.
            tail.append(static_cast<const QString *>(value)->toLatin1());
            tail.append('\0');
            break;
        default:
            break;
        }
    }
    return tail;
}

// Reads the tail fields from `length` bytes at `data`.
void readTail(const TarnRecordLayout &layout, const char *data, qint64 length, void *record)
{
    // offset never passes length: each field advances at most by what is left. The clamp below
    // relies on this, as its upper bound must not fall under 0.
    qint64 offset = 0;
    for (int i = 0; i < layout.fieldCount; ++i) {
        const TarnFieldDesc &field = layout.fields[i];
        void *value = field.address(record);
        switch (field.kind) {
        case TarnFieldKind::Words: {
            // The count is the sender's word: never more words than follow.
            const qint32 count = *static_cast<const qint32 *>(field.countAddress(record));
            // A count of 5 with 14 bytes left gives 3 words, and a negative count gives none. The
            // count member keeps the number as received, so it can differ from the size of the
            // list.
            const qint64 n = std::clamp<qint64>(count, 0, (length - offset) / 4);
            QList<qint32> words;
            if (n > 0)
                words.reserve(n);
            for (qint64 w = 0; w < n; ++w, offset += 4)
                words.append(qFromLittleEndian<qint32>(data + offset));
            *static_cast<QList<qint32> *>(value) = std::move(words);
            break;
        }
        case TarnFieldKind::Latin1Tail: {
            auto &text = *static_cast<QString *>(value);
            const qint64 limit = qMin<qint64>(field.width - 1, length - offset);
            // Also taken when there is no tail at all, so data may be null here. Clearing keeps a
            // reused record from holding its earlier text.
            if (limit <= 0) {
                text.clear();
                break;
            }
            const char *begin = data + offset;
            const void *nul = std::memchr(begin, 0, size_t(limit));
            const qint64 n = nul ? static_cast<const char *>(nul) - begin : limit;
            text = QString::fromLatin1(begin, n);
            // Steps over the terminator as well: "AB" and its NUL advance by 3. Without a NUL
            // within the limit, the byte after the last character read is skipped in its place,
            // and qMin keeps the offset inside the tail when no such byte exists.
            offset = qMin(length, offset + n + 1);
            break;
        }
        default:
            break;
        }
    }
}

} // namespace

QByteArray TarnRecordCodec::write(const TarnRecordLayout &layout, const void *record)
{
    TarnRecord out(layout.size);
    // The fields are only read; the layout's addresses take a mutable record.
    void *source = const_cast<void *>(record);
    // Must be ready before the loop, because a TailLength field takes its value from the finished
    // tail and not from the record's member.
    const QByteArray tail = writeTail(layout, source);
    for (int i = 0; i < layout.fieldCount; ++i) {
        const TarnFieldDesc &field = layout.fields[i];
        const void *value = field.address(source);
        switch (field.kind) {
        case TarnFieldKind::Int:
            // Writes straight into the record's bytes, without the range check of the TarnRecord
            // setters, so the layout must keep offset plus width times count within layout.size.
            writeInts(value, field.width, field.count, out.data() + field.offset);
            break;
        case TarnFieldKind::Latin1:
            out.setLatin1(field.offset, field.width, *static_cast<const QString *>(value));
            break;
        case TarnFieldKind::Text8:
            out.setLocal8Bit(field.offset, field.width, *static_cast<const QString *>(value));
            break;
        case TarnFieldKind::Utf16:
            QCoreUtils::toUtf16Field(*static_cast<const QString *>(value),
                                     out.data() + field.offset);
            break;
        case TarnFieldKind::Words:
            // The count comes from the list itself; the member that receives it on reading is not
            // consulted.
            out.setI32(field.offset, qint32(static_cast<const QList<qint32> *>(value)->size()));
            break;
        case TarnFieldKind::TailLength:
            out.setI32(field.offset, qint32(tail.size()));
            break;
        case TarnFieldKind::Latin1Tail:
            break;
        }
    }
    return out.bytes() + tail;
}

bool TarnRecordCodec::read(const TarnRecordLayout &layout, const char *data, int length,
                           void *record)
{
    // Checked before anything is stored, so a refused body leaves the record as it was.
    if (!passes(layout, data, length))
        return false;
    // The fixed part is read in place; only a body shorter than it is copied
    // (zero-filled), so a frame's headers cost no allocation.
    QVarLengthArray<char, 1024> padded;
    const char *fixed = data;
    // A body of at least layout.size bytes is read directly; with a size of 60, a 20-byte body is
    // copied and followed by 40 zero bytes. Either way the loop below can read each field at its
    // offset without looking at length.
    if (!data || length < layout.size) {
        padded.resize(layout.size);
        std::memset(padded.data(), 0, size_t(layout.size));
        if (data && length > 0)
            std::memcpy(padded.data(), data, size_t(length));
        fixed = padded.constData();
    }
    for (int i = 0; i < layout.fieldCount; ++i) {
        const TarnFieldDesc &field = layout.fields[i];
        void *value = field.address(record);
        const char *at = fixed + field.offset;
        switch (field.kind) {
        case TarnFieldKind::Int:
            readInts(at, field.width, field.count, value);
            break;
        case TarnFieldKind::Latin1:
            *static_cast<QString *>(value)
                = QString::fromLatin1(at, qsizetype(qstrnlen(at, size_t(field.width - 1))));
            break;
        case TarnFieldKind::Text8:
            *static_cast<QString *>(value) = TarnRecord::decodeText8(
                QByteArray(at, qsizetype(qstrnlen(at, size_t(field.width - 1)))));
            break;
        case TarnFieldKind::Utf16: {
            // fromUtf16Field terminates the field in place: it gets a copy.
            char name[QCoreUtils::NameFieldSize];
            // Copies NameFieldSize bytes whatever field.width says, so the layout must leave that
            // many from the field's offset to the end of the fixed part.
            std::memcpy(name, at, sizeof name);
            *static_cast<QString *>(value) = QCoreUtils::fromUtf16Field(name);
            break;
        }
        case TarnFieldKind::Words:
            *static_cast<qint32 *>(field.countAddress(record)) = qFromLittleEndian<qint32>(at);
            break;
        case TarnFieldKind::TailLength:
            *static_cast<qint32 *>(value) = qFromLittleEndian<qint32>(at);
            break;
        case TarnFieldKind::Latin1Tail:
            break;
        }
    }
    // The tail: what the body holds after the fixed part.
    const bool hasTail = data && length > layout.size;
    // Called even without a tail, with null and 0, so that lists and tail texts are emptied and
    // nothing remains from an earlier read into the same record.
    readTail(layout, hasTail ? data + layout.size : nullptr, hasTail ? length - layout.size : 0,
             record);
    return true;
}
