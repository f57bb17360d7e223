#pragma once

#include "plugins/tarn/tarnrecordlayout.h"

#include <QtCore/QByteArray>

// The one codec of the recorder's fixed records: walks a record's layout
// (TarnRecordLayout) field by field, through a TarnRecord of the layout's
// size. A field that does not lie within the record is skipped (written as
// zero, read as its zero value). Stateless; a record is coded by one thread at
// a time.
class TarnRecordCodec
{
public:
    // The body: layout.size bytes, every field at its offset, the rest zero.
    static QByteArray write(const TarnRecordLayout &layout, const void *record);
    // Reads every field from at most layout.size bytes of the body; missing
    // bytes read as zero. A null body or a negative length reads all zero.
    static void read(const TarnRecordLayout &layout, const char *data, int length, void *record);

    template<class R> static QByteArray write(const R &record)
    {
        return write(R::layout(), &record);
    }
    template<class R> static R read(const char *data, int length)
    {
        R record;
        read(R::layout(), data, length, &record);
        return record;
    }
};
