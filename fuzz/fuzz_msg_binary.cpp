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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < size_t(KivFuzzMsgTypes::HeaderSize))
        return 0;
    KivFuzzMsgTypes &types = KivFuzzMsgTypes::instance();
    const KivFuzzMsgTypes::Item item = types.item(data[0], data[1]);
    const char *body = reinterpret_cast<const char *>(data) + KivFuzzMsgTypes::HeaderSize;
    QMsgBinaryReader reader(body, qsizetype(size) - KivFuzzMsgTypes::HeaderSize);
    if (!item.side.read(reader))
        return 0;
    const std::optional<QByteArray> first = item.side.encode();
    if (!first)
        std::abort(); // a record read from a frame must be writable
    const KivFuzzMsgTypes::Item again = types.item(data[0], data[1]);
    QMsgBinaryReader reread(*first);
    if (!again.side.read(reread) || !reread.atEnd())
        std::abort(); // its own encoding must read completely
    const std::optional<QByteArray> second = again.side.encode();
    if (!second || *second != *first)
        std::abort(); // ... and give the same encoding
    return 0;
}

// One seed per distinct encoding of a fresh record.
QList<KivFuzzSeed> kivFuzzSeeds()
{
    return kivFuzzRecordSeeds([](const cataloguetest::RecordSide &side) { return *side.encode(); });
}
