// A child process for the video display factory's exit test. A display
// renders with OpenGL on the factory's video thread when exit() ends the
// process from inside the event loop, the way Qt's X11 connection ends a
// program whose display goes away: no stack object is destroyed, only the
// static ones, Qt's among them. The video thread must have stopped before
// those go. It should end with exit code 3 and no sanitizer report; a thread
// still running when the static objects have gone ends it with code 4 (it
// would crash there only now and then).
//
// The source is named .cc so that the test executable's glob leaves it out.

#include "client/base/videodisplayinterface.h"
#include "client/video/qvideodisplayfactory.h"
#include "client/video/qvideoglwidget.h"
#include "client/video/qvideorendererglfactory.h"
#include "core/app/qcoretaskscheduler.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QCoreTaskScheduler *videoThread = nullptr;

void checkVideoThreadStopped()
{
    if (videoThread && videoThread->isRunning()) {
        std::fputs("the video thread still runs after the static objects were destroyed\n",
                   stderr);
        std::_Exit(4);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Registered before any of Qt's static objects exist, so it runs after
    // all of them are destroyed.
    std::atexit(checkVideoThreadStopped);
    QApplication application(argc, argv);
    QVideoDisplayFactory factory(nullptr);
    factory.registerRendererFactory(new QVideoRendererGlFactory);
    videoThread = factory.videoThread();
    QVideoGlWidget widget;
    widget.resize(160, 90);
    std::unique_ptr<VideoDisplayInterfaceEx> display(
        factory.createDisplay(nullptr, nullptr, &widget, QContextData()));
    if (!display || !display->renderer() || !display->start()) {
        std::fputs("videoexitchild: no OpenGL display\n", stderr);
        return 2;
    }
    // Once a few ticks have made the context current on the video thread.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&factory] {
        if (factory.statistics().ticks.load() > 3)
            std::exit(3);
    });
    poll.start(10);
    return QApplication::exec();
}
