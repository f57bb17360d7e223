/*
 * Lets a video display run without real settings, GL or layers while a test watches what it does.
 * The settings object holds views, streams and contexts per area and signals changes; the factory
 * hands out renderers that count calls, and recording layers write their calls into one shared
 * log. Mutexes and atomics guard the logs, the stored settings, the clips and the counters, so
 * that a test can read them while another thread works. Hooks on the layers let a test act from
 * inside a call.
 */
#pragma once

// Stand-ins for the layout settings, the renderer and the layers around a
// video display.

#include "client/base/gridlayoutsettingsinterface.h"
#include "client/base/videodisplayinterface.h"
#include "client/base/videolayerinterface.h"
#include "client/base/videorendererinterface.h"
#include "core/app/ifframe.h"

#include <QtCore/QEvent>
#include <QtCore/QMutex>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtGui/QRegion>

#include <atomic>
#include <functional>

namespace videotest {

// A layout given as plain lists; setters emit the signals the display follows.
class FakeGridSettings : public QObject, public GridLayoutSettingsInterface
{
    Q_OBJECT
    Q_INTERFACES(GridLayoutSettingsInterface)

public:
    FakeGridSettings(QSize grid, QList<QRect> areas) : m_grid(grid), m_areas(std::move(areas))
    {
        // One slot per area, which the setters index directly: an area passed to them must be
        // below areaCount().
        m_views.resize(m_areas.size());
        m_streams.resize(m_areas.size());
        m_contexts.resize(m_areas.size());
    }

    bool enabled() override { return true; }
    int scope() override { return 2; }
    QString id() override { return QStringLiteral("layout.test"); }
    int areaCount() override { return int(m_areas.size()); }
    void gridData(QSize &size, QList<QRect> &rects) override
    {
        QMutexLocker locker(&m_mutex);
        size = m_grid;
        rects = m_areas;
    }
    void gridData(GridDataInterface *) override {}
    void setView(int area, const QString &name) override
    {
        {
            QMutexLocker locker(&m_mutex);
            m_views[area] = name;
        }
        // Emitted after the lock is gone: a directly connected slot may call view() at once, and
        // the mutex is not recursive, so it would deadlock. The signal comes even when the name is
        // unchanged.
        emit viewChanged(area, name);
    }
    QString view(int area) override
    {
        QMutexLocker locker(&m_mutex);
        // Unlike the setter, value() accepts an area out of range and yields an empty name;
        // stream() gives 0 in that case.
        return m_views.value(area);
    }
    void setZoom(int, const QRect &) override {}
    QRect zoom(int) override { return QRect(0, 0, 10000, 10000); }
    bool isZoom(int) override { return false; }
    void setParam(const QString &, const QVariant &) override {}
    QVariant param(const QString &) override { return {}; }
    void setValue(int, const QString &, const QVariant &) override {}
    QVariant value(int, const QString &) override { return {}; }
    bool setStream(int area, int stream) override
    {
        {
            QMutexLocker locker(&m_mutex);
            m_streams[area] = stream;
        }
        emit streamChanged(area, stream);
        // False whether or not the stream changed; the signal and stream() carry the result.
        return false;
    }
    int stream(int area) override
    {
        QMutexLocker locker(&m_mutex);
        return m_streams.value(area);
    }
    void setContext(int area, const QContextData &context) override
    {
        {
            QMutexLocker locker(&m_mutex);
            m_contexts[area] = context;
        }
        emit contextChanged(area);
    }
    QContextData context(int area) override
    {
        QMutexLocker locker(&m_mutex);
        return m_contexts.value(area);
    }
    // Null means that width and height are both 0. An area out of range also counts as empty,
    // because value() then returns a null rectangle.
    bool isAreaEmpty(int area) override { return m_areas.value(area).isNull(); }
    bool swap(int, int) override { return false; }

signals:
    // No setter emits this, as the grid and areas are fixed at construction; a test has to emit it
    // itself.
    void gridChanged();
    void viewChanged(int area, QString newView);
    void contextChanged(int area);
    void streamChanged(int item, int stream);

private:
    QMutex m_mutex;
    QSize m_grid;
    QList<QRect> m_areas;
    QStringList m_views;
    QList<int> m_streams;
    QList<QContextData> m_contexts;
};

// A renderer that draws nothing and counts frames, clears and presents; it
// keeps the clip region of the last clear.
class FakeRenderer : public VideoRendererGlInterface
{
public:
    void init() override { ++inits; }
    // Texture requests yield null, so code that runs on this renderer has to get by without
    // textures.
    VideoRendererTextureRGBInterface *createTextureRGB(int, int) override { return nullptr; }
    VideoRendererTextureYUVInterface *createTextureYUV(int, int) override { return nullptr; }
    bool hasShaders() override { return true; }
    void clear(const QColor &) override
    {
        QMutexLocker locker(&mutex);
        ++clears;
        // Copies the clip in force now, since a later setClipRegion() would otherwise hide which
        // part was cleared.
        clearedClip = clip;
    }
    void drawLine(const QPointF &, const QPointF &, const QColor &) override {}
    void drawLine(const QPoint &, const QPoint &, const QColor &) override {}
    void fillRect(const QRectF &, const QColor &) override {}
    void fillRect(const QRect &, const QColor &) override {}
    void drawRect(const QRectF &, const QColor &) override {}
    void drawRect(const QRect &, const QColor &) override {}
    QSize size() override { return viewSize; }
    void resize(const QSize &size) override { viewSize = size; }
    void beginFrame() override { ++frames; }
    void setClipRegion(const QRegion &region) override
    {
        QMutexLocker locker(&mutex);
        clip = region;
    }
    // Claims that the old scene survives, which allows a caller to repaint just a clipped part.
    bool keepsScene() override { return true; }
    bool present() override
    {
        ++presents;
        return true;
    }
    void doneCurrent() override {}
    QOpenGLContext *context() override { return nullptr; }

    // An empty region is the answer both before the first clear and after an unclipped one; the
    // clears counter tells them apart.
    QRegion lastClearClip()
    {
        QMutexLocker locker(&mutex);
        return clearedClip;
    }

    std::atomic<int> inits{0};
    std::atomic<int> frames{0};
    std::atomic<int> clears{0};
    std::atomic<int> presents{0};
    QSize viewSize;
    QMutex mutex;
    QRegion clip;
    QRegion clearedClip;
};

class FakeRendererFactory : public VideoRendererFactoryInterface
{
public:
    QString name() override { return QStringLiteral("fake"); }
    // Makes a new renderer on each call, whatever the widget, null included. The caller owns it.
    VideoRendererInterface *create(QWidget *) override { return new FakeRenderer; }
};

// Shared record of layer calls ("name.call"), in call order.
class CallLog
{
public:
    void add(const QString &entry)
    {
        QMutexLocker locker(&m_mutex);
        m_entries.append(entry);
    }
    QStringList entries()
    {
        QMutexLocker locker(&m_mutex);
        return m_entries;
    }
    // The entries that end with `.call`, in order.
    QStringList of(const QString &call)
    {
        QStringList result;
        // Works on the copy from entries(), so the lock is not held here; taking it around this
        // loop would deadlock inside entries(). The leading dot makes the whole call name match:
        // "frame" finds "a.frame" but not "a.keyframe".
        for (const QString &e : entries()) {
            if (e.endsWith(QLatin1Char('.') + call))
                result.append(e);
        }
        return result;
    }
    void clear()
    {
        QMutexLocker locker(&m_mutex);
        m_entries.clear();
    }

private:
    QMutex m_mutex;
    QStringList m_entries;
};

class RecordingLayer : public VideoLayerInterface
{
public:
    // The log is not owned and must outlive the layer, which writes to it in each recorded call.
    RecordingLayer(QString name, CallLog *log) : m_name(std::move(name)), m_log(log) {}
    ~RecordingLayer() override
    {
        // Deletion leaves no log entry, so a test learns of it through this hook alone.
        if (onDelete)
            onDelete();
    }

    bool event(QEvent *e) override
    {
        m_log->add(m_name + QStringLiteral(".event"));
        // The entry is written before the hook runs, so the hook already finds its own call in the
        // log.
        if (onEvent)
            onEvent(e);
        // Compared after the hook, which may therefore still change the answer by setting takes.
        // With the default None, ordinary events are not taken.
        return e->type() == takes;
    }
    QList<QAction *> actions(const QPoint &, int) override
    {
        m_log->add(m_name + QStringLiteral(".actions"));
        return {};
    }
    void start(IfTaskScheduler *) override { m_log->add(m_name + QStringLiteral(".start")); }
    void frame(int tile, IfFrame *frame) override
    {
        m_log->add(m_name + QStringLiteral(".frame"));
        if (onFrame)
            onFrame(tile, frame);
    }
    void paint() override { m_log->add(m_name + QStringLiteral(".paint")); }
    void geometryChanged() override { m_log->add(m_name + QStringLiteral(".geometryChanged")); }
    void tilesChanged() override
    {
        m_log->add(m_name + QStringLiteral(".tilesChanged"));
        if (onTilesChanged)
            onTilesChanged();
    }
    void stop() override { m_log->add(m_name + QStringLiteral(".stop")); }

    QString name() const { return m_name; }

    QEvent::Type takes = QEvent::None;
    std::function<void(QEvent *)> onEvent;
    std::function<void(int, IfFrame *)> onFrame;
    std::function<void()> onTilesChanged;
    std::function<void()> onDelete;

private:
    QString m_name;
    CallLog *m_log;
};

} // namespace videotest
