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

#include <QtGui/QOpenGLContext>

#include <cstdio>
#include <vector>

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

// The video threads of the factories alive on this thread (the GUI thread).
// exit() destroys the calling thread's thread_local objects before any
// static one. So when exit() ends the process from inside the event loop
// (Qt's X11 connection does when the display goes away), the video threads
// stop here, before Qt destroys the globals they use (each thread's current
// OpenGL context among them). After a normal quit no factory is left.
struct RunningVideoThreads
{
    std::vector<QCoreTaskScheduler *> threads;

    ~RunningVideoThreads()
    {
        for (QCoreTaskScheduler *thread : threads) {
            if (!thread->isRunning())
                continue;
            CurrentContextRelease current;
            QCoreFunction(thread).call(&current, &CurrentContextRelease::release);
            thread->stop();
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
