#pragma once

#include "client/archive/qarchmapanimation.h"
#include "core/app/qcorecallback.h"

#include <QtCore/QList>
#include <QtCore/QTimer>
#include <QtGui/QFont>
#include <QtGui/QTransform>
#include <QtWidgets/QWidget>

class ArchiveInterface;
class ArchivePlayerInterface;
class IfDeviceManager;
class IfObjectManager;
class IfUnknownObject;
class KivInterface;
class QArchMapBar;

// The time map of one archive player: one bar per device that has cameras in
// the player's archive and one per camera on screen, the player's position
// as a cursor, event markers and a status message. A click picks a camera
// and seeks, a drag selects a new range, the wheel scrolls the range.
//
// Horizontal (1): time runs left to right, bars stack downwards. Vertical
// (2): the same picture turned by 90 degrees (time downwards, bars from the
// right edge leftwards). Every bar and time coordinate is in the unturned
// "map" rectangle.
//
// GUI thread only; device and archive map notifications arrive queued on
// the GUI thread.
class QArchMapBarWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int BarHeight = 10;
    static constexpr int TallBarHeight = 20;
    // A release within this many pixels of the press is a click.
    static constexpr int ClickSlopPx = 5;
    // A drag over no more than this many milliseconds changes nothing.
    static constexpr qint64 MinDragMs = 1000;
    static constexpr int PositionPollMs = 100;
    // "Waiting for data ..." only once a playing player has brought no
    // picture for this long: at the fastest speed playback empties what the
    // recorder sent and waits for the next pictures many times a second, and
    // the position that moves on says more than a word that flickers.
    static constexpr int WaitingTextDelayMs = 1500;
    // Delay that lets a new view subscribe its streams before the bars follow.
    static constexpr int SettleMs = 500;

    explicit QArchMapBarWidget(KivInterface *app, QWidget *parent = nullptr);
    ~QArchMapBarWidget() override;

    void setDeviceManager(IfDeviceManager *deviceManager);
    void setArchive(ArchiveInterface *archive) { m_archive = archive; }
    void setObjectManager(IfObjectManager *objectManager) { m_objectManager = objectManager; }
    void setPlayerNumber(int n);
    void setOrientation(int orientation);

    int playerNumber() const { return m_playerNumber; }
    int orientation() const { return m_orientation; }
    const QList<QArchMapBar *> &bars() const { return m_bars; }
    QRect mapRect() const { return m_mapRect; }
    QTransform mapTransform() const { return m_transform; }
    qint64 cursorTime() const { return m_cursorTime; }
    QString message() const { return m_message; }
    bool isPolling() const { return m_timerId != 0; }
    // The range shown now, and the range it slides to.
    qint64 shownBegin() const { return m_beginAnimation.currentTime64(); }
    qint64 shownEnd() const { return m_endAnimation.currentTime64(); }
    qint64 targetBegin() const { return m_beginAnimation.endTime64(); }
    qint64 targetEnd() const { return m_endAnimation.endTime64(); }
    // Test seam: the length of the slide to a new range.
    void setAnimationDuration(int ms);
    // Test seam: how long no picture comes before the text says so.
    void setWaitingTextDelay(int ms) { m_waitTimer.setInterval(ms); }

    // Time under a map x, and map x of a time, for the range shown now.
    qint64 timeAt(int x) const;
    int xOfTime(qint64 time) const;
    // Follows the player's position: re-centres the range when the
    // position leaves it and moves the cursor.
    void setCursorTime(qint64 position);
    // Asks for the range from 23 hours before to 1 hour after the start of
    // the current local hour.
    void showLastDay();
    // Rebuilds the bars from the device manager (also onDeviceChanged).
    void rebuildBars();
    // Whether a camera of the player's is on screen now (its channel has a
    // subscriber), so that playing has something to play.
    bool showsCamera() const;
    // The status line says that there is nothing to play, until the player's
    // position or state moves on.
    void showNothingToPlay();

signals:
    void showMessage(const QString &text);
    void ensureVisibleSelectedBarAt(const QPoint &point);

public slots:
    void setMapRange(qint64 from, qint64 to);

private slots:
    void onMapRangeChanged(qint64 from, qint64 to);
    void onCurrentVideoChannelChanged();
    void onCurrentViewChanged();
    void onSyncingChanged();
    void onDeviceChanged();
    void onStateChanged();
    void setEventsForMapBars();
    void doLayout();
    void onWaitedLong();

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void onDeviceNotify(IfUnknownObject *object, qint64 flags);
    void clearBars();
    void updateTransform();
    void updateMessage();
    // The status text for the player as it is now.
    QString messageText();
    // Whether the player waits for pictures that have not come for a while;
    // (re)starts or stops the wait for that as needed.
    bool waitedLong();
    void stopPolling();
    QPoint toMap(const QPointF &widgetPoint) const;
    QArchMapBar *barAt(const QPoint &mapPoint) const;
    void showTimeToolTip(const QPoint &globalPos, const QString &text, qint64 first, qint64 second);

    KivInterface *m_app;
    QFont m_font;
    QObject *m_player = nullptr;
    ArchivePlayerInterface *m_playerIf = nullptr;
    ArchiveInterface *m_archive = nullptr;
    QList<QArchMapBar *> m_bars;
    QTransform m_transform;
    int m_orientation = 1;
    QArchMapAnimation m_beginAnimation;
    QArchMapAnimation m_endAnimation;
    IfDeviceManager *m_deviceManager = nullptr;
    IfObjectManager *m_objectManager = nullptr;
    QCoreCallback m_callbacks;
    int m_timerId = 0;
    // Runs while a playing player waits for pictures; restarted by every
    // move of the position, which a picture makes.
    QTimer m_waitTimer;
    bool m_waitedLong = false;
    bool m_nothingToPlay = false;
    int m_playerNumber = -1;
    int m_pressX = 0;
    int m_currentX = 0;
    bool m_pressed = false;
    qint64 m_cursorTime = 0;
    QRect m_mapRect;
    QString m_message;
};
