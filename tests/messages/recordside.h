#pragma once

// One record side of a catalogue object, shared by the catalogue tests and
// the record fuzz targets.

#include "core/messaging/ifmsg.h"
#include "core/messaging/qmsgbinaryreader.h"
#include "core/messaging/qmsgbinarywriter.h"
#include "core/messaging/qmsgxmlreader.h"
#include "core/messaging/qmsgxmlwriter.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

#include <optional>

namespace cataloguetest {

// The data record of a message, or the request or the response of a command,
// in the binary and the XML form. Holds no reference: the object must outlive
// it.
struct RecordSide
{
    IfMsg *msg = nullptr;
    IfCmd *cmd = nullptr;
    bool request = true;

    bool isValid() const { return msg || cmd; }
    void *record() const { return msg ? msg->data() : request ? cmd->request() : cmd->response(); }
    int size() const
    {
        return msg    ? msg->binarySize()
            : request ? cmd->requestBinarySize()
                      : cmd->responseBinarySize();
    }
    bool write(QMsgBinaryWriter &w) const
    {
        return msg    ? msg->writeBinary(w)
            : request ? cmd->writeRequestBinary(w)
                      : cmd->writeResponseBinary(w);
    }
    bool read(QMsgBinaryReader &r) const
    {
        return msg    ? msg->readBinary(r)
            : request ? cmd->readRequestBinary(r)
                      : cmd->readResponseBinary(r);
    }
    // The binary form, or nothing when size() and the written bytes differ.
    std::optional<QByteArray> encode() const
    {
        const int n = size();
        if (n < 0)
            return std::nullopt;
        QByteArray bytes(n, '\0');
        QMsgBinaryWriter writer(bytes);
        if (!write(writer) || writer.offset() != n)
            return std::nullopt;
        return bytes;
    }
    // The XML form, as text (QString) or UTF-8 (QByteArray).
    template <class Text = QString>
    Text xml(bool qualified = false) const
    {
        Text out;
        QXmlStreamWriter stream(&out);
        QMsgXmlWriter w(stream, qualified);
        if (msg)
            msg->writeXml(w);
        else if (request)
            cmd->writeRequestXml(w);
        else
            cmd->writeResponseXml(w);
        return out;
    }
    template <class Text>
    bool readXml(const Text &document) const
    {
        QXmlStreamReader stream(document);
        QMsgXmlReader r(stream);
        return msg ? msg->readXml(r) : request ? cmd->readRequestXml(r) : cmd->readResponseXml(r);
    }
};

} // namespace cataloguetest
