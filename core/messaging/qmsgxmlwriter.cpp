/*
 * Turns a record into XML by walking its field descriptors instead of having code per record type.
 * writeRecord opens the root element and hands the fields to writeFields, which calls writeValue
 * for each; that recurses for nested records and sequences and ends in writeTextElement for simple
 * values. The prefix chosen by writeStartRecord is shared state that elementName puts before later
 * names, so the root must be opened first in qualified mode. Failures do not stop the walk; they
 * are collected and asked for through hasError.
 */
#include "core/messaging/qmsgxmlwriter.h"

#include <QtCore/QStringList>
#include <QtCore/QXmlStreamWriter>

#include <cstring>

namespace {

const void *xmlFieldOf(const QMsgFieldDesc &field, const void *record)
{
    // The accessor only computes the member's address.
    return field.address(const_cast<void *>(record));
}

// XML 1.0 carries tab, line feed, carriage return and the code points from
// U+0020 on, except the surrogates and U+FFFE/U+FFFF.
bool isXmlText(const QString &text)
{
    // Works on UTF-16 units, so a high surrogate must be judged with its successor: D83D DE00 is
    // accepted as one character and both units are passed over, while D83D at the end of the text
    // or before a plain letter fails.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                ++i;
                continue;
            }
            return false;
        }
        if (QChar::isLowSurrogate(c))
            return false;
        if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D)
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
    }
    return true;
}

QString namespaceUri(const char *name)
{
    // The name "common" gives "urn:kiv/wsdl/common".
    return QLatin1String(QMsgXmlWriter::NamespaceBase) + QLatin1String("/wsdl/")
        + QLatin1String(name);
}

} // namespace

QMsgXmlWriter::QMsgXmlWriter(QXmlStreamWriter &stream, bool qualified)
    : m_stream(stream), m_qualified(qualified)
{ }

// Because the error state is never reset, one bad text also makes later records on the same writer
// return false, even when they are themselves fine.
bool QMsgXmlWriter::writeRecord(const QMsgRecordDesc &desc, const void *record)
{
    writeStartRecord(desc.name, desc.group);
    writeFields(desc, record);
    writeEndElement();
    return !hasError();
}

bool QMsgXmlWriter::hasError() const
{
    return m_unfaithful || m_stream.hasError();
}

void QMsgXmlWriter::writeStartRecord(const char *name, const char *group)
{
    // The prefix must be set before elementName is called below, or the root would carry the
    // previous record's group or none.
    if (m_qualified)
        m_prefix = QLatin1String(group) + QLatin1Char(':');
    m_stream.writeStartElement(elementName(name));
    if (m_qualified) {
        // Attributes must directly follow the start element, before text or a child closes the
        // tag.
        m_stream.writeAttribute(QStringLiteral("xmlns:base"), namespaceUri("base"));
        m_stream.writeAttribute(QStringLiteral("xmlns:common"), namespaceUri("common"));
        m_stream.writeAttribute(QLatin1String("xmlns:") + QLatin1String(group),
                                namespaceUri(group));
    }
}

void QMsgXmlWriter::writeStartElement(const char *name)
{
    m_stream.writeStartElement(elementName(name));
}

void QMsgXmlWriter::writeEndElement()
{
    m_stream.writeEndElement();
}

void QMsgXmlWriter::writeInt(const char *name, qint32 value)
{
    writeTextElement(name, QString::number(value));
}

void QMsgXmlWriter::writeInt64(const char *name, qint64 value)
{
    writeTextElement(name, QString::number(value));
}

void QMsgXmlWriter::writeBool(const char *name, bool value)
{
    writeTextElement(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void QMsgXmlWriter::writeString(const char *name, const QString &value)
{
    writeTextElement(name, value);
}

void QMsgXmlWriter::writeBytes(const char *name, const QByteArray &value)
{
    // Bytes 0A FF become "0aff"; without spaces inside, the reader's first word is the whole
    // value.
    writeTextElement(name, QString::fromLatin1(value.toHex()));
}

void QMsgXmlWriter::writeFields(const QMsgRecordDesc &desc, const void *record)
{
    // Nested records share the prefix of the record being written.
    for (int i = 0; i < desc.fieldCount; ++i)
        writeValue(desc.fields[i].name, desc.fields[i].type, xmlFieldOf(desc.fields[i], record));
}

void QMsgXmlWriter::writeValue(const char *name, const QMsgValueType &type, const void *value)
{
    switch (type.kind) {
    case QMsgFieldKind::Int32: {
        // Copying the bytes avoids reading the field through a qint32 pointer, so its declared
        // type need not be exactly qint32.
        qint32 v;
        std::memcpy(&v, value, sizeof v);
        writeInt(name, v);
        return;
    }
    case QMsgFieldKind::Int64: {
        qint64 v;
        std::memcpy(&v, value, sizeof v);
        writeInt64(name, v);
        return;
    }
    case QMsgFieldKind::Bool:
        writeBool(name, *static_cast<const bool *>(value));
        return;
    case QMsgFieldKind::Bytes:
        writeBytes(name, *static_cast<const QByteArray *>(value));
        return;
    case QMsgFieldKind::String:
        writeString(name, *static_cast<const QString *>(value));
        return;
    case QMsgFieldKind::Record:
        writeStartElement(name);
        writeFields(type.record(), value);
        writeEndElement();
        return;
    case QMsgFieldKind::List:
    case QMsgFieldKind::Array: {
        const QMsgSequenceOps &ops = *type.sequence;
        // A list "ids" of 5 and 7 becomes ids holding item 5 and item 7. An empty one still writes
        // its element, which the reader requires.
        writeStartElement(name);
        const qsizetype count = ops.size(value);
        for (qsizetype i = 0; i < count; ++i)
            writeValue("item", ops.item, ops.at(value, i));
        writeEndElement();
        return;
    }
    }
}

void QMsgXmlWriter::writeTextElement(const char *name, const QString &text)
{
    // The stream writer drops what XML cannot carry without telling: the
    // record would read back different, so it counts as not written.
    if (!isXmlText(text))
        m_unfaithful = true;
    if (!text.contains(QLatin1Char('\r'))) {
        m_stream.writeTextElement(elementName(name), text);
        return;
    }
    // A reader turns every literal carriage return into a line feed; as a
    // character reference it arrives unchanged.
    m_stream.writeStartElement(elementName(name));
    // Empty parts are kept, so each carriage return lies between two neighbours: "a\rb" gives a,
    // the reference, b, and a lone "\r" gives two empty parts and just the reference.
    const QStringList parts = text.split(QLatin1Char('\r'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            m_stream.writeEntityReference(QStringLiteral("#13"));
        if (!parts.at(i).isEmpty())
            m_stream.writeCharacters(parts.at(i));
    }
    m_stream.writeEndElement();
}

QString QMsgXmlWriter::elementName(const char *name) const
{
    // The prefix is empty in unqualified mode, which leaves the plain name.
    return m_prefix + QLatin1String(name);
}
