#include "plugins/tarn/tarnrecordcodec.h"

#include "core/app/qcoreutils.h"
#include "plugins/tarn/tarnrecord.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

bool fits(const TarnRecord &record, int offset, int width)
{
    return offset >= 0 && width > 0 && offset <= record.size() - width;
}

// The bits of one integer value as a 64-bit word (zero-extended) and back;
// the member's own size decides how many bytes travel.
quint64 loadValue(const void *value, int width)
{
    switch (width) {
    case 1: {
        quint8 v;
        std::memcpy(&v, value, 1);
        return v;
    }
    case 2: {
        quint16 v;
        std::memcpy(&v, value, 2);
        return v;
    }
    case 4: {
        quint32 v;
        std::memcpy(&v, value, 4);
        return v;
    }
    default: {
        quint64 v;
        std::memcpy(&v, value, 8);
        return v;
    }
    }
}

void storeValue(void *value, int width, quint64 bits)
{
    switch (width) {
    case 1: {
        const quint8 v = quint8(bits);
        std::memcpy(value, &v, 1);
        break;
    }
    case 2: {
        const quint16 v = quint16(bits);
        std::memcpy(value, &v, 2);
        break;
    }
    case 4: {
        const quint32 v = quint32(bits);
        std::memcpy(value, &v, 4);
        break;
    }
    default:
        std::memcpy(value, &bits, 8);
        break;
    }
}

void writeInt(TarnRecord &record, int offset, int width, quint64 bits)
{
    switch (width) {
    case 1:
        record.setU8(offset, quint8(bits));
        break;
    case 2:
        record.setU16(offset, quint16(bits));
        break;
    case 4:
        record.setU32(offset, quint32(bits));
        break;
    default:
        record.setI64(offset, qint64(bits));
        break;
    }
}

quint64 readInt(const TarnRecord &record, int offset, int width)
{
    switch (width) {
    case 1:
        return record.u8(offset);
    case 2:
        return record.u16(offset);
    case 4:
        return record.u32(offset);
    default:
        return quint64(record.i64(offset));
    }
}

bool passes(const TarnRecordLayout &layout, const char *data, int length)
{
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
            for (qint32 word : *static_cast<const QList<qint32> *>(value)) {
                char bytes[4];
                qToLittleEndian(word, bytes);
                tail.append(bytes, 4);
            }
            break;
        case TarnFieldKind::Latin1Tail:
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
    qint64 offset = 0;
    for (int i = 0; i < layout.fieldCount; ++i) {
        const TarnFieldDesc &field = layout.fields[i];
        void *value = field.address(record);
        switch (field.kind) {
        case TarnFieldKind::Words: {
            // The count is the sender's word: never more words than follow.
            const qint32 count = *static_cast<const qint32 *>(field.countAddress(record));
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
            if (limit <= 0) {
                text.clear();
                break;
            }
            const char *begin = data + offset;
            const void *nul = std::memchr(begin, 0, size_t(limit));
            const qint64 n = nul ? static_cast<const char *>(nul) - begin : limit;
            text = QString::fromLatin1(begin, n);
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
    const QByteArray tail = writeTail(layout, source);
    for (int i = 0; i < layout.fieldCount; ++i) {
        const TarnFieldDesc &field = layout.fields[i];
        const void *value = field.address(source);
        switch (field.kind) {
        case TarnFieldKind::Int:
            for (int n = 0; n < field.count; ++n) {
                const char *item = static_cast<const char *>(value) + n * field.width;
                writeInt(out, field.offset + n * field.width, field.width,
                         loadValue(item, field.width));
            }
            break;
        case TarnFieldKind::Latin1:
            if (fits(out, field.offset, field.width))
                out.setLatin1(field.offset, field.width, *static_cast<const QString *>(value));
            break;
        case TarnFieldKind::Text8:
            if (fits(out, field.offset, field.width))
                out.setLocal8Bit(field.offset, field.width, *static_cast<const QString *>(value));
            break;
        case TarnFieldKind::Utf16:
            if (fits(out, field.offset, QCoreUtils::NameFieldSize))
                QCoreUtils::toUtf16Field(*static_cast<const QString *>(value),
                                         out.data() + field.offset);
            break;
        case TarnFieldKind::Words:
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
    if (!passes(layout, data, length))
        return false;
    TarnRecord in = TarnRecord::fromBody(data, length, layout.size);
    for (int i = 0; i < layout.fieldCount; ++i) {
        const TarnFieldDesc &field = layout.fields[i];
        void *value = field.address(record);
        switch (field.kind) {
        case TarnFieldKind::Int:
            for (int n = 0; n < field.count; ++n) {
                char *item = static_cast<char *>(value) + n * field.width;
                storeValue(item, field.width,
                           readInt(in, field.offset + n * field.width, field.width));
            }
            break;
        case TarnFieldKind::Latin1:
            *static_cast<QString *>(value)
                = QString::fromLatin1(in.text8(field.offset, field.width));
            break;
        case TarnFieldKind::Text8:
            *static_cast<QString *>(value) = in.recorderText(field.offset, field.width);
            break;
        case TarnFieldKind::Utf16:
            *static_cast<QString *>(value) = fits(in, field.offset, QCoreUtils::NameFieldSize)
                ? QCoreUtils::fromUtf16Field(in.data() + field.offset)
                : QString();
            break;
        case TarnFieldKind::Words:
            *static_cast<qint32 *>(field.countAddress(record)) = in.i32(field.offset);
            break;
        case TarnFieldKind::TailLength:
            *static_cast<qint32 *>(value) = in.i32(field.offset);
            break;
        case TarnFieldKind::Latin1Tail:
            break;
        }
    }
    // The tail: what the body holds after the fixed part.
    const bool hasTail = data && length > layout.size;
    readTail(layout, hasTail ? data + layout.size : nullptr, hasTail ? length - layout.size : 0,
             record);
    return true;
}
