/*
 * Draws one row of the time map and answers which event marker lies under a point. setChannel()
 * binds a camera and its archive map; refreshMap() then copies the map into an image one pixel
 * high, at once and again on each change notification. paint() stretches that image over the part
 * of the row that the map's own time range covers. It also records the marker rectangles that
 * eventTextAt() searches, so texts are found only for markers already painted.
 */
#include "client/archive/qarchmapbar.h"

#include "client/archive/qarchmapbarwidget.h"
#include "client/base/kivinterface.h"
#include "core/app/ifobjectmanager.h"
#include "core/objects/ifarchivemap.h"
#include "core/objects/ifvideochannel.h"
#include "core/objects/ifvideostream.h"
#include "core/objects/qobjectkey.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <algorithm>
#include <vector>

QArchMapBar::QArchMapBar(KivInterface *app, QArchMapBarWidget *widget)
    : m_widget(widget), m_image(MapCells, 1, QImage::Format_RGB888),
      m_callbacks(app ? app->guiThread() : nullptr)
{
    m_image.fill(Qt::black);
}

QArchMapBar::~QArchMapBar()
{
    // Notifications end before the members that refreshMap() uses are destroyed.
    m_callbacks.clear();
}

void QArchMapBar::setChannel(IfObjectManager *objects, const QString &channelId)
{
    m_callbacks.clear();
    m_map.clear();
    m_channel.clear();
    m_name.clear();
    m_channelId = channelId;
    if (!objects)
        return;

    IfVideoChannel *channel = nullptr;
    if (objects->queryObject(channelId, IfVideoChannel::IID, reinterpret_cast<void **>(&channel))
        && channel) {
        m_channel = QIfPtr<IfVideoChannel>::adopt(channel);
        m_name = m_channel->name();
    }

    QObjectKey key(channelId);
    key.type = QStringLiteral("map");
    m_mapName = key.toString();

    IfArchiveMap *map = nullptr;
    if (objects->queryObject(m_mapName, IfArchiveMap::IID, reinterpret_cast<void **>(&map))
        && map) {
        m_map = QIfPtr<IfArchiveMap>::adopt(map);
        // Connected before the first read, so a change between the two steps is not missed.
        m_callbacks.connect(m_map->changeNotify(), this, &QArchMapBar::refreshMap);
        refreshMap();
    }
}

void QArchMapBar::setEvents(const QList<ArchiveEvent> &events)
{
    m_events = events;
    // The old rectangles belong to the old list; the next paint makes new ones.
    m_eventRects.clear();
}

bool QArchMapBar::isShown()
{
    // A camera bar whose camera was not found has no label either, so it stays hidden.
    if (!m_channel)
        return !m_label.isEmpty();
    const int count = m_channel->streamCount();
    for (int i = 0; i < count; ++i) {
        IfVideoStream *stream = m_channel->stream(unsigned(i));
        if (stream && stream->hasDecodedSubscribers())
            return true;
    }
    return false;
}

void QArchMapBar::refreshMap()
{
    if (!m_map)
        return;
    m_mapBegin = m_map->begin();
    m_mapEnd = m_map->end();
    std::vector<int> cells(MapCells, 0);
    m_map->resample(cells.data(), MapCells);
    for (int i = 0; i < MapCells; ++i) {
        const QRgb cell = QRgb(cells[std::size_t(i)]);
        m_image.setPixel(i, 0, cell == 0 ? EmptyCellColor : cell);
    }
    if (m_widget)
        m_widget->update();
}

int QArchMapBar::barX(qint64 time, qint64 begin, qint64 end) const
{
    if (begin == end)
        return m_rect.left();
    // QRect::right() is the last pixel inside, so `begin` falls on the first pixel and `end` on
    // the last. For a bar from 0 to 100, the middle of the range gives 50. Times outside the range
    // give an x outside the bar.
    const qint64 span = qint64(m_rect.right()) - m_rect.left();
    return int(m_rect.left() + span * (time - begin) / (end - begin));
}

void QArchMapBar::paint(QPainter *painter, qint64 begin, qint64 end)
{
    // Bars left out of the layout have an empty rectangle and are not drawn.
    if (m_rect.isEmpty())
        return;
    if (isHeader())
        paintHeader(painter);
    else
        paintCamera(painter, begin, end);
}

void QArchMapBar::paintHeader(QPainter *painter)
{
    QLinearGradient gradient(0, m_rect.top(), 0, m_rect.bottom());
    gradient.setColorAt(0, QColor(64, 64, 64, 255));
    gradient.setColorAt(1, QColor(32, 32, 32, 255));
    painter->fillRect(m_rect, gradient);
    painter->drawText(m_rect, Qt::AlignCenter, m_label);
}

void QArchMapBar::paintCamera(QPainter *painter, qint64 begin, qint64 end)
{
    // The blue ground stays visible where the map's time range does not reach.
    painter->fillRect(m_rect, Qt::blue);
    const QRect imageRect(QPoint(barX(m_mapBegin, begin, end), m_rect.top()),
                          QPoint(barX(m_mapEnd, begin, end), m_rect.bottom()));
    painter->drawImage(imageRect, m_image);

    m_eventRects.clear();
    for (const ArchiveEvent &event : std::as_const(m_events)) {
        if (event.begin >= end || event.end <= begin) {
            // An empty rectangle keeps both lists in step, index by index, and contains no point.
            m_eventRects.append(QRect());
            continue;
        }
        int x1 = barX(std::max(event.begin, begin), begin, end);
        int x2 = barX(std::min(event.end, end), begin, end);
        // Keeps short events visible: x1 = x2 = 40 becomes 39 to 41, three pixels wide.
        if (x2 - x1 < 2) {
            ++x2;
            --x1;
        }
        const QRect r(QPoint(x1, m_rect.top() - 1), QPoint(x2, m_rect.bottom() + 1));
        painter->fillRect(r, event.color);
        m_eventRects.append(r);
    }

    if (m_rect.height() > 8) {
        QRect box = m_rect;
        // The name box takes a quarter of the bar, at most 150 pixels: a width of 400 gives 100.
        // Bars narrower than 204 pixels get a box of 50 or less and show no name.
        box.setWidth(std::min(m_rect.width() / 4, 150));
        if (box.width() > 50) {
            painter->fillRect(box.adjusted(0, -1, 0, 1), Qt::black);
            QRect textBox = box;
            textBox.setLeft(m_rect.left() + 5);
            painter->drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, m_name);
        }
    }
    // Painted last and half transparent, so it brightens the whole row without hiding it.
    if (m_current)
        painter->fillRect(m_rect, QColor(255, 255, 255, 96));
}

QString QArchMapBar::eventTextAt(const QPoint &point) const
{
    // After setEvents() there are no rectangles until the next paint, so the shorter list sets the
    // limit.
    const qsizetype n = std::min(m_eventRects.size(), m_events.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (m_eventRects.at(i).contains(point))
            return m_events.at(i).text;
    }
    return QString();
}
