#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

// A fixed-size little-endian record of the recorder protocol: the body of a
// recorder frame. Every record has the size the protocol gives it; a received
// body is copied into it up to that size (a longer body is cut, a shorter one
// leaves a zero tail), so fields are always read within the record.
// Out-of-range reads give 0 and out-of-range writes are ignored.
// A plain value; not shared between threads.
class TarnRecord
{
public:
    // `size` zero bytes.
    explicit TarnRecord(int size);
    // At most `size` bytes of the body; missing bytes read as zero. A null body
    // or a negative length copies nothing.
    static TarnRecord fromBody(const char *data, int length, int size);
    static TarnRecord fromBody(const QByteArray &body, int size);

    int size() const { return int(m_bytes.size()); }
    const char *data() const { return m_bytes.constData(); }
    char *data() { return m_bytes.data(); }
    const QByteArray &bytes() const { return m_bytes; }

    quint8 u8(int offset) const;
    quint16 u16(int offset) const;
    qint16 i16(int offset) const;
    quint32 u32(int offset) const;
    qint32 i32(int offset) const;
    qint64 i64(int offset) const;
    double f64(int offset) const;

    void setU8(int offset, quint8 value);
    void setU16(int offset, quint16 value);
    void setU32(int offset, quint32 value);
    void setI32(int offset, qint32 value);
    void setI64(int offset, qint64 value);
    void setF64(int offset, double value);
    // Copies at most `width` bytes of `bytes` to `offset` (within the record).
    void setBytes(int offset, const QByteArray &bytes, int width);

    // The bytes of a `width`-byte text field up to its first NUL; the field's
    // last byte is taken as NUL, so at most width - 1 bytes.
    QByteArray text8(int offset, int width) const;
    // An 8-bit text field received from the recorder (see decodeText8).
    QString recorderText(int offset, int width) const;
    // Writes a `width`-byte field: at most width - 1 Latin-1 characters (others
    // become "?"), NUL-terminated, rest zero.
    void setLatin1(int offset, int width, const QString &text);
    // Writes a `width`-byte field with the text in the local 8-bit code page
    // (the recorder's form of names), at most width - 1 bytes, rest zero.
    void setLocal8Bit(int offset, int width, const QString &text);

    // Decodes 8-bit text from the recorder: the bytes up to the first NUL,
    // with the Unicode decoding a leading byte-order mark selects, otherwise
    // as UTF-8 when they are valid UTF-8, else with the code page of the
    // system locale, or Windows-1252 when the locale is UTF-8.
    static QString decodeText8(const QByteArray &bytes);

private:
    bool fits(int offset, int width) const;

    QByteArray m_bytes;
};
