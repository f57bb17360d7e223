#include "plugins/tarn/tarnrecordcodec.h"

#include "core/app/qcoreutils.h"
#include "plugins/tarn/tarnrecord.h"

#include <cstring>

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

} // namespace

QByteArray TarnRecordCodec::write(const TarnRecordLayout &layout, const void *record)
{
    TarnRecord out(layout.size);
    // The fields are only read; the layout's addresses take a mutable record.
    void *source = const_cast<void *>(record);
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
        }
    }
    return out.bytes();
}

void TarnRecordCodec::read(const TarnRecordLayout &layout, const char *data, int length,
                           void *record)
{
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
        }
    }
}
