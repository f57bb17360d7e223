#pragma once

#include <QtCore5Compat/QTextCodec>

// Decoder for the 8-bit Mazovia code page (Polish text), registered with Qt's
// codec list as "Mazovia" for as long as the object exists. Only the Polish
// letters sit at their Mazovia positions; every other byte decodes as Latin-1.
// The codec cannot encode: convertFromUnicode always yields an empty array.
//
// Stateless: one instance may decode on any number of threads at once.
// Created and deleted by QCoreProcessGlobals, not by its users.
class QMazoviaTextCodec final : public QTextCodec
{
public:
    QMazoviaTextCodec() = default;
    ~QMazoviaTextCodec() override = default;

    QByteArray name() const override;
    QList<QByteArray> aliases() const override;
    int mibEnum() const override;

    // The character that `byte` stands for.
    static QChar decodeByte(unsigned char byte);

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override;
    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override;
};
