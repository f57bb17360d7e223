/*
 * Shows a caption with a mode name and hint across the middle of the display when the input
 * context is set, then fades it out. The slot stores the context and posts a task, the task paints
 * the caption texture and restarts the alpha ramp, and paint draws the texture over a dark band
 * with the ramp's value. The slot and the task share the context under the display's mutex. The
 * task and the texture exist between start and stop, so a context set outside that span shows no
 * caption. Setting the PTZ context also picks a current camera from the tiles.
 */
#include "client/video/qvideolayercontextinfo.h"

#include "client/base/cmdlineinterface.h"
#include "client/base/currentiteminterface.h"
#include "client/base/kivinterface.h"
#include "client/base/videodisplayinterface.h"
#include "client/base/videorendererinterface.h"
#include "client/video/qvideopainter.h"
#include "core/app/qcoretask.h"
#include "core/app/qifptr.h"
#include "core/objects/ifvideochannel.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QRecursiveMutex>
#include <QtGui/QFont>

#include <algorithm>

namespace {

// The band behind the caption is black at up to this alpha.
constexpr int BandAlpha = 196;
// The caption starts this bright and fades at 0.1 per tick: fully visible
// for 20 ticks, then out over 10.
constexpr qreal CaptionStartAlpha = 3.0;
constexpr qreal CaptionFadeSpeed = 0.1;

} // namespace

QVideoLayerContextInfo::QVideoLayerContextInfo(KivInterface *app, QWidget *widget,
                                               VideoDisplayInterfaceEx *display)
    : m_app(app),
      m_widget(widget),
      m_renderer(display ? display->renderer() : nullptr),
      m_display(display)
{
    CmdLineInterface *options = app ? app->cmdLine() : nullptr;
    // A missing options object counts as enabled, like a missing setting.
    m_enabled = options ? options->value(QStringLiteral("showInputContexInfo"), true).toBool()
                        : true;
    m_captionAlpha.setSpeed(CaptionFadeSpeed);
    if (!m_enabled)
        return;
    // Emitted on every setting, changed or not: each switch shows the caption.
    if (auto *input = app ? dynamic_cast<QObject *>(app->input()) : nullptr)
        connect(input, SIGNAL(setContextInvoked(InputContext)), this,
                SLOT(inputContextChanged(InputContext)));
}

QVideoLayerContextInfo::~QVideoLayerContextInfo()
{
    // The display stops its layers first; only a layer never started gets
    // here with nothing to free.
    delete m_captionTask;
    // stop nulls both pointers, so after it these deletes do nothing.
    delete m_captionTexture;
}

QString QVideoLayerContextInfo::captionTitle(int context)
{
    switch (context) {
    case 0:
        return tr("Default mode");
    case 1:
        return tr("PTZ mode");
    case 2:
        return tr("VIEW mode");
    case 3:
        return tr("ZOOM mode");
    case 4:
        return tr("TEXT mode");
    default:
        return {};
    }
}

// Contexts 0 and 4 have a title but no hint, so the lower line of their caption stays blank.
QString QVideoLayerContextInfo::captionHint(int context)
{
    switch (context) {
    case 1:
        return tr("use mouse to control PTZ cameras");
    case 2:
        return tr("use mouse to place cameras on layout");
    case 3:
        return tr("use mouse to control digital zoom on cameras");
    default:
        return {};
    }
}

bool QVideoLayerContextInfo::layerEvent(QEvent *)
{
    return false;
}

QList<QAction *> QVideoLayerContextInfo::actions(const QPoint &, int)
{
    return {};
}

void QVideoLayerContextInfo::start(IfTaskScheduler *videoScheduler)
{
    // The ramp is clocked by the display's frame counter, so the fade is measured in frames, not
    // in milliseconds.
    m_captionAlpha.setClock(m_display->frameCounter());
    m_captionAlpha.setSpeed(CaptionFadeSpeed);
    if (!m_enabled)
        return;
    if (videoScheduler) {
        // The task carries the work from the slot's thread to the video scheduler, where the
        // texture may be painted.
        m_captionTask = new QCoreTask(videoScheduler);
        m_captionTask->setMethod(this, &QVideoLayerContextInfo::renderCaption);
    }
    if (m_renderer)
        m_captionTexture = m_renderer->createTextureRGB(CaptionWidth, CaptionHeight);
}

void QVideoLayerContextInfo::frame(int, IfFrame *) {}

void QVideoLayerContextInfo::paint()
{
    if (!m_enabled || !m_captionTexture || !m_renderer)
        return;
    // The ramp starts above 1, and the clamp turns that surplus into the hold time. At tick 15 the
    // ramp is at 1.5 and draws as 1; at tick 25 it is at 0.5, which gives the band alpha 98.
    const qreal alpha = std::min(m_captionAlpha.value(), qreal(1.0));
    if (alpha <= 0)
        return;
    const QSize widget = m_display->size();
    const QSize caption = m_captionTexture->size();
    // A display no taller than the caption gets none, which also keeps y positive below.
    if (caption.height() >= widget.height())
        return;
    const int y = (widget.height() - caption.height()) / 2;
    m_renderer->fillRect(QRect(0, y, widget.width(), caption.height()),
                         QColor(0, 0, 0, int(alpha * BandAlpha)));
    m_captionTexture->draw(QRect((widget.width() - caption.width()) / 2, y, caption.width(),
                                 caption.height()),
                           alpha);
}

void QVideoLayerContextInfo::geometryChanged() {}

void QVideoLayerContextInfo::tilesChanged() {}

// Nulling matters as much as deleting: paint and renderCaption test the texture, the slot tests
// the task, and the destructor deletes both again.
void QVideoLayerContextInfo::stop()
{
    delete m_captionTask;
    m_captionTask = nullptr;
    delete m_captionTexture;
    m_captionTexture = nullptr;
}

void QVideoLayerContextInfo::inputContextChanged(InputContext context)
{
    QMutexLocker locker(m_display->mutex());
    m_context = int(context);
    // The task reads the context when it runs, so if several settings arrive before that, the
    // latest one is painted.
    if (m_captionTask)
        m_captionTask->execute();
    if (context == InputContext::Ptz)
        choosePtzCamera();
}

// Runs under the mutex the slot already holds, since it walks the display's tiles.
void QVideoLayerContextInfo::choosePtzCamera()
{
    CurrentItemInterface *current = m_app ? m_app->current() : nullptr;
    if (!current)
        return;
    const QString currentId = current->videoChannel();
    QString chosen;
    const int count = m_display->tileCount();
    for (int i = 0; i < count; ++i) {
        if (m_display->tileRect(i).isNull())
            continue;
        QIfPtr<IfVideoChannel> channel;
        // A tile without a channel, or whose channel reports a zero stateValid, is no candidate.
        if (!m_display->channel(i, channel.put()) || !channel || channel->stateValid() == 0)
            continue;
        const QString view = m_display->tileView(i);
        // The first candidate is taken provisionally, and a later one replaces it only if it is
        // the current camera. With candidates A, B and C, current C ends as C, while a current
        // camera not among them ends as A.
        if (chosen.isEmpty() || view == currentId)
            chosen = view;
    }
    // With no candidate the current camera stays as it was.
    if (!chosen.isEmpty())
        current->setVideoChannel(chosen);
}

void QVideoLayerContextInfo::renderCaption()
{
    QMutexLocker locker(m_display->mutex());
    if (m_captionTexture) {
        const QString title = captionTitle(m_context);
        const QString hint = captionHint(m_context);
        const QSize size = m_captionTexture->size();
        // In the 400 by 200 texture this leaves a 130 pixel high area from y 50: the title hangs
        // from its top and the hint stands on its bottom.
        const QRect r = QRect(QPoint(0, 0), size).adjusted(0, 50, 0, -20);
        QVideoPainter painter(m_captionTexture);
        painter.setPen(QColor(255, 255, 255, 255));
        painter.setFont(QFont(QStringLiteral("Arial"), 32));
        painter.drawText(r, Qt::AlignHCenter | Qt::AlignTop, title);
        painter.setFont(QFont(QStringLiteral("Arial"), 12));
        painter.drawText(r, Qt::AlignHCenter | Qt::AlignBottom, hint);
    }
    // The value is set before animating so that a new setting during a fade starts again from full
    // brightness and gets the whole hold time.
    m_captionAlpha.setValue(CaptionStartAlpha);
    m_captionAlpha.animateTo(0);
}

bool QVideoLayerContextInfo::damage(QRegion *region)
{
    const qreal alpha = m_captionAlpha.value();
    const bool animating = m_captionAlpha.isAnimating();
    // Comparing with the last alpha catches the final step: the ramp has stopped at 0, but the
    // faint caption drawn before still has to be erased.
    if (animating || alpha != m_drawnAlpha)
        *region += QRect(QPoint(0, 0), m_display->size());
    m_drawnAlpha = alpha;
    // Tells whether the fade is still running, not whether the region grew.
    return animating;
}
