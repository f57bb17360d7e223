// Fuzz target: the XML record reader over every core, recorder and POS
// message and command type (see KivFuzzMsgTypes for the input's two header
// bytes; the rest is the document, UTF-8). A record that reads must write a
// document that reads back and writes the same text again.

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
    const QByteArray document =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data) + KivFuzzMsgTypes::HeaderSize,
                                qsizetype(size) - KivFuzzMsgTypes::HeaderSize);
    if (!side.readXml(document))
        return 0;
    const QByteArray first = side.writeXml();
    const QIfPtr<IfMsgBase> again = types.create(data[0]);
    const Side other(again, data[1]);
    if (!other.readXml(first))
        std::abort(); // a record's own document must read
    if (other.writeXml() != first)
        std::abort(); // ... and give the same document
    return 0;
}

// One seed per distinct binary form of a fresh record, as the binary
// reader's seeds, holding its document.
QList<KivFuzzSeed> kivFuzzSeeds()
{
    return kivFuzzRecordSeeds([](const KivFuzzItemSide &side) { return side.writeXml(); });
}
