/*
 * Shows the recordings of one player's cameras as rows over a common time axis and turns clicks,
 * drags and wheel steps into seeks and range changes. A new range goes to the player first; its
 * mapRangeChanged signal then starts the two animations, and their steps repaint the widget. Bars
 * are built after the widget is shown and on device notifications, placed by doLayout() and
 * deleted on hide. The position comes from the player's signals and, during playback, from a
 * polling timer; setCursorTime() takes it in and messageText() chooses the text to report.
 */
#include "client/archive/qarchmapbarwidget.h"

#include "client/archive/qarchmapbar.h"
#include "client/base/archiveinterface.h"
#include "client/base/currentiteminterface.h"
#include "client/base/kivinterface.h"
#include "client/base/windowmanagerinterface.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qcoretimeutils.h"
#include "core/objects/ifdeviceinfo.h"
#include "core/objects/ifdevicemanager.h"
#include "core/objects/ifvideochannel.h"
#include "core/objects/ifvideostream.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <cstdlib>

QArchMapBarWidget::QArchMapBarWidget(KivInterface *app, QWidget *parent)
    : QWidget(parent), m_app(app), m_callbacks(app ? app->guiThread() : nullptr)
{
    m_font.setPixelSize(10);
    connect(&m_beginAnimation, &QVariantAnimation::valueChanged, this,
            qOverload<>(&QWidget::update));
    connect(&m_endAnimation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // The interface classes are reached as QObject by dynamic_cast, so the connections must name
    // signals and slots as strings.
    if (QObject *current = app ? dynamic_cast<QObject *>(app->current()) : nullptr)
        connect(current, SIGNAL(videoChannelChanged()), this, SLOT(onCurrentVideoChannelChanged()));
    if (QObject *windows = app ? dynamic_cast<QObject *>(app->windows()) : nullptr)
        connect(windows, SIGNAL(currentViewChanged(QString, QString)), this,
                SLOT(onCurrentViewChanged()));
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setInterval(WaitingTextDelayMs);
    connect(&m_waitTimer, &QTimer::timeout, this, &QArchMapBarWidget::onWaitedLong);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMouseTracking(true);
    // Gives the map rectangle a value before the first resize event.
    updateTransform();
}

QArchMapBarWidget::~QArchMapBarWidget()
{
    // Device notifications end first, so none can rebuild the bars during destruction.
    m_callbacks.clear();
    clearBars();
}

void QArchMapBarWidget::setDeviceManager(IfDeviceManager *deviceManager)
{
    // The old manager must be disconnected while m_deviceManager still points to it. Null is
    // allowed and leaves the widget without devices.
    if (m_deviceManager)
        m_callbacks.disconnect(m_deviceManager->deviceNotify());
    m_deviceManager = deviceManager;
    if (m_deviceManager)
        m_callbacks.connect(m_deviceManager->deviceNotify(), this,
                            &QArchMapBarWidget::onDeviceNotify);
}

void QArchMapBarWidget::setPlayerNumber(int n)
{
    if (n == m_playerNumber)
        return;
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    // Cleared first, so a number out of range or a missing archive leaves no player and the number
    // -1.
    m_player = nullptr;
    m_playerIf = nullptr;
    m_playerNumber = -1;
    if (m_archive && n >= 0 && n < m_archive->playerCount()) {
        // The same player is kept twice: as QObject for its signals and as interface for its
        // calls.
        m_player = m_archive->playerObject(n);
        m_playerIf = m_archive->player(n);
        m_playerNumber = n;
        connect(m_player, SIGNAL(mapRangeChanged(qint64, qint64)), this,
                SLOT(onMapRangeChanged(qint64, qint64)));
        connect(m_player, SIGNAL(syncingChanged()), this, SLOT(onSyncingChanged()));
        connect(m_player, SIGNAL(stateChanged()), this, SLOT(onStateChanged()));
        connect(m_player, SIGNAL(eventListChanged()), this, SLOT(setEventsForMapBars()));
    }
    if (m_playerIf) {
        // The range jumps, so the map does not slide over from the previous player's times. It is
        // set before the cursor, because setCursorTime() compares the position with the range.
        m_beginAnimation.jumpTo(m_playerIf->mapBegin());
        m_endAnimation.jumpTo(m_playerIf->mapEnd());
        setCursorTime(m_playerIf->position());
        // Starts polling if the player is already playing.
        onStateChanged();
    } else {
        m_beginAnimation.jumpTo(0);
        m_endAnimation.jumpTo(0);
        m_cursorTime = 0;
        stopPolling();
        m_waitTimer.stop();
        m_waitedLong = false;
    }
    update();
}

void QArchMapBarWidget::setOrientation(int orientation)
{
    m_orientation = orientation;
    updateTransform();
    // The bars take the width of the turned map rectangle.
    doLayout();
}

void QArchMapBarWidget::setAnimationDuration(int ms)
{
    m_beginAnimation.setDuration(ms);
    m_endAnimation.setDuration(ms);
}

qint64 QArchMapBarWidget::timeAt(int x) const
{
    const qint64 begin = shownBegin();
    const qint64 end = shownEnd();
    if (m_mapRect.width() <= 0)
        return begin;
    // Multiplying before dividing keeps the precision: with a range of 3,600,000 ms on 600 pixels,
    // x = 150 lies 900,000 ms after `begin`.
    return begin + (qint64(x) - m_mapRect.left()) * (end - begin) / m_mapRect.width();
}

int QArchMapBarWidget::xOfTime(qint64 time) const
{
    const qint64 begin = shownBegin();
    const qint64 end = shownEnd();
    // Guards the division below against an empty range.
    if (end <= begin)
        return m_mapRect.left();
    return int(m_mapRect.left() + qint64(m_mapRect.width()) * (time - begin) / (end - begin));
}

void QArchMapBarWidget::setMapRange(qint64 from, qint64 to)
{
    // Only asks the player; the widget itself moves when mapRangeChanged comes back.
    if (m_playerIf)
        m_playerIf->setMapRange(from, to);
}

void QArchMapBarWidget::setCursorTime(qint64 position)
{
    // An unchanged position must not touch the wait, or a player without new pictures would never
    // be reported as waiting.
    if (position == m_cursorTime)
        return;
    // A picture came (or a seek moved the position): the wait starts anew.
    m_waitedLong = false;
    m_nothingToPlay = false;
    // start() on a running timer begins the interval again, so it runs out only after a full delay
    // without a new position.
    if (m_waitTimer.isActive())
        m_waitTimer.start();
    const qint64 b = targetBegin();
    const qint64 e = targetEnd();
    const qint64 span = e - b;
    // A position outside the range moves the map to centre on it and keeps its length: 1000 to
    // 2000 with position 2500 becomes 2000 to 3000. Positions of 0 or less do not move the map.
    if (position > 0 && (position < b || position > e) && span > 0 && m_playerIf)
        m_playerIf->setMapRange(position - span / 2, position + span / 2);
    // Repaints only if the cursor moves by a pixel or more; the old position is needed here, so it
    // is replaced afterwards.
    if (xOfTime(position) != xOfTime(m_cursorTime))
        update();
    m_cursorTime = position;
}

void QArchMapBarWidget::showLastDay()
{
    if (!m_playerIf)
        return;
    // Shows 24 hours up to the end of the current hour: at 14:35 the range runs from 15:00
    // yesterday to 15:00 today, on days without a clock change.
    QDateTime hour = QDateTime::currentDateTime();
    hour.setTime(QTime(hour.time().hour(), 0));
    const qint64 h = hour.toMSecsSinceEpoch();
    m_playerIf->setMapRange(h - 23 * 3600000LL, h + 3600000LL);
}

void QArchMapBarWidget::onDeviceNotify(IfUnknownObject *, qint64 flags)
{
    // Names, texts and properties of objects do not change the bars.
    if (flags == IfDeviceInfo::ChangedObjects)
        return;
    rebuildBars();
}

void QArchMapBarWidget::onDeviceChanged()
{
    rebuildBars();
}

void QArchMapBarWidget::rebuildBars()
{
    clearBars();
    const QStringList devices = m_deviceManager ? m_deviceManager->deviceNames() : QStringList();
    for (const QString &device : devices) {
        IfDeviceInfo *raw = nullptr;
        if (!m_deviceManager->deviceInfo(device, &raw) || !raw)
            continue;
        const QIfPtr<IfDeviceInfo> info = QIfPtr<IfDeviceInfo>::adopt(raw);
        // Only the cameras of this player number are listed; a device without them gets no header.
        const QStringList ids = info->objectKeys(QStringLiteral("video"), m_playerNumber);
        if (ids.isEmpty())
            continue;
        auto *header = new QArchMapBar(m_app, this);
        const QString title = info->title();
        // A header without a label counts as not shown, and its cameras would then appear under
        // the device before it.
        header->setLabel(title.isEmpty() ? QStringLiteral("?") : title);
        m_bars.append(header);
        for (const QString &id : ids) {
            auto *bar = new QArchMapBar(m_app, this);
            bar->setChannel(m_objectManager, id);
            m_bars.append(bar);
        }
    }
    // Layout and events both go over m_bars, so they come after all bars are made.
    doLayout();
    updateMessage();
    setEventsForMapBars();
}

bool QArchMapBarWidget::showsCamera() const
{
    // Asks the managers instead of m_bars, so the answer does not depend on the bars, which are
    // gone while the widget is hidden. It counts any subscriber of a stream, while the bars ask
    // for decoded pictures.
    const QStringList devices = m_deviceManager ? m_deviceManager->deviceNames() : QStringList();
    for (const QString &device : devices) {
        IfDeviceInfo *raw = nullptr;
        if (!m_objectManager || !m_deviceManager->deviceInfo(device, &raw) || !raw)
            continue;
        const QIfPtr<IfDeviceInfo> info = QIfPtr<IfDeviceInfo>::adopt(raw);
        const QStringList ids = info->objectKeys(QStringLiteral("video"), m_playerNumber);
        for (const QString &id : ids) {
            IfVideoChannel *out = nullptr;
            if (!m_objectManager->queryObject(id, IfVideoChannel::IID,
                                              reinterpret_cast<void **>(&out))
                || !out)
                continue;
            const QIfPtr<IfVideoChannel> channel = QIfPtr<IfVideoChannel>::adopt(out);
            for (unsigned i = 0; i < unsigned(channel->streamCount()); ++i) {
                IfVideoStream *stream = channel->stream(i);
                if (stream && stream->hasSubscribers())
                    return true;
            }
        }
    }
    return false;
}

void QArchMapBarWidget::showNothingToPlay()
{
    // Holds until the position changes or the player reports a state other than Stopped.
    m_nothingToPlay = true;
    updateMessage();
}

void QArchMapBarWidget::clearBars()
{
    // m_bars is emptied before the bars are deleted, so it never holds pointers to deleted ones.
    qDeleteAll(std::exchange(m_bars, {}));
}

void QArchMapBarWidget::doLayout()
{
    // Bars that are not placed below keep the empty rectangle, so paint() skips them and barAt()
    // cannot find them.
    for (QArchMapBar *bar : std::as_const(m_bars)) {
        bar->setRect(QRect());
        bar->setCurrent(false);
    }

    // A device header stays only when a camera of its device follows it.
    QList<QArchMapBar *> shown;
    for (QArchMapBar *bar : std::as_const(m_bars)) {
        if (!bar->isShown())
            continue;
        // Two headers in a row mean that the first has no visible camera: header A, header B,
        // camera leaves B and the camera.
        if (bar->isHeader() && !shown.isEmpty() && shown.last()->isHeader())
            shown.removeLast();
        shown.append(bar);
    }
    if (!shown.isEmpty() && shown.last()->isHeader())
        shown.removeLast();

    const QString currentId
        = m_app && m_app->current() ? m_app->current()->videoChannel() : QString();
    int sum = 0;
    bool found = false;
    int centreY = 0;
    for (QArchMapBar *bar : std::as_const(shown)) {
        const bool current = bar->channelId() == currentId;
        // Headers and the current camera get the tall height; one pixel stays free below each row.
        const int height = current || !bar->label().isEmpty() ? TallBarHeight : BarHeight;
        const QRect rect(m_mapRect.left(), m_mapRect.top() + sum, m_mapRect.width(), height);
        bar->setRect(rect);
        bar->setCurrent(current);
        if (current) {
            found = true;
            centreY = rect.center().y();
        }
        sum += height + 1;
    }
    // With orientation 1 the rows lie below each other, so their sum is a height; on the turned
    // map it is a width.
    if (m_orientation == 1)
        setMinimumHeight(sum);
    else
        setMinimumWidth(sum);
    update();
    // The centre is in map coordinates and is converted to widget coordinates for the receiver.
    if (found)
        emit ensureVisibleSelectedBarAt(m_transform.map(QPoint(0, centreY)));
}

void QArchMapBarWidget::updateTransform()
{
    m_transform.reset();
    // Turned, a map point (x, y) lands on (width - y, x): time runs downwards and the first row is
    // at the right edge. A widget of 200 by 600 gets a map rectangle of 600 by 200.
    if (m_orientation == 2) {
        m_transform.translate(width(), 0);
        m_transform.rotate(90);
        m_mapRect = QRect(0, 0, height(), width());
    } else {
        m_mapRect = rect();
    }
}

void QArchMapBarWidget::updateMessage()
{
    if (!m_playerIf)
        return;
    // Kept so that timerEvent() can tell whether the text has changed.
    m_message = messageText();
    emit showMessage(m_message);
}

QString QArchMapBarWidget::messageText()
{
    // Called before the other checks, since it also starts or stops the wait timer, which must
    // happen whichever text wins. The order below is the priority of the texts. Callers make sure
    // that m_playerIf is set.
    const bool waited = waitedLong();
    if (m_playerIf->isSourceSilent())
        return tr("No answer from the recorder");
    if (m_playerIf->isSourceAway())
        return tr("Recorder not available, waiting for it ...");
    if (m_nothingToPlay || m_playerIf->state() == ArchivePlayerInterface::EndOfStream)
        return tr("Nothing to play here");
    if (waited)
        return tr("Waiting for data ...");
    return m_cursorTime > 0 ? QCoreTimeUtils::timeText(m_cursorTime) : QString();
}

bool QArchMapBarWidget::waitedLong()
{
    // A stopped player waits for nothing: the tiles show the position.
    if (!m_playerIf || !m_playerIf->isSyncing()
        || m_playerIf->state() >= ArchivePlayerInterface::Stopped) {
        m_waitTimer.stop();
        m_waitedLong = false;
        return false;
    }
    // Started only if it is neither running nor has run out; otherwise each poll would restart it
    // and it would never fire.
    if (!m_waitedLong && !m_waitTimer.isActive())
        m_waitTimer.start();
    return m_waitedLong;
}

void QArchMapBarWidget::onWaitedLong()
{
    if (!m_playerIf)
        return;
    // A picture that came since the last poll is no wait.
    const qint64 before = m_cursorTime;
    // setCursorTime() restarts only a running timer. This one has just run out, so it is started
    // by hand below if the position moved.
    setCursorTime(m_playerIf->position());
    if (m_cursorTime != before) {
        m_waitTimer.start();
        return;
    }
    m_waitedLong = true;
    updateMessage();
}

void QArchMapBarWidget::setEventsForMapBars()
{
    if (!m_playerIf)
        return;
    // Common events come before the bar's own, so eventTextAt() finds them first where both cover
    // a point.
    const QList<ArchiveEvent> common = m_playerIf->events(QString());
    for (QArchMapBar *bar : std::as_const(m_bars))
        bar->setEvents(common + m_playerIf->events(bar->channelId()));
    update();
}

void QArchMapBarWidget::stopPolling()
{
    // 0 means that no timer is running.
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void QArchMapBarWidget::onMapRangeChanged(qint64 from, qint64 to)
{
    m_beginAnimation.slideTo(from);
    m_endAnimation.slideTo(to);
}

void QArchMapBarWidget::onCurrentVideoChannelChanged()
{
    doLayout();
    updateMessage();
}

void QArchMapBarWidget::onCurrentViewChanged()
{
    // doLayout() asks which cameras have subscribers, so it runs after a delay and not during the
    // view change. The call is dropped if the widget is deleted before then.
    QTimer::singleShot(SettleMs, this, &QArchMapBarWidget::onCurrentVideoChannelChanged);
}

void QArchMapBarWidget::onSyncingChanged()
{
    if (!m_playerIf)
        return;
    // The position is taken in first, because the text may show it.
    setCursorTime(m_playerIf->position());
    updateMessage();
}

void QArchMapBarWidget::onStateChanged()
{
    if (m_playerIf)
        setCursorTime(m_playerIf->position());
    // Without a player the state is -1, which stops the polling below.
    const int state = m_playerIf ? m_playerIf->state() : -1;
    // Played after all (a camera came on screen), or ended: no longer the
    // word of a refused Play.
    if (state != ArchivePlayerInterface::Stopped)
        m_nothingToPlay = false;
    if (state >= ArchivePlayerInterface::PlayX1 && state <= ArchivePlayerInterface::PlayBack) {
        // Stopping first leaves a single timer when one play state follows another.
        stopPolling();
        m_timerId = startTimer(PositionPollMs);
    } else if (state != ArchivePlayerInterface::EndOfStream) {
        stopPolling();
    }
    if (m_playerIf)
        updateMessage();
}

void QArchMapBarWidget::timerEvent(QTimerEvent *event)
{
    // Only the polling timer is handled here; m_waitTimer is a QTimer and reports through its
    // signal.
    if (event->timerId() != m_timerId) {
        QWidget::timerEvent(event);
        return;
    }
    if (!m_playerIf)
        return;
    setCursorTime(m_playerIf->position());
    // Waiting, the recorder's absence and the end keep the text that says so.
    const QString text = messageText();
    // Sent only on a change, not at every poll.
    if (text != m_message) {
        m_message = text;
        emit showMessage(text);
    }
}

QPoint QArchMapBarWidget::toMap(const QPointF &widgetPoint) const
{
    // Undoes the turn, so the mouse code works in map coordinates for both orientations.
    return m_transform.inverted().map(widgetPoint).toPoint();
}

QArchMapBar *QArchMapBarWidget::barAt(const QPoint &mapPoint) const
{
    for (QArchMapBar *bar : m_bars) {
        // The free pixel between two rows belongs to no bar.
        if (bar->rect().contains(mapPoint))
            return bar;
    }
    return nullptr;
}

void QArchMapBarWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = toMap(event->position());
    m_pressed = true;
    // With equal values paintEvent() draws no selection band until the mouse moves.
    m_pressX = m_currentX = p.x();
}

void QArchMapBarWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = toMap(event->position());
    const QPoint global = event->globalPosition().toPoint();
    if (m_pressed) {
        m_currentX = p.x();
        // While dragging, the tip shows the times at both ends, in the order pressed and current.
        showTimeToolTip(global, QString(), timeAt(m_pressX), timeAt(m_currentX));
        update();
        return;
    }
    QString text;
    if (const QArchMapBar *bar = barAt(p))
        text = bar->name() + QLatin1Char(' ') + bar->eventTextAt(p);
    showTimeToolTip(global, text, timeAt(p.x()), 0);
}

void QArchMapBarWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    const QPoint p = toMap(event->position());
    m_currentX = p.x();
    // A movement of at most ClickSlopPx still counts as a click, and the seek goes to the place
    // where the button was pressed.
    if (std::abs(p.x() - m_pressX) <= ClickSlopPx) {
        const QArchMapBar *bar = barAt(p);
        const QString channel = bar ? bar->channelId() : QString();
        const qint64 time = timeAt(m_pressX);
        if (bar && m_app && m_app->current())
            m_app->current()->setVideoChannel(channel);
        if (m_playerIf)
            m_playerIf->seek(time);
    } else {
        const qint64 t1 = timeAt(m_pressX);
        const qint64 t2 = timeAt(p.x());
        // Drags over too short a time are ignored; min and max allow dragging in either direction.
        if (std::abs(t2 - t1) > MinDragMs)
            setMapRange(std::min(t1, t2), std::max(t1, t2));
    }
    m_pressX = m_currentX = 0;
    m_pressed = false;
    update();
}

void QArchMapBarWidget::wheelEvent(QWheelEvent *event)
{
    const qint64 b = targetBegin();
    const qint64 e = targetEnd();
    // A usual wheel notch is 120, so it moves the range by a tenth of its length: 2.4 hours on a
    // map of 24 hours.
    const qint64 step = qint64(event->angleDelta().y()) * (e - b) / 1200;
    // On a very short range the division can give 0, and then the player is not asked.
    if (step != 0)
        setMapRange(b + step, e + step);
    event->accept();
}

void QArchMapBarWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::lightGray);
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const qint64 begin = shownBegin();
    const qint64 end = shownEnd();
    // Both times are 0 until a range is set, so the first paint asks for the last day and leaves
    // the widget black. The player's answer brings the next repaint.
    if (begin == end) {
        if (begin == 0)
            showLastDay();
        return;
    }
    // The background above is filled in widget coordinates; all drawing from here on uses map
    // coordinates.
    painter.setTransform(m_transform);

    const QFont oldFont = painter.font();
    painter.setFont(m_font);
    for (QArchMapBar *bar : std::as_const(m_bars))
        bar->paint(&painter, begin, end);
    painter.setFont(oldFont);

    if (m_pressX != m_currentX) {
        QColor band = palette().color(foregroundRole());
        band.setAlpha(120);
        painter.fillRect(QRect(QPoint(std::min(m_pressX, m_currentX), m_mapRect.top()),
                               QPoint(std::max(m_pressX, m_currentX), m_mapRect.bottom())),
                         band);
    }
    // Drawn after the bars and the band, so the cursor stays visible above them.
    if (m_cursorTime > 0) {
        const int x = xOfTime(m_cursorTime);
        const QRectF cursor(x - 1, m_mapRect.top(), 2, m_mapRect.bottom());
        painter.fillRect(cursor, Qt::white);
        painter.setPen(QPen(Qt::darkRed));
        painter.drawRect(cursor);
    }
}

void QArchMapBarWidget::resizeEvent(QResizeEvent *)
{
    // doLayout() takes the row width from m_mapRect, so the transform must be updated first.
    updateTransform();
    doLayout();
}

void QArchMapBarWidget::showEvent(QShowEvent *)
{
    // The bars are built after the same delay as on a view change, because their layout depends on
    // the cameras' subscribers.
    QTimer::singleShot(SettleMs, this, &QArchMapBarWidget::onDeviceChanged);
}

void QArchMapBarWidget::hideEvent(QHideEvent *)
{
    // A hidden widget keeps no bars, so it holds no cameras or maps and gets no map notifications;
    // showing it builds them again.
    clearBars();
    doLayout();
}

void QArchMapBarWidget::showTimeToolTip(const QPoint &globalPos, const QString &text, qint64 first,
                                        qint64 second)
{
    // A time of 0 means "not given": with text "Yard" and only `first` set, the tip is "Yard : "
    // and one date. The dash appears only between two times.
    QString tip;
    if (!text.isEmpty())
        tip = text + QStringLiteral(" : ");
    if (first != 0)
        tip += QCoreTimeUtils::fromMSecs(first).toString(Qt::TextDate);
    if (first != 0 && second != 0)
        tip += QStringLiteral(" - ");
    if (second != 0)
        tip += QCoreTimeUtils::fromMSecs(second).toString(Qt::TextDate);
    QToolTip::showText(globalPos, tip, this);
}
