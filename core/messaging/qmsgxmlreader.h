#pragma once

#include "core/messaging/qmsgrecorddesc.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

class QXmlStreamReader;

// Reading context of the XML form of message records (see QMsgXmlWriter), made
// by the caller around its own stream reader (not owned), positioned before the
// record's root element.
//
// Element names are compared with the name the stream reader reports, which is
// the local name when it processes namespaces (its default): prefixed and plain
// documents read alike. Every operation fails once the stream reader has an
// error. Children must come exactly in field order; nothing is skipped but text,
// white space, comments and processing instructions between elements.
//
// A failed read leaves the record partly filled (fields read before the failure
// keep their new values); the caller discards it. One context serves one thread.
class QMsgXmlReader
{
public:
    explicit QMsgXmlReader(QXmlStreamReader &stream);

    QXmlStreamReader &stream() const { return m_stream; }

    // One whole record by its layout.
    bool readRecord(const QMsgRecordDesc &desc, void *record);
    template<class R> bool readRecord(R &record) { return readRecord(R::recordDesc(), &record); }

    // Advances to the next start element; true when there is one before the end
    // of the current element and it has the given name.
    bool readStartElement(const char *name);
    // Advances to the next element boundary; true when it is the end of an element
    // of the given name (a start element on the way fails).
    bool readEndElement(const char *name);
    // True when the current token ends an element of the given name; no advance.
    bool isEndElement(const char *name) const;

    // Field readers: the next element must have the given name and hold only text.
    // Numbers that do not parse read as 0; a boolean is true exactly for "true";
    // bytes are the first word of the text as hexadecimal (non-hex characters
    // skipped).
    bool readInt(const char *name, qint32 &value);
    bool readInt64(const char *name, qint64 &value);
    bool readBool(const char *name, bool &value);
    bool readString(const char *name, QString &value);
    bool readBytes(const char *name, QByteArray &value);

private:
    bool readText(const char *name, QString &text);
    bool readValue(const char *name, const QMsgValueType &type, void *value);
    bool readFields(const QMsgRecordDesc &desc, void *record);
    bool readList(const char *name, const QMsgSequenceOps &ops, void *list);
    bool readArray(const char *name, const QMsgSequenceOps &ops, void *array);

    QXmlStreamReader &m_stream;
};
