#pragma once

#include "core/messaging/qmsgrecorddesc.h"

class QMsgBinaryReader;
class QMsgBinaryWriter;
class QMsgXmlReader;
class QMsgXmlWriter;

// The one codec of every message record: walks a record's layout
// (QMsgRecordDesc) field by field. Binary form: fields back to back in declared
// order, no header, tag, padding or terminator; nested records inline; lists as a
// 32-bit count and their items; fixed arrays without a count.
//
// Operations stop at the first field that fails and answer false; fields done
// before keep their new values, a list keeps the items read completely before the
// failing one. Nothing throws or logs. Stateless; a record is coded by one thread
// at a time.
class QMsgRecordCodec
{
public:
    // Exact number of bytes writeBinary produces; -1 when that would not fit the
    // 32-bit length of a frame.
    static int binarySize(const QMsgRecordDesc &desc, const void *record);
    static bool writeBinary(const QMsgRecordDesc &desc, const void *record,
                            QMsgBinaryWriter &writer);
    static bool readBinary(const QMsgRecordDesc &desc, void *record, QMsgBinaryReader &reader);

    static void writeXml(const QMsgRecordDesc &desc, const void *record, QMsgXmlWriter &writer);
    static bool readXml(const QMsgRecordDesc &desc, void *record, QMsgXmlReader &reader);

    template<class R> static int binarySize(const R &record)
    {
        return binarySize(R::recordDesc(), &record);
    }
    template<class R> static bool writeBinary(const R &record, QMsgBinaryWriter &writer)
    {
        return writeBinary(R::recordDesc(), &record, writer);
    }
    template<class R> static bool readBinary(R &record, QMsgBinaryReader &reader)
    {
        return readBinary(R::recordDesc(), &record, reader);
    }
};
