#pragma once

#include "client/base/archiveinterface.h"
#include "core/app/qcorecallback.h"
#include "core/app/qifptr.h"

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QImage>

class IfArchiveMap;
class IfObjectManager;
class IfVideoChannel;
class KivInterface;
class QArchMapBarWidget;
class QPainter;

// One row of the time map: a device header (a label) or a camera bar that
// draws the recording occupancy of one camera from its core archive map,
// with the camera's event markers and name. Coordinates are those of the
// owning widget's map rectangle. GUI thread only; the archive map's change
// notifications arrive queued on the GUI thread.
class QArchMapBar
{
public:
    static constexpr int MapCells = 1500;
    // Drawn for a cell without recording.
    static constexpr QRgb EmptyCellColor = 0xff0000c4;

    QArchMapBar(KivInterface *app, QArchMapBarWidget *widget);
    ~QArchMapBar();

    QArchMapBar(const QArchMapBar &) = delete;
    QArchMapBar &operator=(const QArchMapBar &) = delete;

    // Binds the bar to the camera object `channelId` and its archive map
    // (the same key with the type "map").
    void setChannel(IfObjectManager *objects, const QString &channelId);
    void setLabel(const QString &label) { m_label = label; }
    void setRect(const QRect &rect) { m_rect = rect; }
    void setCurrent(bool current) { m_current = current; }
    void setEvents(const QList<ArchiveEvent> &events);

    QRect rect() const { return m_rect; }
    bool isCurrent() const { return m_current; }
    QString label() const { return m_label; }
    QString name() const { return m_name; }
    QString channelId() const { return m_channelId; }
    QString mapName() const { return m_mapName; }
    // A device header: a bar bound to no camera.
    bool isHeader() const { return m_channelId.isEmpty(); }
    const QImage &image() const { return m_image; }
    qint64 mapBegin() const { return m_mapBegin; }
    qint64 mapEnd() const { return m_mapEnd; }
    QList<QRect> eventRects() const { return m_eventRects; }

    // A camera bar while its camera has decoded-picture subscribers (it is on
    // screen); a header while it has a label.
    bool isShown();
    // Draws the bar for the shown range begin .. end.
    void paint(QPainter *painter, qint64 begin, qint64 end);
    // Text of the first drawn marker under the point; empty when none.
    QString eventTextAt(const QPoint &point) const;

    // Re-reads the archive map into the image.
    void refreshMap();

private:
    int barX(qint64 time, qint64 begin, qint64 end) const;
    void paintHeader(QPainter *painter);
    void paintCamera(QPainter *painter, qint64 begin, qint64 end);

    QRect m_rect;
    bool m_current = false;
    QString m_mapName;
    QString m_label;
    QArchMapBarWidget *m_widget;
    QImage m_image;
    qint64 m_mapBegin = 0;
    qint64 m_mapEnd = 0;
    QString m_name;
    QString m_channelId;
    QCoreCallback m_callbacks;
    QIfPtr<IfArchiveMap> m_map;
    QIfPtr<IfVideoChannel> m_channel;
    QList<ArchiveEvent> m_events;
    QList<QRect> m_eventRects;
};
