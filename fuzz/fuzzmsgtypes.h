#pragma once

// The message and command types the record readers of the fuzz targets
// choose from: the core, recorder and POS catalogues registered with one IO
// manager, in name order (so that an input's type byte keeps its meaning
// while the catalogues stay the same).

#include "fuzz/fuzzseeds.h"

#include "core/app/qifptr.h"
#include "core/app/qiomanager.h"
#include "core/messaging/ifmsg.h"
#include "core/messaging/qcoremessages.h"
#include "core/messaging/qmsgbinaryreader.h"
#include "core/messaging/qmsgbinarywriter.h"
#include "core/messaging/qmsgxmlreader.h"
#include "core/messaging/qmsgxmlwriter.h"
#include "messages/qposmessages.h"
#include "messages/qtarnmessages.h"

#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

#include <algorithm>
#include <optional>

class KivFuzzMsgTypes
{
public:
    // An input's first byte picks the type, its second byte's low bit the
    // part of a command (0 request, 1 response).
    static constexpr int HeaderSize = 2;

    static KivFuzzMsgTypes &instance()
    {
        static KivFuzzMsgTypes types;
        return types;
    }

    IfIoManager *io() { return &m_io; }
    int count() const { return int(m_names.size()); }
    const QByteArray &name(int index) const { return m_names.at(index); }

    // A new item of the type that `selector` picks (modulo the count).
    QIfPtr<IfMsgBase> create(quint8 selector)
    {
        IfMsgBase *raw = nullptr;
        if (m_names.isEmpty() || !m_io.createByName(m_names.at(selector % count()).constData(), &raw)
            || !raw)
            return {};
        return QIfPtr<IfMsgBase>::adopt(raw);
    }

private:
    KivFuzzMsgTypes()
    {
        registerCoreMessages(&m_io);
        registerTarnMessages(&m_io);
        registerPosMessages(&m_io);
        m_names = m_io.typeNames();
        std::sort(m_names.begin(), m_names.end());
    }

    QIoManager m_io;
    QList<QByteArray> m_names;
};

// One side of an item: a message, or a command's request (part's low bit 0)
// or response (1), read and written in either form.
class KivFuzzItemSide
{
public:
    KivFuzzItemSide(IfMsgBase *item, quint8 part) : m_response((part & 1) != 0)
    {
        void *out = nullptr;
        if (item->isCommand()) {
            if (item->queryInterface(IfCmd::IID, &out) && out)
                m_cmd = QIfPtr<IfCmd>::adopt(static_cast<IfCmd *>(out));
        } else if (item->queryInterface(IfMsg::IID, &out) && out) {
            m_msg = QIfPtr<IfMsg>::adopt(static_cast<IfMsg *>(out));
        }
    }

    bool isValid() const { return m_msg || m_cmd; }

    bool readBinary(QMsgBinaryReader &reader) const
    {
        if (m_msg)
            return m_msg->readBinary(reader);
        return m_response ? m_cmd->readResponseBinary(reader) : m_cmd->readRequestBinary(reader);
    }
    // The binary encoding, or nothing when the size and the written bytes differ.
    std::optional<QByteArray> encode() const
    {
        const int n = m_msg ? m_msg->binarySize()
                            : (m_response ? m_cmd->responseBinarySize() : m_cmd->requestBinarySize());
        if (n < 0)
            return std::nullopt;
        QByteArray bytes(n, '\0');
        QMsgBinaryWriter writer(bytes);
        const bool ok = m_msg ? m_msg->writeBinary(writer)
                              : (m_response ? m_cmd->writeResponseBinary(writer)
                                            : m_cmd->writeRequestBinary(writer));
        if (!ok || writer.offset() != n)
            return std::nullopt;
        return bytes;
    }

    bool readXml(const QByteArray &document) const
    {
        QXmlStreamReader stream(document);
        QMsgXmlReader reader(stream);
        if (m_msg)
            return m_msg->readXml(reader);
        return m_response ? m_cmd->readResponseXml(reader) : m_cmd->readRequestXml(reader);
    }
    QByteArray writeXml() const
    {
        QByteArray document;
        QXmlStreamWriter stream(&document);
        QMsgXmlWriter writer(stream);
        if (m_msg)
            m_msg->writeXml(writer);
        else if (m_response)
            m_cmd->writeResponseXml(writer);
        else
            m_cmd->writeRequestXml(writer);
        return document;
    }

private:
    QIfPtr<IfMsg> m_msg;
    QIfPtr<IfCmd> m_cmd;
    bool m_response;
};

// One seed per distinct binary encoding of a fresh record (a message, or a
// command's request and response): the input's two type bytes, then what
// `body` makes of the record; a record that has no binary encoding is left
// out.
template <class Body>
QList<KivFuzzSeed> kivFuzzRecordSeeds(Body body)
{
    KivFuzzMsgTypes &types = KivFuzzMsgTypes::instance();
    QList<KivFuzzSeed> seeds;
    QList<QByteArray> seen;
    for (int i = 0; i < types.count(); ++i) {
        for (quint8 part = 0; part < 2; ++part) {
            const QIfPtr<IfMsgBase> item = types.create(quint8(i));
            const KivFuzzItemSide side(item, part);
            const std::optional<QByteArray> binary = side.encode();
            if (binary && !seen.contains(*binary)) {
                seen.append(*binary);
                QString name = QString::fromLatin1(types.name(i));
                if (item->isCommand())
                    name += part ? QStringLiteral("-response") : QStringLiteral("-request");
                QByteArray input;
                input.append(char(i));
                input.append(char(part));
                input.append(body(side));
                seeds.append({name, input});
            }
            if (!item->isCommand())
                break;
        }
    }
    return seeds;
}
