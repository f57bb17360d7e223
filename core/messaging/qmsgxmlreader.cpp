#include "core/messaging/qmsgxmlreader.h"

#include <QtCore/QXmlStreamReader>

#include <cstring>

QMsgXmlReader::QMsgXmlReader(QXmlStreamReader &stream) : m_stream(stream) { }

bool QMsgXmlReader::readRecord(const QMsgRecordDesc &desc, void *record)
{
    return readStartElement(desc.name) && readFields(desc, record) && readEndElement(desc.name);
}

bool QMsgXmlReader::readStartElement(const char *name)
{
    return m_stream.readNextStartElement() && !m_stream.hasError()
        && m_stream.name() == QLatin1String(name);
}

bool QMsgXmlReader::readEndElement(const char *name)
{
    // Only text, white space, comments and the like may stand before the end:
    // an element there is one the record does not have.
    while (!m_stream.atEnd()) {
        m_stream.readNext();
        if (m_stream.hasError() || m_stream.isStartElement())
            return false;
        if (m_stream.isEndElement())
            return m_stream.name() == QLatin1String(name);
        if (m_stream.isEndDocument())
            return false;
    }
    return false;
}

bool QMsgXmlReader::isEndElement(const char *name) const
{
    return !m_stream.hasError() && m_stream.isEndElement()
        && m_stream.name() == QLatin1String(name);
}

bool QMsgXmlReader::readInt(const char *name, qint32 &value)
{
    QString text;
    if (!readText(name, text))
        return false;
    value = text.toInt(nullptr, 10);
    return true;
}

bool QMsgXmlReader::readInt64(const char *name, qint64 &value)
{
    QString text;
    if (!readText(name, text))
        return false;
    value = text.toLongLong(nullptr, 10);
    return true;
}

bool QMsgXmlReader::readBool(const char *name, bool &value)
{
    QString text;
    if (!readText(name, text))
        return false;
    value = text == QLatin1String("true");
    return true;
}

bool QMsgXmlReader::readString(const char *name, QString &value)
{
    return readText(name, value);
}

bool QMsgXmlReader::readBytes(const char *name, QByteArray &value)
{
    QString text;
    if (!readText(name, text))
        return false;
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    while (end < trimmed.size() && !trimmed.at(end).isSpace())
        ++end;
    // fromHex skips what is not a hexadecimal digit; toLatin1 turns anything
    // outside Latin-1 into '?', which it skips as well.
    value = QByteArray::fromHex(trimmed.left(end).toLatin1());
    return true;
}

bool QMsgXmlReader::readText(const char *name, QString &text)
{
    if (!readStartElement(name))
        return false;
    // Fails (with a stream error) on a child element; leaves the stream on the end.
    QString read = m_stream.readElementText();
    if (!isEndElement(name))
        return false;
    text = std::move(read);
    return true;
}

bool QMsgXmlReader::readFields(const QMsgRecordDesc &desc, void *record)
{
    for (int i = 0; i < desc.fieldCount; ++i) {
        if (!readValue(desc.fields[i].name, desc.fields[i].type, desc.fields[i].address(record)))
            return false;
    }
    return true;
}

bool QMsgXmlReader::readValue(const char *name, const QMsgValueType &type, void *value)
{
    switch (type.kind) {
    case QMsgFieldKind::Int32: {
        qint32 v = 0;
        if (!readInt(name, v))
            return false;
        std::memcpy(value, &v, sizeof v);
        return true;
    }
    case QMsgFieldKind::Int64: {
        qint64 v = 0;
        if (!readInt64(name, v))
            return false;
        std::memcpy(value, &v, sizeof v);
        return true;
    }
    case QMsgFieldKind::Bool:
        return readBool(name, *static_cast<bool *>(value));
    case QMsgFieldKind::Bytes:
        return readBytes(name, *static_cast<QByteArray *>(value));
    case QMsgFieldKind::String:
        return readString(name, *static_cast<QString *>(value));
    case QMsgFieldKind::Record:
        return readStartElement(name) && readFields(type.record(), value) && readEndElement(name);
    case QMsgFieldKind::List:
        return readList(name, *type.sequence, value);
    case QMsgFieldKind::Array:
        return readArray(name, *type.sequence, value);
    }
    return false;
}

bool QMsgXmlReader::readList(const char *name, const QMsgSequenceOps &ops, void *list)
{
    if (!readStartElement(name))
        return false;
    ops.clear(list);
    // Items are read into fresh default values and kept only when complete. The
    // first token that does not begin a complete item must end the list: an
    // item that fails half-way leaves the stream inside it.
    for (;;) {
        void *item = ops.append(list);
        if (!readValue("item", ops.item, item)) {
            ops.removeLast(list);
            break;
        }
    }
    return isEndElement(name);
}

bool QMsgXmlReader::readArray(const char *name, const QMsgSequenceOps &ops, void *array)
{
    if (!readStartElement(name))
        return false;
    const qsizetype count = ops.size(array);
    for (qsizetype i = 0; i < count; ++i) {
        if (!readValue("item", ops.item, ops.mutableAt(array, i)))
            return false;
    }
    return readEndElement(name);
}
