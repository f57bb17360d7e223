// Fuzz target: the XML record reader over every core, recorder and POS
// message and command type (see KivFuzzMsgTypes for the input's two header
// bytes; the rest is the document, UTF-8). A record that reads must write a
// document that reads back and writes the same text again.

#include "fuzz/fuzzmsgtypes.h"
#include "fuzz/fuzzseeds.h"

#include "core/messaging/qmsgbinarywriter.h"
#include "core/messaging/qmsgxmlreader.h"
#include "core/messaging/qmsgxmlwriter.h"

#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// One side of an item: a message, or a command's request or response.
class Side
{
public:
    Side(IfMsgBase *item, quint8 part) : m_response((part & 1) != 0)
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

    bool read(const QByteArray &document) const
    {
        QXmlStreamReader stream(document);
        QMsgXmlReader reader(stream);
        if (m_msg)
            return m_msg->readXml(reader);
        return m_response ? m_cmd->readResponseXml(reader) : m_cmd->readRequestXml(reader);
    }
    // The binary form (empty when it cannot be written).
    QByteArray binary() const
    {
        const int size = m_msg ? m_msg->binarySize()
                               : (m_response ? m_cmd->responseBinarySize() : m_cmd->requestBinarySize());
        QByteArray bytes(qMax(size, 0), '\0');
        QMsgBinaryWriter writer(bytes);
        const bool ok = m_msg ? m_msg->writeBinary(writer)
                              : (m_response ? m_cmd->writeResponseBinary(writer)
                                            : m_cmd->writeRequestBinary(writer));
        return ok ? bytes : QByteArray();
    }
    QByteArray write() const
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < size_t(KivFuzzMsgTypes::HeaderSize))
        return 0;
    KivFuzzMsgTypes &types = KivFuzzMsgTypes::instance();
    const QIfPtr<IfMsgBase> item = types.create(data[0]);
    if (!item)
        std::abort(); // every registered name creates its type
    const Side side(item, data[1]);
    if (!side.isValid())
        std::abort();
    const QByteArray document =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data) + KivFuzzMsgTypes::HeaderSize,
                                qsizetype(size) - KivFuzzMsgTypes::HeaderSize);
    if (!side.read(document))
        return 0;
    const QByteArray first = side.write();
    const QIfPtr<IfMsgBase> again = types.create(data[0]);
    const Side other(again, data[1]);
    if (!other.read(first))
        std::abort(); // a record's own document must read
    if (other.write() != first)
        std::abort(); // ... and give the same document
    return 0;
}

// One seed per distinct binary form of a fresh record (a message, or a
// command's request and response), as the binary reader's seeds.
QList<KivFuzzSeed> kivFuzzSeeds()
{
    KivFuzzMsgTypes &types = KivFuzzMsgTypes::instance();
    QList<KivFuzzSeed> seeds;
    QList<QByteArray> seen;
    for (int i = 0; i < types.count(); ++i) {
        for (quint8 part = 0; part < 2; ++part) {
            const QIfPtr<IfMsgBase> item = types.create(quint8(i));
            const Side side(item, part);
            const QByteArray document = side.write();
            QString name = QString::fromLatin1(types.name(i));
            if (item->isCommand())
                name += part ? QStringLiteral("-response") : QStringLiteral("-request");
            const QByteArray binary = side.binary();
            if (!seen.contains(binary)) {
                seen.append(binary);
                QByteArray input;
                input.append(char(i));
                input.append(char(part));
                input.append(document);
                seeds.append({name, input});
            }
            if (!item->isCommand())
                break;
        }
    }
    return seeds;
}
