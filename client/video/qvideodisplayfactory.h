#pragma once

#include "client/base/videodisplayfactoryinterface.h"
#include "client/video/qvideostatistics.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <map>
#include <memory>

class QCoreTaskScheduler;

// The client's one video display manager: owns the video thread on which
// every display starts, renders and stops, the renderer factory and the
// layer factories (ascending order number), builds displays, and holds the
// user's keep-aspect-ratio choice (local settings "videoSettings",
// "keepAspectRatio") and hardware-decoding choice ("hardwareDecoding", on by
// default, applied to the decoders through QVideoAcceleration). Every display
// it makes adds to one set of picture and tick counters; with the option
// "videoStatistics" set they are printed on stderr once a second.
//
// Threading: GUI thread only (the thread that builds a factory is taken to
// be the GUI thread). Lifetime: built by the client among its managers; `shutdown`
// deletes the factories before the managers go; the destructor drops pending
// video-thread tasks and joins the thread. Displays must be deleted before
// the factory.
//
// Ending the program: the program ends from the GUI thread, with the video
// thread parked (stopped for good between two tasks, not ended). Should
// exit() end the process while the factory lives (Qt's X11 connection calls
// it on the GUI thread when the display goes away), the video thread releases
// its OpenGL context and parks before the static objects are destroyed; when
// it has not parked within 5 s the program ends at once, without destroying
// them. Should the video thread's own X requests meet the broken connection
// first, it asks the GUI thread to end the program (exit(1)) and parks where
// it is, never returning into Xlib (whose default ends the program on the
// thread that met the loss); should the GUI thread not begin to end the
// program within 10 s (blocked on what the parked thread holds), the parked
// thread ends it at once (status 1). The factory installs the Xlib
// connection-loss handler for this when it is built, after Qt's own, which
// still ends the program when the GUI thread meets the loss.
class QVideoDisplayFactory : public QObject, public VideoDisplayFactoryInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoDisplayFactoryInterface)

public:
    static constexpr int DefaultVideoThreadPriority = 3; // QThread::NormalPriority

    // `app` gives the settings manager and option table; it may be null in
    // tests (nothing is stored then).
    explicit QVideoDisplayFactory(KivInterface *app, QObject *parent = nullptr);
    ~QVideoDisplayFactory() override;

    void setKeepAspectRatio(bool keep) override;
    bool keepAspectRatio() override { return m_keepAspectRatio; }
    // Whether H.264 may decode in hardware; stored and applied at once (to
    // decoders opened afterwards).
    void setHardwareDecoding(bool enabled);
    bool hardwareDecoding() const;
    void registerRendererFactory(VideoRendererFactoryInterface *factory) override;
    void registerLayerFactory(int order, VideoLayerFactoryInterface *factory) override;
    VideoDisplayInterfaceEx *createDisplay(KivInterface *app, GridLayoutSettingsInterface *settings,
                                           QWidget *widget, const QContextData &context) override;

    // Applies the option "videoThreadPriority" (0 idle .. 6 time-critical,
    // default 3) to the video thread, starts the once-a-second statistics
    // line when "videoStatistics" is set and reads the stored aspect choice
    // (default false) and hardware-decoding choice (default true).
    void loadSettings(KivInterface *client);
    // Deletes the renderer and layer factories; no display is made afterwards.
    void shutdown();

    QCoreTaskScheduler *videoThread() const { return m_videoThread.get(); }
    // Whether the video thread has parked (see the class comment); it does
    // nothing more then.
    bool videoThreadParked() const;
    int layerFactoryCount() const { return int(m_layerFactories.size()); }
    // The counters of all displays made here.
    const QVideoStatistics &statistics() const { return *m_statistics; }
    bool printsStatistics() const { return m_statisticsTimer.isActive(); }

signals:
    void aspectRatioChanged(bool keepAspectRatio);

private:
    KivInterface *m_app;
    bool m_keepAspectRatio = true;
    std::unique_ptr<QCoreTaskScheduler> m_videoThread;
    std::unique_ptr<VideoRendererFactoryInterface> m_rendererFactory;
    std::multimap<int, std::unique_ptr<VideoLayerFactoryInterface>> m_layerFactories;
    std::shared_ptr<QVideoStatistics> m_statistics = std::make_shared<QVideoStatistics>();
    QTimer m_statisticsTimer;
};
