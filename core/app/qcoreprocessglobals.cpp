#include "core/app/qcoreprocessglobals.h"

#include "core/app/qmazoviatextcodec.h"

QCoreProcessGlobals &QCoreProcessGlobals::instance()
{
    static QCoreProcessGlobals globals;
    return globals;
}

QCoreProcessGlobals::~QCoreProcessGlobals()
{
    // Only reached with a holder left, when exit() ends the process from
    // inside the event loop (the X connection broke, say). The codec is not
    // ours to delete then: Qt's own exit handlers delete every registered
    // codec, before or after this one runs.
    QMutexLocker locker(&m_lock);
    m_codec = nullptr;
}

void QCoreProcessGlobals::acquire()
{
    QCoreProcessGlobals &g = instance();
    QMutexLocker locker(&g.m_lock);
    if (g.m_users++ == 0)
        g.m_codec = new QMazoviaTextCodec;
}

void QCoreProcessGlobals::release()
{
    QCoreProcessGlobals &g = instance();
    QMutexLocker locker(&g.m_lock);
    if (g.m_users <= 0)
        return;
    if (--g.m_users == 0) {
        delete g.m_codec;
        g.m_codec = nullptr;
    }
}

int QCoreProcessGlobals::users()
{
    QCoreProcessGlobals &g = instance();
    QMutexLocker locker(&g.m_lock);
    return g.m_users;
}

QTextCodec *QCoreProcessGlobals::codec()
{
    QCoreProcessGlobals &g = instance();
    QMutexLocker locker(&g.m_lock);
    return g.m_codec;
}
