// Fuzz target: the binary record reader over every core, recorder and POS
// message and command type (see KivFuzzMsgTypes for the input's two header
// bytes; the rest is the record). A record that reads must write back to
// exactly binarySize() bytes, and those bytes must read and write back to
// themselves.

#include "fuzz/fuzzmsgtypes.h"
#include "fuzz/fuzzseeds.h"

#include "core/messaging/qmsgbinaryreader.h"
#include "core/messaging/qmsgbinarywriter.h"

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

    bool read(QMsgBinaryReader &reader) const
    {
        if (m_msg)
            return m_msg->readBinary(reader);
        return m_response ? m_cmd->readResponseBinary(reader) : m_cmd->readRequestBinary(reader);
    }
    // The encoding, or nothing when the size and the written bytes differ.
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

private:
    int size() const
    {
        if (m_msg)
            return m_msg->binarySize();
        return m_response ? m_cmd->responseBinarySize() : m_cmd->requestBinarySize();
    }
    bool write(QMsgBinaryWriter &writer) const
    {
        if (m_msg)
            return m_msg->writeBinary(writer);
        return m_response ? m_cmd->writeResponseBinary(writer) : m_cmd->writeRequestBinary(writer);
    }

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
    const char *body = reinterpret_cast<const char *>(data) + KivFuzzMsgTypes::HeaderSize;
    QMsgBinaryReader reader(body, qsizetype(size) - KivFuzzMsgTypes::HeaderSize);
    if (!side.read(reader))
        return 0;
    const std::optional<QByteArray> first = side.encode();
    if (!first)
        std::abort(); // a record read from a frame must be writable
    const QIfPtr<IfMsgBase> again = types.create(data[0]);
    const Side other(again, data[1]);
    QMsgBinaryReader reread(*first);
    if (!other.read(reread) || !reread.atEnd())
        std::abort(); // its own encoding must read completely
    const std::optional<QByteArray> second = other.encode();
    if (!second || *second != *first)
        std::abort(); // ... and give the same encoding
    return 0;
}

// One seed per distinct encoding of a fresh record (a message, or a
// command's request and response).
QList<KivFuzzSeed> kivFuzzSeeds()
{
    KivFuzzMsgTypes &types = KivFuzzMsgTypes::instance();
    QList<KivFuzzSeed> seeds;
    QList<QByteArray> seen;
    for (int i = 0; i < types.count(); ++i) {
        for (quint8 part = 0; part < 2; ++part) {
            const QIfPtr<IfMsgBase> item = types.create(quint8(i));
            const std::optional<QByteArray> bytes = Side(item, part).encode();
            if (!bytes || seen.contains(*bytes))
                continue;
            seen.append(*bytes);
            QByteArray input;
            input.append(char(i));
            input.append(char(part));
            input.append(*bytes);
            QString name = QString::fromLatin1(types.name(i));
            if (item->isCommand())
                name += part ? QStringLiteral("-response") : QStringLiteral("-request");
            seeds.append({name, input});
            if (!item->isCommand())
                break;
        }
    }
    return seeds;
}
