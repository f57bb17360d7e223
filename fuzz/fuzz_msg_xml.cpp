// Fuzz target: the XML record reader over every core, recorder and POS
// message and command type (see KivFuzzMsgTypes for the input's two header
// bytes; the rest is the document, UTF-8). A record that reads must write a
// document that reads back and writes the same text again.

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
    const QByteArray document =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data) + KivFuzzMsgTypes::HeaderSize,
                                qsizetype(size) - KivFuzzMsgTypes::HeaderSize);
    if (!item.side.readXml(document))
        return 0;
    const QByteArray first = item.side.xml<QByteArray>();
    const KivFuzzMsgTypes::Item again = types.item(data[0], data[1]);
    if (!again.side.readXml(first))
        std::abort(); // a record's own document must read
    if (again.side.xml<QByteArray>() != first)
        std::abort(); // ... and give the same document
    return 0;
}

// One seed per distinct binary form of a fresh record, as the binary
// reader's seeds, holding its document.
QList<KivFuzzSeed> kivFuzzSeeds()
{
    return kivFuzzRecordSeeds(
        [](const cataloguetest::RecordSide &side) { return side.xml<QByteArray>(); });
}
