/*
 * Turns each command or message body into an item, kept under m_lock, and builds a command's
 * completion from its own request id. A command starts with that 16-byte id, a message does not;
 * both go on with a GUID, the object name and the record. A body cut short before the record is
 * neither kept nor answered.
 */
#include "tools/tarnsim/tarnsimcommands.h"

#include "core/network/ifcmdsocket.h"

#include <QtCore/QtEndian>

namespace {
constexpr int RequestIdSize = 16;

// Reads "int32 byte length, UTF-16LE name" at `offset`.
bool readName(const QByteArray &body, int &offset, QString &name)
{
    if (body.size() - offset < 4)
        return false;
    const qint32 bytes = qFromLittleEndian<qint32>(body.constData() + offset);
    offset += 4;
    if (bytes < 0 || body.size() - offset < bytes)
        return false;
    name.clear();
    // An odd length such as 5 gives two characters, yet the offset moves past all 5 bytes, so the
    // record starts where the length says.
    for (int i = 0; i + 1 < bytes; i += 2)
        name.append(QChar(qFromLittleEndian<quint16>(body.constData() + offset + i)));
    offset += bytes;
    return true;
}
} // namespace

void TarnSimCommands::setAnswer(qint32 code, const QByteArray &response)
{
    QMutexLocker locker(&m_lock);
    m_code = code;
    m_response = response;
}

void TarnSimCommands::setAnswering(bool answering)
{
    QMutexLocker locker(&m_lock);
    m_answering = answering;
}

QList<TarnSimItem> TarnSimCommands::items() const
{
    QMutexLocker locker(&m_lock);
    return m_items;
}

void TarnSimCommands::clear()
{
    QMutexLocker locker(&m_lock);
    m_items.clear();
}

void TarnSimCommands::onFrame(TarnSimSession &session, int type, const QByteArray &body)
{
    if (type != QCmdSocketFrame::Request && type != QCmdSocketFrame::Message)
        return;
    const bool command = type == QCmdSocketFrame::Request;
    int offset = command ? RequestIdSize : 0;
    if (body.size() < offset + GUID::Size)
        return;
    TarnSimItem item;
    item.role = session.role();
    item.command = command;
    item.iid = GUID::fromBytes(body.constData() + offset);
    offset += GUID::Size;
    if (!readName(body, offset, item.objectName))
        return;
    item.record = body.mid(offset);

    QByteArray completion;
    {
        QMutexLocker locker(&m_lock);
        // Kept before the answering check, so that commands left unanswered show up in items()
        // too.
        m_items.append(item);
        if (!command || !m_answering)
            return;
        completion = body.left(RequestIdSize);
        char code[4];
        qToLittleEndian<qint32>(m_code, code);
        completion.append(code, 4);
        // With a code other than 1 the completion ends after 20 bytes, the id and the code.
        if (m_code == 1)
            completion.append(m_response);
    }
    session.send(QCmdSocketFrame::Completion, completion);
}
