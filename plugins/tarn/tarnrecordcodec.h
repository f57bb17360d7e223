#pragma once

#include "plugins/tarn/tarnrecordlayout.h"

#include <QtCore/QByteArray>

// The one codec of the recorder's records: walks a record's layout
// (TarnRecordLayout) field by field, the fixed part at the fields' offsets,
// the tail fields after it in field order. Every fixed-part field lies within
// the layout's size (tst_tarnrecordcodec checks each layout), so no field is
// bounds-checked. Stateless; a record is coded by one thread at a time.
class TarnRecordCodec
{
public:
    // The body: the fixed part (layout.size bytes, every field at its offset,
    // the rest zero), then the tail fields.
    static QByteArray write(const TarnRecordLayout &layout, const void *record);
    // Reads every field: the fixed part from at most layout.size bytes of the
    // body (missing bytes read as zero), the tail fields from the bytes after
    // it, never more than the body holds. False, with the record untouched,
    // when the body fails the layout's check; without a check a null body or a
    // negative length reads all zero.
    static bool read(const TarnRecordLayout &layout, const char *data, int length, void *record);

    template<class R> static QByteArray write(const R &record)
    {
        return write(R::layout(), &record);
    }
    // For a layout without a check (any body reads).
    template<class R> static R read(const char *data, int length)
    {
        R record;
        read(R::layout(), data, length, &record);
        return record;
    }
};

// The members a record's struct gets from its layout; the struct stays an
// aggregate. TARN_RECORD(Type) is the usual set: layout(), toBody() and
// fromBody(data, length). Records with another form of writer or reader
// combine the parts below.
#define TARN_RECORD(Type)                                                                          \
    TARN_RECORD_LAYOUT_DECL                                                                        \
    TARN_RECORD_WRITER(toBody)                                                                     \
    TARN_RECORD_READER(Type)

// The layout, defined in the source file with TARN_RECORD_LAYOUT.
#define TARN_RECORD_LAYOUT_DECL static const TarnRecordLayout &layout();

// `name`() builds the body.
#define TARN_RECORD_WRITER(name)                                                                   \
    QByteArray name() const                                                                        \
    {                                                                                              \
        return TarnRecordCodec::write(layout(), this);                                             \
    }

// fromBody(data, length) reads any body (cut at the size, missing tail zero).
#define TARN_RECORD_READER(Type)                                                                   \
    static Type fromBody(const char *data, int length)                                             \
    {                                                                                              \
        return TarnRecordCodec::read<Type>(data, length);                                          \
    }

// fromBody(data, length, out) for a layout with a body check: false, and *out
// untouched, for a body that fails it.
#define TARN_RECORD_CHECKED_READER(Type)                                                           \
    static bool fromBody(const char *data, int length, Type *out)                                  \
    {                                                                                              \
        return out && TarnRecordCodec::read(layout(), data, length, out);                          \
    }
