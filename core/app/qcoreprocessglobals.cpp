#include "core/app/qcoreprocessglobals.h"

#include "core/app/qmazoviatextcodec.h"

QCoreProcessGlobals &QCoreProcessGlobals::instance()
{
    static QCoreProcessGlobals globals;
    return globals;
}

QCoreProcessGlobals::~QCoreProcessGlobals()
{
    // Only reached when a holder never released: unregister what is left.
    QMutexLocker locker(&m_lock);
    delete m_codec;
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
