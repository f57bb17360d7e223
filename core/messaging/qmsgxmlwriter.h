#pragma once

#include "core/messaging/qmsgrecorddesc.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

class QXmlStreamWriter;

// Writing context of the XML form of message records, made by the caller around
// its own stream writer (not owned). A record is one element named after the
// record (its name without the leading Q) whose children are its fields in wire
// order, each named after the field; a nested record is an element holding its
// fields, a list or fixed array an element holding one "item" per entry.
//
// Qualified mode prefixes every element of a record with its group ("group:name")
// and declares the namespaces "base", "common" and the group on the record's root
// element, as attributes in that order. The codec writes no XML declaration and no
// document element: the record goes wherever the stream writer stands.
//
// hasError reports a text XML cannot carry (control characters other than tab,
// line feed and carriage return, lone surrogates, U+FFFE, U+FFFF: the stream
// writer would drop them silently) or the stream writer's own error; the flag
// stays set. One context serves one thread, like the stream it wraps.
class QMsgXmlWriter
{
public:
    // Common start of every namespace URI; "/wsdl/<name>" follows it.
    static constexpr const char *NamespaceBase = "urn:kiv";

    explicit QMsgXmlWriter(QXmlStreamWriter &stream, bool qualified = false);

    QXmlStreamWriter &stream() const { return m_stream; }
    bool isQualified() const { return m_qualified; }

    // One whole record by its layout; false when hasError() after it.
    bool writeRecord(const QMsgRecordDesc &desc, const void *record);
    template<class R> bool writeRecord(const R &record)
    {
        return writeRecord(R::recordDesc(), &record);
    }

    bool hasError() const;

    // Element operations. writeStartRecord opens a record's root element and
    // selects the group whose prefix the following elements carry in qualified
    // mode; the other operations name their element with that prefix.
    void writeStartRecord(const char *name, const char *group);
    void writeStartElement(const char *name);
    void writeEndElement();

    // One element with the value as its text: decimal numbers, "true"/"false",
    // the text itself (an empty one as an empty element), bytes as lower-case
    // hexadecimal without separators.
    void writeInt(const char *name, qint32 value);
    void writeInt64(const char *name, qint64 value);
    void writeBool(const char *name, bool value);
    void writeString(const char *name, const QString &value);
    void writeBytes(const char *name, const QByteArray &value);

private:
    void writeValue(const char *name, const QMsgValueType &type, const void *value);
    void writeFields(const QMsgRecordDesc &desc, const void *record);
    void writeTextElement(const char *name, const QString &text);
    QString elementName(const char *name) const;

    QXmlStreamWriter &m_stream;
    const bool m_qualified;
    QString m_prefix; // "group:" in qualified mode once a record is started
    bool m_unfaithful = false;
};
