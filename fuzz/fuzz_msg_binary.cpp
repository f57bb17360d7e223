// Fuzz target: the binary record reader over every core, recorder and POS
// message and command type (see KivFuzzMsgTypes for the input's two header
// bytes; the rest is the record). A record that reads must write back to
// exactly binarySize() bytes, and those bytes must read and write back to
// themselves.

#include "fuzz/fuzzmsgtypes.h"
#include "fuzz/fuzzseeds.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

using Side = KivFuzzItemSide;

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
    if (!side.readBinary(reader))
        return 0;
    const std::optional<QByteArray> first = side.encode();
    if (!first)
        std::abort(); // a record read from a frame must be writable
    const QIfPtr<IfMsgBase> again = types.create(data[0]);
    const Side other(again, data[1]);
    QMsgBinaryReader reread(*first);
    if (!other.readBinary(reread) || !reread.atEnd())
        std::abort(); // its own encoding must read completely
    const std::optional<QByteArray> second = other.encode();
    if (!second || *second != *first)
        std::abort(); // ... and give the same encoding
    return 0;
}

// One seed per distinct encoding of a fresh record.
QList<KivFuzzSeed> kivFuzzSeeds()
{
    return kivFuzzRecordSeeds([](const KivFuzzItemSide &side) { return *side.encode(); });
}
