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
struct Side
{
    IfMsg *msg = nullptr;
    IfCmd *cmd = nullptr;
    bool response = false;

    bool read(QMsgBinaryReader &reader) const
    {
        if (msg)
            return msg->readBinary(reader);
        return response ? cmd->readResponseBinary(reader) : cmd->readRequestBinary(reader);
    }
    int size() const
    {
        if (msg)
            return msg->binarySize();
        return response ? cmd->responseBinarySize() : cmd->requestBinarySize();
    }
    bool write(QMsgBinaryWriter &writer) const
    {
        if (msg)
            return msg->writeBinary(writer);
        return response ? cmd->writeResponseBinary(writer) : cmd->writeRequestBinary(writer);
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
};

std::optional<Side> sideOf(IfMsgBase *item, quint8 part)
{
    Side side;
    side.response = (part & 1) != 0;
    if (item->isCommand()) {
        void *out = nullptr;
        if (!item->queryInterface(IfCmd::IID, &out) || !out)
            return std::nullopt;
        side.cmd = static_cast<IfCmd *>(out);
    } else {
        void *out = nullptr;
        if (!item->queryInterface(IfMsg::IID, &out) || !out)
            return std::nullopt;
        side.msg = static_cast<IfMsg *>(out);
    }
    return side;
}

// Releases the reference a successful queryInterface added.
void releaseSide(const Side &side)
{
    if (side.msg)
        side.msg->release();
    if (side.cmd)
        side.cmd->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < size_t(KivFuzzMsgTypes::HeaderSize))
        return 0;
    KivFuzzMsgTypes &types = KivFuzzMsgTypes::instance();
    const QIfPtr<IfMsgBase> item = types.create(data[0]);
    if (!item)
        std::abort(); // every registered name creates its type
    const std::optional<Side> side = sideOf(item, data[1]);
    if (!side)
        std::abort();
    const char *body = reinterpret_cast<const char *>(data) + KivFuzzMsgTypes::HeaderSize;
    QMsgBinaryReader reader(body, qsizetype(size) - KivFuzzMsgTypes::HeaderSize);
    if (side->read(reader)) {
        const std::optional<QByteArray> first = side->encode();
        if (!first)
            std::abort(); // a record read from a frame must be writable
        const QIfPtr<IfMsgBase> again = types.create(data[0]);
        const std::optional<Side> other = sideOf(again, data[1]);
        QMsgBinaryReader reread(*first);
        if (!other || !other->read(reread) || !reread.atEnd())
            std::abort(); // its own encoding must read completely
        const std::optional<QByteArray> second = other->encode();
        if (!second || *second != *first)
            std::abort(); // ... and give the same encoding
        releaseSide(*other);
    }
    releaseSide(*side);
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
            const std::optional<Side> side = sideOf(item, part);
            if (!side)
                continue;
            const std::optional<QByteArray> bytes = side->encode();
            releaseSide(*side);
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
