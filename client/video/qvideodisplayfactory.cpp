#include "client/video/qvideodisplayfactory.h"

#include "client/base/cmdlineinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/settingsinterface.h"
#include "client/base/videolayerinterface.h"
#include "client/base/videorendererinterface.h"
#include "client/video/qvideodisplay.h"
#include "core/app/qcorefunction.h"
#include "core/app/qcoretaskscheduler.h"
#include "core/media/qvideoacceleration.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QOpenGLContext>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>
#include <unistd.h>

// Xlib's connection-loss hook, declared as <X11/Xlib.h> declares it: that
// header's macros (None, Bool, KeyPress, …) would reach the other sources of
// this file's unity batch.
extern "C" {
struct _XDisplay;
using XlibIOErrorHandler = int (*)(_XDisplay *);
XlibIOErrorHandler XSetIOErrorHandler(XlibIOErrorHandler handler);
void XUnlockDisplay(_XDisplay *display);
}

namespace {

const QString SettingsGroup = QStringLiteral("videoSettings");
const QString AspectKey = QStringLiteral("keepAspectRatio");
const QString HardwareKey = QStringLiteral("hardwareDecoding");

// Releases the OpenGL context current on the calling thread. A thread that
// ends with a context current has Qt release it while the thread's storage
// is torn down, which records the context anew there and leaks that record.
struct CurrentContextRelease
{
    bool release()
    {
        if (QOpenGLContext *context = QOpenGLContext::currentContext())
            context->doneCurrent();
        return true;
    }
};

// How long the GUI thread's exit waits for the video threads to park.
constexpr auto VideoThreadParkWait = std::chrono::seconds(5);
// How long a thread parked by the display's loss waits for the GUI thread to
// begin ending the program before it ends the program itself.
constexpr auto GuiThreadExitWait = std::chrono::seconds(10);

// The video threads that stopped for good without ending ("parked"), and
// what the X display's loss handler needs. Never destroyed: parked threads
// outlive the static objects. `lock` guards the rest; it is taken before a
// video thread's queue lock (the exit path posts under it) and Qt's event
// queue lock (the handler posts under it), never with Xlib's.
struct ParkedVideoThreads
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<const QThread *> parked;
    bool exiting = false; // the GUI thread is ending the program
    std::thread::id guiThread;
    XlibIOErrorHandler next = nullptr; // Qt's handler, installed before ours
};

ParkedVideoThreads &parkedVideoThreads()
{
    static auto *state = new ParkedVideoThreads;
    return *state;
}

bool isParked(ParkedVideoThreads &state, const QThread *thread)
{
    return std::find(state.parked.begin(), state.parked.end(), thread) != state.parked.end();
}

// Stops the calling thread for good: it does nothing more and never returns,
// whatever locks it holds stay held. Signals go to the other threads. After
// the display's loss (`awaitExit`), a GUI thread that has not begun to end
// the program in time is taken to be stuck (on something this thread holds),
// and the program ends here, without running any destructor.
[[noreturn]] void parkForGood(bool awaitExit)
{
    ParkedVideoThreads &state = parkedVideoThreads();
    std::unique_lock locker(state.lock);
    state.parked.push_back(QThread::currentThread());
    state.changed.notify_all();
    if (awaitExit
        && !state.changed.wait_for(locker, GuiThreadExitWait, [&] { return state.exiting; })) {
        std::fputs("The program did not end after its X11 connection broke: it ends now\n", stderr);
        std::fflush(stderr);
        ::_exit(1);
    }
    locker.unlock();
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;)
        ::pause();
}

// Xlib reports a broken X connection to one process-wide handler, on the
// thread whose request met it; the default, and Qt's (which prints a line
// first), call exit() there. On the GUI thread that stays so. Any other
// thread (the video thread's OpenGL rendering uses the same connection) must
// neither end the program there, which would destroy the static objects on
// it while the GUI thread runs on, nor return into Xlib: it asks the GUI
// thread to end the program, as Qt's X11 connection does when it sees the
// loss itself, and parks.
int onXConnectionLost(_XDisplay *display)
{
    ParkedVideoThreads &state = parkedVideoThreads();
    XlibIOErrorHandler next = nullptr;
    {
        std::lock_guard locker(state.lock);
        if (std::this_thread::get_id() == state.guiThread)
            next = state.next;
    }
    if (next)
        return next(display);
    if (std::this_thread::get_id() == state.guiThread)
        return 0; // Xlib's exit handler ends the program
    // Xlib keeps the display locked for the thread that is to exit; the other
    // threads' requests, which fail at once now, must not wait for this one.
    XUnlockDisplay(display);
    std::fputs("The X11 connection broke under the video thread: it stops, and the program ends\n",
               stderr);
    {
        std::lock_guard locker(state.lock);
        // Posted under the lock: a GUI thread that is ending the program
        // already has no event loop left to run it.
        if (!state.exiting && QCoreApplication::instance())
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { std::exit(1); }, Qt::QueuedConnection);
    }
    parkForGood(true);
}

// Installs the handler above, once Qt's X11 connection is up (it installs
// its own then), with Qt's behind it for the GUI thread.
void watchXConnection()
{
    ParkedVideoThreads &state = parkedVideoThreads();
    const XlibIOErrorHandler previous = XSetIOErrorHandler(onXConnectionLost);
    std::lock_guard locker(state.lock);
    state.guiThread = std::this_thread::get_id();
    if (previous != onXConnectionLost)
        state.next = previous;
}

// Parks the video thread, its context released first.
struct VideoThreadPark
{
    bool park()
    {
        CurrentContextRelease().release();
        parkForGood(false);
    }
};
VideoThreadPark videoThreadPark;

// The video threads of the factories alive on this thread (the GUI thread).
// exit() destroys the calling thread's thread_local objects before any
// static one. So when exit() ends the process (Qt's X11 connection calls it
// from inside the event loop when the display goes away), the video threads
// park here, each between two tasks and its OpenGL context released, before
// Qt destroys the globals they use (each thread's current OpenGL context
// among them); a thread parked already by the display's loss is left as it
// is. The wait has a bound: a video thread that has not parked within it may
// still use those globals, and the program ends at once, without destroying
// them. After a normal quit no factory is left.
struct RunningVideoThreads
{
    std::vector<QCoreTaskScheduler *> threads;

    ~RunningVideoThreads()
    {
        ParkedVideoThreads &state = parkedVideoThreads();
        std::unique_lock locker(state.lock);
        state.exiting = true;
        state.changed.notify_all();
        for (QCoreTaskScheduler *thread : threads) {
            if (thread->isRunning() && !isParked(state, thread))
                QCoreFunction(thread).execute(&videoThreadPark, &VideoThreadPark::park);
        }
        const bool parked = state.changed.wait_for(locker, VideoThreadParkWait, [&] {
            return std::all_of(threads.begin(), threads.end(), [&](QCoreTaskScheduler *thread) {
                return !thread->isRunning() || isParked(state, thread);
            });
        });
        if (!parked) {
            std::fputs("The video thread did not stop at exit: the program ends at once\n", stderr);
            std::fflush(stderr);
            std::_Exit(1);
        }
    }
};

std::vector<QCoreTaskScheduler *> &runningVideoThreads()
{
    thread_local RunningVideoThreads running;
    return running.threads;
}

} // namespace

QVideoDisplayFactory::QVideoDisplayFactory(KivInterface *app, QObject *parent)
    : QObject(parent), m_app(app), m_videoThread(std::make_unique<QCoreTaskScheduler>())
{
    m_videoThread->setObjectName(QStringLiteral("video"));
    m_videoThread->start();
    watchXConnection();
    runningVideoThreads().push_back(m_videoThread.get());
    m_statisticsTimer.setInterval(1000);
    connect(&m_statisticsTimer, &QTimer::timeout, this, [this] {
        std::fprintf(stderr, "%s\n", qPrintable(m_statistics->line()));
        std::fflush(stderr);
    });
}

QVideoDisplayFactory::~QVideoDisplayFactory()
{
    std::erase(runningVideoThreads(), m_videoThread.get());
    m_videoThread->clear();
    m_videoThread->stop();
    m_videoThread.reset();
    m_layerFactories.clear();
    m_rendererFactory.reset();
}

bool QVideoDisplayFactory::videoThreadParked() const
{
    ParkedVideoThreads &state = parkedVideoThreads();
    std::lock_guard locker(state.lock);
    return isParked(state, m_videoThread.get());
}

void QVideoDisplayFactory::setKeepAspectRatio(bool keep)
{
    if (keep == m_keepAspectRatio)
        return;
    m_keepAspectRatio = keep;
    if (m_app && m_app->settings()) {
        std::unique_ptr<LocalSettingsInterface> settings(
            m_app->settings()->localSettings(SettingsGroup));
        if (settings)
            settings->setValue(AspectKey, keep);
    }
    emit aspectRatioChanged(keep);
}

bool QVideoDisplayFactory::hardwareDecoding() const
{
    return QVideoAcceleration::isEnabled();
}

void QVideoDisplayFactory::setHardwareDecoding(bool enabled)
{
    QVideoAcceleration::setEnabled(enabled);
    if (m_app && m_app->settings()) {
        std::unique_ptr<LocalSettingsInterface> settings(
            m_app->settings()->localSettings(SettingsGroup));
        if (settings)
            settings->setValue(HardwareKey, enabled);
    }
}

void QVideoDisplayFactory::registerRendererFactory(VideoRendererFactoryInterface *factory)
{
    m_rendererFactory.reset(factory);
}

void QVideoDisplayFactory::registerLayerFactory(int order, VideoLayerFactoryInterface *factory)
{
    if (!factory)
        return;
    // Before the factories already under the same number.
    m_layerFactories.emplace_hint(m_layerFactories.lower_bound(order), order,
                                  std::unique_ptr<VideoLayerFactoryInterface>(factory));
}

VideoDisplayInterfaceEx *QVideoDisplayFactory::createDisplay(KivInterface *app,
                                                             GridLayoutSettingsInterface *settings,
                                                             QWidget *widget,
                                                             const QContextData &context)
{
    if (!m_rendererFactory)
        return nullptr;
    VideoRendererInterface *made = m_rendererFactory->create(widget);
    auto *renderer = dynamic_cast<VideoRendererGlInterface *>(made);
    if (made && !renderer)
        delete made; // a renderer this display cannot drive
    auto *display = new QVideoDisplay(app, m_videoThread.get(), renderer, settings, widget,
                                      context, m_keepAspectRatio);
    display->setStatistics(m_statistics);
    for (auto &[order, factory] : m_layerFactories) {
        Q_UNUSED(order);
        if (VideoLayerInterface *layer = factory->createLayer(app, widget, display))
            display->appendLayer(layer);
    }
    return display;
}

void QVideoDisplayFactory::loadSettings(KivInterface *client)
{
    if (!client)
        return;
    int priority = DefaultVideoThreadPriority;
    if (client->cmdLine()) {
        bool ok = false;
        const int value = client->cmdLine()
                              ->value(QStringLiteral("videoThreadPriority"),
                                      DefaultVideoThreadPriority)
                              .toInt(&ok);
        // Only the priorities 0..6 exist ("inherit" cannot be set on a
        // running thread).
        if (ok && value >= QThread::IdlePriority && value <= QThread::TimeCriticalPriority)
            priority = value;
    }
    m_videoThread->setPriority(QThread::Priority(priority));
    if (client->cmdLine()
        && client->cmdLine()->value(QStringLiteral("videoStatistics"), false).toBool())
        m_statisticsTimer.start();
    else
        m_statisticsTimer.stop();
    m_keepAspectRatio = false;
    if (client->settings()) {
        std::unique_ptr<LocalSettingsInterface> settings(
            client->settings()->localSettings(SettingsGroup));
        if (settings) {
            m_keepAspectRatio = settings->value(AspectKey, false).toBool();
            QVideoAcceleration::setEnabled(settings->value(HardwareKey, true).toBool());
        }
    }
}

void QVideoDisplayFactory::shutdown()
{
    m_rendererFactory.reset();
    m_layerFactories.clear();
}
