/*
 * Captures Qt's messages, keeps log lines for later comparison and writes small translation files.
 * A Qt message handler is a plain function, so the captured lists and the previous handler are
 * file-level state shared by all captures. Captures must therefore not overlap: a second one would
 * clear the lists and replace the saved handler. The translation writer builds its records in
 * memory first, then a sorted hash table that points into them, and writes both at once.
 */
#include "clientcorehelpers.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <algorithm>

namespace clientcore {

namespace {
QMutex captureMutex;
QStringList capturedDebug;
QStringList capturedWarnings;
QtMessageHandler previousHandler = nullptr;
} // namespace

MessageCapture::MessageCapture()
{
    clear();
    previousHandler = qInstallMessageHandler(&MessageCapture::handler);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(previousHandler);
}

void MessageCapture::handler(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    QMutexLocker locker(&captureMutex);
    // Everything above info level, critical and fatal messages included, lands among the warnings.
    if (type == QtDebugMsg || type == QtInfoMsg)
        capturedDebug.append(text);
    else
        capturedWarnings.append(text);
}

QStringList MessageCapture::debug() const
{
    QMutexLocker locker(&captureMutex);
    return capturedDebug;
}

QStringList MessageCapture::warnings() const
{
    QMutexLocker locker(&captureMutex);
    return capturedWarnings;
}

void MessageCapture::clear()
{
    QMutexLocker locker(&captureMutex);
    capturedDebug.clear();
    capturedWarnings.clear();
}

void RecordingLog::write(const QString &text, const QString &id)
{
    QMutexLocker locker(&m_mutex);
    m_lines.append({text, id});
}

QList<RecordingLog::Line> RecordingLog::lines() const
{
    QMutexLocker locker(&m_mutex);
    return m_lines;
}

QStringList RecordingLog::texts() const
{
    QStringList result;
    // lines() hands out a copy taken under the lock, so the loop itself runs unlocked.
    for (const Line &line : lines())
        result.append(line.text);
    return result;
}

namespace {
quint32 elfHash(const QByteArray &text)
{
    quint32 h = 0;
    for (const char c : text) {
        // For "AB" h goes from 0x41 to 0x410 + 0x42 = 0x452. The cast keeps bytes above 0x7f from
        // being added as negative numbers.
        h = (h << 4) + static_cast<uchar>(c);
        const quint32 g = h & 0xf0000000;
        if (g)
            h ^= g >> 24;
        h &= ~g;
    }
    // Zero is never returned; an empty text hashes to 1.
    return h ? h : 1;
}

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// One tag byte, a four-byte length, then the data: 3 bytes of data take up 8.
void putTagged(QByteArray &out, char tag, const QByteArray &data)
{
    out.append(tag);
    put32(out, quint32(data.size()));
    out.append(data);
}
} // namespace

bool writeTranslationFile(const QString &fileName, const char *context,
                          const QList<QPair<QByteArray, QString>> &messages)
{
    // Message records: translation (UTF-16 BE), source text, context, end.
    QByteArray records;
    QList<QPair<quint32, quint32>> offsets;
    for (const auto &[source, translation] : messages) {
        // The size before anything is appended is the offset at which this record starts.
        offsets.append({elfHash(source), quint32(records.size())});
        QByteArray utf16;
        for (const QChar ch : translation) {
            char unit[2];
            qToBigEndian(ch.unicode(), unit);
            utf16.append(unit, 2);
        }
        putTagged(records, 3, utf16);
        putTagged(records, 6, source);
        putTagged(records, 7, QByteArray(context));
        records.append(char(1));
    }
    // QTranslator searches the table by bisection, so it must be in hash order.
    std::sort(offsets.begin(), offsets.end());
    QByteArray hashes;
    for (const auto &[hash, offset] : offsets) {
        put32(hashes, hash);
        put32(hashes, offset);
    }
    static const uchar magic[16] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                                    0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};
    QByteArray file(reinterpret_cast<const char *>(magic), sizeof magic);
    putTagged(file, 0x42, hashes);
    putTagged(file, 0x69, records);
    QFile out(fileName);
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

} // namespace clientcore
