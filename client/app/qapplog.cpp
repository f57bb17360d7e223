/*
 * Passes the client's log lines on to the core's log, marked with the address "Gui" unless the
 * caller gives another. The short overloads fill in the missing id and address and end in the
 * three-argument ones, which talk to the core. Until attach has found a core log, lines are
 * dropped and tracing reads as off.
 */
#include "client/app/qapplog.h"

#include "core/app/ifapplog.h"

namespace {
const QString Address = QStringLiteral("Gui");

// Null texts go out as null pointers, which the core log takes as empty.
const char *latin1OrNull(const QByteArray &bytes, const QString &text)
{
    // The byte array of a null text is merely empty and its data pointer is not null, so the text
    // itself has to be asked.
    return text.isNull() ? nullptr : bytes.constData();
}
} // namespace

QAppLog::QAppLog(QObject *parent) : QObject(parent) {}

void QAppLog::attach(IfUnknownInterface *coreLog)
{
    m_log = queryUncounted<IfAppLog>(coreLog);
}

void QAppLog::setTrace(bool on)
{
    if (m_log)
        m_log->setTrace(on);
}

bool QAppLog::trace()
{
    return m_log ? m_log->trace() : false;
}

void QAppLog::write(const QString &text)
{
    write(text, QString());
}

void QAppLog::write(const QString &text, const QString &id)
{
    if (m_log)
        m_log->write(text, id, Address);
}

void QAppLog::trace(const QString &text)
{
    trace(text, QString());
}

void QAppLog::trace(const QString &text, const QString &id)
{
    trace(text, id, Address);
}

void QAppLog::write(const QString &message, const QString &id, const QString &address)
{
    if (m_log)
        m_log->write(message, id, address);
}

void QAppLog::trace(const QString &message, const QString &id, const QString &address)
{
    if (!m_log)
        return;
    // Named locals keep the bytes alive during the call, since only bare pointers into them are
    // passed.
    const QByteArray m = message.toLatin1();
    const QByteArray i = id.toLatin1();
    const QByteArray a = address.toLatin1();
    m_log->trace(latin1OrNull(m, message), latin1OrNull(i, id), latin1OrNull(a, address));
}

bool QAppLog::check(bool ok, const QString &text)
{
    // Written like every client line (address "Gui"), not as a core line.
    if (!ok)
        write(text);
    // Handed back unchanged, so a caller can log and test a condition in one expression.
    return ok;
}
