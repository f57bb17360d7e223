#pragma once

// Helpers of the catalogue tests: filling records through their layouts,
// encoding them in both forms, and building expected wire bytes.

#include "core/messaging/qmsgbinaryreader.h"
#include "core/messaging/qmsgbinarywriter.h"
#include "core/messaging/qmsgrecordcodec.h"
#include "core/messaging/qmsgxmlreader.h"
#include "core/messaging/qmsgxmlwriter.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>
#include <QtCore/QtEndian>

#include <cstring>

namespace cataloguetest {

// Fills every field with a value that differs from its default and from the
// other fields: texts of a few units (one outside Latin-1), byte arrays of two
// bytes, lists of two items, every item of a fixed array.
class Filler
{
public:
    void fillRecord(const QMsgRecordDesc &desc, void *record)
    {
        for (int i = 0; i < desc.fieldCount; ++i)
            fillValue(desc.fields[i].type, desc.fields[i].address(record));
    }

private:
    void fillValue(const QMsgValueType &type, void *value)
    {
        ++m_seed;
        switch (type.kind) {
        case QMsgFieldKind::Int32: {
            const qint32 v = -1000 * m_seed - 7;
            std::memcpy(value, &v, sizeof v);
            break;
        }
        case QMsgFieldKind::Int64: {
            const qint64 v = (qint64(m_seed) << 40) + 3;
            std::memcpy(value, &v, sizeof v);
            break;
        }
        case QMsgFieldKind::Bool:
            // Alternate, so that neighbouring flags cannot stand in for each other.
            *static_cast<bool *>(value) = m_seed % 2 == 0;
            break;
        case QMsgFieldKind::String:
            *static_cast<QString *>(value) = QStringLiteral("ł%1").arg(m_seed);
            break;
        case QMsgFieldKind::Bytes:
            *static_cast<QByteArray *>(value) = QByteArray(1, char(m_seed)) + '\xff';
            break;
        case QMsgFieldKind::Record:
            fillRecord(type.record(), value);
            break;
        case QMsgFieldKind::List:
            for (int i = 0; i < 2; ++i)
                fillValue(type.sequence->item, type.sequence->append(value));
            break;
        case QMsgFieldKind::Array:
            for (qsizetype i = 0; i < type.sequence->size(value); ++i)
                fillValue(type.sequence->item, type.sequence->mutableAt(value, i));
            break;
        }
    }

    int m_seed = 0;
};

// The binary form of a record; empty with a failure when it does not fit its size.
inline QByteArray encode(const QMsgRecordDesc &desc, const void *record)
{
    QByteArray out(QMsgRecordCodec::binarySize(desc, record), '\0');
    QMsgBinaryWriter writer(out);
    if (!QMsgRecordCodec::writeBinary(desc, record, writer) || !writer.atEnd()) {
        ADD_FAILURE() << desc.name << " does not fill its own size";
        return {};
    }
    return out;
}

inline QString toXml(const QMsgRecordDesc &desc, const void *record, bool qualified)
{
    QString out;
    QXmlStreamWriter stream(&out);
    QMsgXmlWriter writer(stream, qualified);
    writer.writeRecord(desc, record);
    return out;
}

inline bool fromXml(const QString &xml, const QMsgRecordDesc &desc, void *record)
{
    QXmlStreamReader stream(xml);
    QMsgXmlReader reader(stream);
    return reader.readRecord(desc, record);
}

// Expected wire bytes, field by field.
class WireBytes
{
public:
    WireBytes &i32(qint32 v) { return put(qToLittleEndian(v)); }
    WireBytes &i64(qint64 v) { return put(qToLittleEndian(v)); }
    WireBytes &flag(bool v)
    {
        m_bytes.append(char(v ? 1 : 0));
        return *this;
    }
    WireBytes &str(const QString &s = {})
    {
        i32(qint32(s.size()));
        for (QChar c : s)
            put(qToLittleEndian(c.unicode()));
        return *this;
    }
    WireBytes &count(qint32 n) { return i32(n); }
    WireBytes &raw(const QByteArray &bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    operator QByteArray() const { return m_bytes; }
    QByteArray bytes() const { return m_bytes; }

private:
    template<class T> WireBytes &put(T v)
    {
        m_bytes.append(reinterpret_cast<const char *>(&v), sizeof v);
        return *this;
    }

    QByteArray m_bytes;
};

} // namespace cataloguetest
