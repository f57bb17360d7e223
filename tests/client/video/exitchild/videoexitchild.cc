// A child process for the video display factory's exit tests. A display
// renders with OpenGL on the factory's video thread (a layer without a damage
// face makes every tick draw and swap) when the process ends:
//
//   (no argument)   exit(3) from inside the event loop, the way Qt's X11
//                   connection ends a program whose display goes away: no
//                   stack object is destroyed, only the static ones, Qt's
//                   among them.
//   video-first     the child's own X server is killed while the GUI thread
//                   is busy, so that a request of the video thread is the
//                   first to fail; the GUI thread goes back to its event loop
//                   once the video thread has met the broken connection.
//   gui-first       the server is killed while the video thread is held in a
//                   task, so that the GUI thread sees the loss first and ends
//                   the program; the hold ends when that exit begins, and the
//                   video thread's next request meets the broken connection
//                   during the exit.
//
// In every case the program must end through a whole exit() on the GUI
// thread, with the video thread stopped before the static objects go, and
// without a warning of an object used from a thread it does not belong to.
// The last step of exit() writes "exit() ran to its end on thread <id>" to
// the standard output; the last-resort ends (_exit(), _Exit()) skip it, and
// the test tells the GUI thread by its id, the process's. A fault ends the
// child with code 4 (the video thread still runs after the static objects
// were destroyed), 6 (such a warning) or 7 (the X connection never broke);
// otherwise it ends with the code that exit() was given: 3, or 1 when the
// display went away.
//
// The source is named .cc so that the test executable's glob leaves it out.

#include "client/base/videodisplayinterface.h"
#include "client/base/videolayerinterface.h"
#include "client/video/qvideodisplayfactory.h"
#include "client/video/qvideoglwidget.h"
#include "client/video/qvideorendererglfactory.h"
#include "core/app/qcorefunction.h"
#include "core/app/qcoretaskscheduler.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: its macros (None, KeyPress, …) clash with Qt's names.
#include <X11/Xlib.h>

namespace {

// Long enough for a slow sanitizer build, far shorter than the test's guard.
constexpr auto GuardWait = std::chrono::seconds(30);

QVideoDisplayFactory *videoFactory = nullptr;
std::atomic<bool> foreignThreadWarning{false};

// Runs after the static objects are destroyed, on the thread that called
// exit(): the last step of a normal end.
void checkTheEnd()
{
    std::printf("exit() ran to its end on thread %d\n", static_cast<int>(::gettid()));
    std::fflush(stdout);
    if (foreignThreadWarning.load()) {
        std::fputs("an object was used from a thread it does not belong to\n", stderr);
        std::_Exit(6);
    }
    QCoreTaskScheduler *thread = videoFactory ? videoFactory->videoThread() : nullptr;
    if (thread && thread->isRunning() && !videoFactory->videoThreadParked()) {
        std::fputs("the video thread still runs after the static objects were destroyed\n",
                   stderr);
        std::_Exit(4);
    }
}

void noteMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    // "Timers cannot be stopped from another thread", "Cannot send events to
    // objects owned by a different thread", …
    if (message.contains(QLatin1String("another thread"))
        || message.contains(QLatin1String("different thread")))
        foreignThreadWarning = true;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

// An X server of the child's own, so that it can be killed.
pid_t serverPid = -1;

bool startOwnServer()
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    serverPid = ::fork();
    if (serverPid == 0) {
        // Goes with the child, whatever ends it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(fds[1], 3);
        // The child's standard output carries only its end.
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen",
                 "0", "640x480x24", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (serverPid < 0) {
        ::close(fds[0]);
        return false;
    }
    // The display number, written once the server accepts connections.
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (number.empty())
        return false;
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

void killOwnServer()
{
    ::kill(serverPid, SIGKILL);
    ::waitpid(serverPid, nullptr, 0);
}

// A layer without a damage face: every tick draws everything and swaps, so
// the video thread keeps talking to the X server.
class FullRedrawLayer : public VideoLayerInterface
{
public:
    FullRedrawLayer(KivInterface *, QWidget *, VideoDisplayInterfaceEx *) {}
    bool event(QEvent *) override { return false; }
    QList<QAction *> actions(const QPoint &, int) override { return {}; }
    void start(IfTaskScheduler *) override {}
    void frame(int, IfFrame *) override {}
    void paint() override {}
    void geometryChanged() override {}
    void tilesChanged() override {}
    void stop() override {}
};

// A flag one thread raises and another waits for.
class Signal
{
public:
    void raise()
    {
        std::lock_guard locker(m_lock);
        m_raised = true;
        m_wake.notify_all();
    }
    bool wait()
    {
        std::unique_lock locker(m_lock);
        return m_wake.wait_for(locker, GuardWait, [this] { return m_raised; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_raised = false;
};

// video-first: the video thread's requests meet the broken connection.
Signal videoSawLoss;
XIOErrorHandler factoryHandler = nullptr;

int noteVideoThreadLoss(Display *display)
{
    if (::gettid() != ::getpid())
        videoSawLoss.raise();
    return factoryHandler(display);
}

// gui-first: the video thread waits in a task until the exit begins, then
// makes a request, as its next tick would (one that waits for an answer:
// requests that only write do not see the loss).
Signal videoHeld;
Signal exitBegan;
Display *guiDisplay = nullptr;

struct VideoHold
{
    bool hold()
    {
        videoHeld.raise();
        exitBegan.wait();
        XSync(guiDisplay, False);
        return true;
    }
};
VideoHold videoHold;

// Made on the GUI thread after the factory's own per-thread state, so that
// exit() destroys it first: the hold ends as the factory's exit path begins.
struct ExitWatch
{
    ~ExitWatch() { exitBegan.raise(); }
};

} // namespace

int main(int argc, char *argv[])
{
    // Registered before any of Qt's static objects exist, so it runs after
    // all of them are destroyed.
    std::atexit(checkTheEnd);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const bool loseDisplay = mode == "video-first" || mode == "gui-first";
    if (loseDisplay && !startOwnServer()) {
        std::fputs("videoexitchild: no X server of its own\n", stderr);
        return 2;
    }
    qInstallMessageHandler(noteMessage);
    QApplication application(argc, argv);
    QVideoDisplayFactory factory(nullptr);
    videoFactory = &factory;
    factory.registerRendererFactory(new QVideoRendererGlFactory);
    factory.registerLayerFactory(0, new QVideoLayerFactoryDefault<FullRedrawLayer>);
    if (mode == "video-first")
        factoryHandler = XSetIOErrorHandler(noteVideoThreadLoss);
    if (mode == "gui-first") {
        thread_local ExitWatch exitWatch;
        (void)exitWatch;
    }
    QVideoGlWidget widget;
    widget.resize(160, 90);
    widget.show();
    std::unique_ptr<VideoDisplayInterfaceEx> display(
        factory.createDisplay(nullptr, nullptr, &widget, QContextData()));
    if (!display || !display->renderer() || !display->start()) {
        std::fputs("videoexitchild: no OpenGL display\n", stderr);
        return 2;
    }
    display->resize(widget.size());
    // Once a few ticks have made the context current on the video thread and
    // drawn on the shown window.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (factory.statistics().ticks.load() <= 3 || !widget.glWindow()->isExposed())
            return;
        poll.stop();
        if (!loseDisplay)
            std::exit(3);
        if (mode == "video-first") {
            killOwnServer();
            // Busy until the video thread has met the broken connection.
            if (!videoSawLoss.wait()) {
                std::fputs("the video thread never met the broken connection\n", stderr);
                std::_Exit(7);
            }
        } else {
            guiDisplay = application.nativeInterface<QNativeInterface::QX11Application>()->display();
            QCoreFunction(factory.videoThread()).execute(&videoHold, &VideoHold::hold);
            if (!videoHeld.wait()) {
                std::fputs("the video thread did not take the hold\n", stderr);
                std::_Exit(7);
            }
            killOwnServer();
        }
    });
    poll.start(10);
    return QApplication::exec();
}
