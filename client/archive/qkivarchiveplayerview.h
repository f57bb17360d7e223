#pragma once

#include "client/base/qitemcontext.h"
#include "client/base/qviewwidget.h"

#include <QtCore/QTimer>

class ArchiveInterface;
class ArchivePlayerInterface;
class QArchMapFullWidget;
class QBoxLayout;
class QLabel;
class QToolButton;

// The view that controls one archive player ("archnum" of its context,
// player 0 when that names none): the time map and scale across the top and
// a row of controls below (status message, step and playback buttons, AVI
// export, whole day, calendar, range extension). When the view is taller
// than wide the map turns and the controls stack. It persists nothing.
// GUI thread only.
class QKivArchivePlayerView : public QViewWidget
{
    Q_OBJECT

public:
    static constexpr qint64 DayMs = 86400000;
    // How long the tiles of a view just shown may take to put their cameras
    // on screen: a play command before then is checked again after it.
    static constexpr int TilesSettleMs = 1000;

    QKivArchivePlayerView(KivInterface *app, const QString &id, LocalSettingsInterface *local,
                          GlobalSettingsInterface *global, const QContextData &context,
                          QWidget *parent = nullptr);

    // The player that a view whose context names player `number` ("archnum",
    // -1 for none) shows: that one when the archive has it, else player 0.
    // The archive actions act on the same player, so that a key acts on what
    // the browser shows.
    static int shownPlayer(ArchiveInterface *archive, int number);

    int playerNumber() const { return m_playerNumber; }
    bool isVertical() const { return m_vertical; }
    QObject *player() const { return m_player; }
    QArchMapFullWidget *mapWidget() const { return m_mapWidget; }
    QLabel *messageLabel() const { return m_messageLabel; }
    // Shown for TilesSettleMs: a camera not on screen now will not come by itself.
    bool hasSettled() const { return m_settled; }
    QBoxLayout *controlsLayout() const { return m_controlsLayout; }

public slots:
    void stepForw();
    void stepBack();
    void playX1();
    void playX2();
    void playMax();
    void playBack();
    void stop();
    void playerStateChanged();
    void updateButtonIcons();
    void showCalendar();
    void extendMapRangeButton();
    void showAllDay();
    void showMessage(const QString &text);
    void exportAvi();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setupForm();
    QToolButton *addButton(QBoxLayout *layout, const char *object, const QString &text,
                           const QString &toolTip, const QString &icon, bool large);
    ArchivePlayerInterface *playerIf() const;
    // The player, unless no camera of its is on screen to play: then none,
    // and the status line says that there is nothing to play. Before the
    // tiles have settled the player plays, and is checked once they have.
    ArchivePlayerInterface *playablePlayer();
    void onTilesSettled();
    // Stops a player that plays with nothing to play, saying so.
    void refuseNothingToPlay(ArchivePlayerInterface *player);

    bool m_vertical = false;
    bool m_settled = false;
    bool m_checkWhenSettled = false;
    QTimer m_settleTimer;
    int m_playerNumber = 0;
    QItemContext m_context;
    QObject *m_player = nullptr;

    QArchMapFullWidget *m_mapWidget = nullptr;
    QWidget *m_controls = nullptr;
    QBoxLayout *m_controlsLayout = nullptr;
    QLabel *m_messageLabel = nullptr;
    QToolButton *m_stepBackButton = nullptr;
    QToolButton *m_stepForwButton = nullptr;
    QToolButton *m_playBackButton = nullptr;
    QToolButton *m_stopButton = nullptr;
    QToolButton *m_playX1Button = nullptr;
    QToolButton *m_playX2Button = nullptr;
    QToolButton *m_playMaxButton = nullptr;
    QToolButton *m_exportAviButton = nullptr;
    QToolButton *m_showAllDayButton = nullptr;
    QToolButton *m_calendarButton = nullptr;
    QToolButton *m_extendMapRangeButton = nullptr;
};
