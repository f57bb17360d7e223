#pragma once

#include <QtCore/QMutex>

class QMazoviaTextCodec;
class QTextCodec;

// Process-wide state shared by every core application of this module: the
// "Mazovia" text codec exists exactly while at least one core application
// holds it. Each core application calls acquire() once when it is built and
// release() once when it is destroyed; the calls may come from any thread.
// A codec still held when the process exits is left to Qt, which deletes
// every registered codec at exit.
//
// The FFmpeg libraries in use need no process-wide set-up or shutdown, so
// the holder has nothing else to do at load and unload.
class QCoreProcessGlobals
{
public:
    // Adds a holder; the first one creates and registers the codec.
    static void acquire();
    // Drops a holder; the last one deletes (and so unregisters) the codec.
    // A release without a matching acquire is ignored.
    static void release();

    // Number of current holders.
    static int users();
    // The registered codec, or null while nobody holds it.
    static QTextCodec *codec();

    QCoreProcessGlobals(const QCoreProcessGlobals &) = delete;
    QCoreProcessGlobals &operator=(const QCoreProcessGlobals &) = delete;

private:
    QCoreProcessGlobals() = default;
    ~QCoreProcessGlobals();
    static QCoreProcessGlobals &instance();

    QMutex m_lock;
    int m_users = 0;
    QMazoviaTextCodec *m_codec = nullptr;
};
