/*
 * Sizes, writes and reads any record by recursing over its layout table. Three parallel walks
 * share one shape: a record function loops over the fields, a value function switches on the kind,
 * and nested records and sequences lead back into the value function. The walks must agree on
 * every kind, because the size is what a caller allocates for the write, and the read finds its
 * place only by consuming the same bytes in the same order. The XML operations hand the layout to
 * the XML reader and writer instead.
 */
#include "core/messaging/qmsgrecordcodec.h"

#include "core/messaging/qmsgbinaryreader.h"
#include "core/messaging/qmsgbinarywriter.h"
#include "core/messaging/qmsgxmlreader.h"
#include "core/messaging/qmsgxmlwriter.h"

#include <cstring>
#include <limits>

namespace {

// Lets the const walks use the one accessor type, which takes a mutable record; the result is
// const again, so sizing and writing can't change the field.
const void *fieldOf(const QMsgFieldDesc &field, const void *record)
{
    // The accessor only computes the member's address.
    return field.address(const_cast<void *>(record));
}

qint64 valueSize(const QMsgValueType &type, const void *value);

qint64 recordSize(const QMsgRecordDesc &desc, const void *record)
{
    qint64 size = 0;
    for (int i = 0; i < desc.fieldCount; ++i)
        size += valueSize(desc.fields[i].type, fieldOf(desc.fields[i], record));
    return size;
}

// Asks for the size of each item, since items such as texts differ in length. The count prefix of
// a list is not included; the caller adds it.
qint64 sequenceSize(const QMsgSequenceOps &ops, const void *sequence)
{
    qint64 size = 0;
    const qsizetype count = ops.size(sequence);
    for (qsizetype i = 0; i < count; ++i)
        size += valueSize(ops.item, ops.at(sequence, i));
    return size;
}

// Must return exactly what writeValue emits for the same kind. A record with a qint32 and the text
// "ab" gives 4 + (4 + 2 * 2) = 12.
qint64 valueSize(const QMsgValueType &type, const void *value)
{
    switch (type.kind) {
    case QMsgFieldKind::Int32:
        return 4;
    case QMsgFieldKind::Int64:
        return 8;
    case QMsgFieldKind::Bool:
        return 1;
    case QMsgFieldKind::Bytes:
        return 4 + static_cast<const QByteArray *>(value)->size();
    case QMsgFieldKind::String:
        return 4 + 2 * qint64(static_cast<const QString *>(value)->size());
    case QMsgFieldKind::Record:
        return recordSize(type.record(), value);
    case QMsgFieldKind::List:
        // A list of two bools takes 4 + 2 = 6 bytes; a std::array of two bools takes 2, as its
        // count is part of the type.
        return 4 + sequenceSize(*type.sequence, value);
    case QMsgFieldKind::Array:
        return sequenceSize(*type.sequence, value);
    }
    // Reached only when the kind is none of the enumerators. The switch has no default label, so a
    // compiler can warn when a new kind is not handled here.
    return 0;
}

bool writeValue(QMsgBinaryWriter &writer, const QMsgValueType &type, const void *value);

bool writeRecord(QMsgBinaryWriter &writer, const QMsgRecordDesc &desc, const void *record)
{
    for (int i = 0; i < desc.fieldCount; ++i) {
        if (!writeValue(writer, desc.fields[i].type, fieldOf(desc.fields[i], record)))
            return false;
    }
    return true;
}

bool writeItems(QMsgBinaryWriter &writer, const QMsgSequenceOps &ops, const void *sequence)
{
    const qsizetype count = ops.size(sequence);
    for (qsizetype i = 0; i < count; ++i) {
        if (!writeValue(writer, ops.item, ops.at(sequence, i)))
            return false;
    }
    return true;
}

bool writeValue(QMsgBinaryWriter &writer, const QMsgValueType &type, const void *value)
{
    switch (type.kind) {
    case QMsgFieldKind::Int32: {
        // Copied as raw bytes because the member may be a signed or unsigned integer or an enum;
        // reading it through a quint32 pointer would break the aliasing rules for an enum.
        quint32 v;
        std::memcpy(&v, value, sizeof v);
        return writer.writeUInt32(v);
    }
    case QMsgFieldKind::Int64: {
        qint64 v;
        std::memcpy(&v, value, sizeof v);
        return writer.writeInt64(v);
    }
    case QMsgFieldKind::Bool:
        return writer.writeBool(*static_cast<const bool *>(value));
    case QMsgFieldKind::Bytes:
        return writer.writeBytes(*static_cast<const QByteArray *>(value));
    case QMsgFieldKind::String:
        return writer.writeString(*static_cast<const QString *>(value));
    case QMsgFieldKind::Record:
        return writeRecord(writer, type.record(), value);
    case QMsgFieldKind::List: {
        const qsizetype count = type.sequence->size(value);
        // Checked before the count is stored, since the cast below would silently cut a larger
        // one.
        if (count > std::numeric_limits<qint32>::max())
            return false;
        // The && keeps the wire order: the count goes out first, and no item is written when it
        // did not fit.
        return writer.writeUInt32(quint32(count)) && writeItems(writer, *type.sequence, value);
    }
    case QMsgFieldKind::Array:
        return writeItems(writer, *type.sequence, value);
    }
    return false;
}

bool readValue(QMsgBinaryReader &reader, const QMsgValueType &type, void *value);

bool readRecord(QMsgBinaryReader &reader, const QMsgRecordDesc &desc, void *record)
{
    for (int i = 0; i < desc.fieldCount; ++i) {
        // Decodes straight into the record's own member, with no temporary copy, so a failure at
        // the third field leaves the first two already replaced.
        if (!readValue(reader, desc.fields[i].type, desc.fields[i].address(record)))
            return false;
    }
    return true;
}

bool readList(QMsgBinaryReader &reader, const QMsgSequenceOps &ops, void *list)
{
    quint32 raw = 0;
    if (!reader.readUInt32(raw))
        return false;
    // Cleared only once the count has been read: if those four bytes are missing, the old items
    // stay. Without it, new items would be added behind the old ones.
    ops.clear(list);
    // Nothing is reserved from the count: a count larger than the data fails
    // when the bytes run out. Each item is read into a fresh default value and
    // stays only when it was read completely.
    const qint32 count = qint32(raw);
    for (qint32 i = 0; i < count; ++i) {
        // The pointer from append refers to an item inside the list and is used up before the next
        // append, which may move the storage. With a count of 3 and data for 2 items, the third is
        // removed and two remain.
        if (!readValue(reader, ops.item, ops.append(list))) {
            ops.removeLast(list);
            return false;
        }
    }
    return true;
}

bool readValue(QMsgBinaryReader &reader, const QMsgValueType &type, void *value)
{
    switch (type.kind) {
    case QMsgFieldKind::Int32: {
        quint32 v = 0;
        if (!reader.readUInt32(v))
            return false;
        std::memcpy(value, &v, sizeof v);
        return true;
    }
    case QMsgFieldKind::Int64: {
        qint64 v = 0;
        if (!reader.readInt64(v))
            return false;
        std::memcpy(value, &v, sizeof v);
        return true;
    }
    case QMsgFieldKind::Bool:
        return reader.readBool(*static_cast<bool *>(value));
    case QMsgFieldKind::Bytes:
        return reader.readBytes(*static_cast<QByteArray *>(value));
    case QMsgFieldKind::String:
        return reader.readString(*static_cast<QString *>(value));
    case QMsgFieldKind::Record:
        return readRecord(reader, type.record(), value);
    case QMsgFieldKind::List:
        return readList(reader, *type.sequence, value);
    case QMsgFieldKind::Array: {
        // The count comes from the array type, not from the data. Elements are overwritten in
        // place, so after a failure the later ones keep their previous values.
        const QMsgSequenceOps &ops = *type.sequence;
        const qsizetype count = ops.size(value);
        for (qsizetype i = 0; i < count; ++i) {
            if (!readValue(reader, ops.item, ops.mutableAt(value, i)))
                return false;
        }
        return true;
    }
    }
    return false;
}

} // namespace

int QMsgRecordCodec::binarySize(const QMsgRecordDesc &desc, const void *record)
{
    // Summed in 64 bits so that the total can pass the 32-bit limit and be detected, rather than
    // wrap to a small, plausible size.
    const qint64 size = recordSize(desc, record);
    return size > std::numeric_limits<qint32>::max() ? -1 : int(size);
}

bool QMsgRecordCodec::writeBinary(const QMsgRecordDesc &desc, const void *record,
                                  QMsgBinaryWriter &writer)
{
    // Does not compare the buffer with binarySize beforehand; a buffer that is too small shows up
    // as a failed write part of the way through.
    return writeRecord(writer, desc, record);
}

bool QMsgRecordCodec::readBinary(const QMsgRecordDesc &desc, void *record, QMsgBinaryReader &reader)
{
    return readRecord(reader, desc, record);
}

// Returns nothing, unlike the binary write, so a caller gets no result to test here.
void QMsgRecordCodec::writeXml(const QMsgRecordDesc &desc, const void *record,
                               QMsgXmlWriter &writer)
{
    writer.writeRecord(desc, record);
}

bool QMsgRecordCodec::readXml(const QMsgRecordDesc &desc, void *record, QMsgXmlReader &reader)
{
    return reader.readRecord(desc, record);
}
