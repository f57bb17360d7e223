/*
 * Builds the archive player's panel, a map above a row of buttons, and turns clicks into commands
 * for one player of the archive. Play and step commands first pass a check that a camera of the
 * player's is on screen; stopping does not. While the view has only just been shown, that check is
 * put off: the command goes through, and a timer repeats the check once the tiles have had time to
 * take their cameras. State flows back through the player's signal, which repaints the button
 * icons. The player's number is settled at construction and used for every later lookup.
 */
#include "client/archive/qkivarchiveplayerview.h"

#include "client/app/qiconmanager.h"
#include "client/app/kivcore.h"
#include "client/archive/qarchivecalendardialog.h"
#include "client/archive/qarchmapbarwidget.h"
#include "client/archive/qarchmapfullwidget.h"
#include "client/archive/qexportavidialog.h"
#include "client/base/archiveinterface.h"
#include "client/base/cmdlineinterface.h"
#include "client/base/currentiteminterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "core/app/ifapp.h"
#include "core/app/qcoretimeutils.h"

#include <QtCore/QDateTime>
#include <QtGui/QIcon>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QToolButton>

#include <iterator>
#include <memory>
#include <utility>

QKivArchivePlayerView::QKivArchivePlayerView(KivInterface *app, const QString &id,
                                             LocalSettingsInterface *local,
                                             GlobalSettingsInterface *global,
                                             const QContextData &context, QWidget *parent)
    : QViewWidget(app, id, local, global, context, parent), m_context(context)
{
    // Must come first: the code below hides buttons, sets up the map and connects signals of
    // widgets that are created here.
    setupForm();
    // Only configured here; showEvent starts it and hideEvent stops it, so it measures time since
    // the view was shown, not since it was built.
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(TilesSettleMs);
    connect(&m_settleTimer, &QTimer::timeout, this, &QKivArchivePlayerView::onTilesSettled);

    ArchiveInterface *archive = app ? app->archive() : nullptr;
    // Settled before the map and the player object are fetched, so that both, and playerIf later,
    // use the same valid number.
    m_playerNumber = shownPlayer(archive, m_context.archNumber());

    CmdLineInterface *options = app ? app->cmdLine() : nullptr;
    // Backward play and single steps are offered only when the option is set. Without an
    // application or options the three buttons are hidden as well.
    if (!options || !options->value(QStringLiteral("kiv.playBack"), false).toBool()) {
        m_playBackButton->hide();
        m_stepBackButton->hide();
        m_stepForwButton->hide();
    }

    IfApp *core = app ? app->core() : nullptr;
    m_mapWidget->init(app, deviceManager(app), core ? core->objectManager() : nullptr, archive,
                      m_playerNumber);
    m_player = archive ? archive->playerObject(m_playerNumber) : nullptr;

    connect(m_mapWidget, &QArchMapFullWidget::showMessage, this,
            &QKivArchivePlayerView::showMessage);
    // Connected by name, so this file need not know the player's concrete class. The names are
    // matched only at run time: renaming the signal or the slot still compiles, but the icons
    // would stop following the state.
    if (m_player)
        connect(m_player, SIGNAL(stateChanged()), this, SLOT(playerStateChanged()));
    connect(m_playBackButton, &QToolButton::clicked, this, &QKivArchivePlayerView::playBack);
    connect(m_playMaxButton, &QToolButton::clicked, this, &QKivArchivePlayerView::playMax);
    connect(m_playX1Button, &QToolButton::clicked, this, &QKivArchivePlayerView::playX1);
    connect(m_playX2Button, &QToolButton::clicked, this, &QKivArchivePlayerView::playX2);
    connect(m_stepForwButton, &QToolButton::clicked, this, &QKivArchivePlayerView::stepForw);
    connect(m_stepBackButton, &QToolButton::clicked, this, &QKivArchivePlayerView::stepBack);
    connect(m_stopButton, &QToolButton::clicked, this, &QKivArchivePlayerView::stop);
    connect(m_calendarButton, &QToolButton::clicked, this, &QKivArchivePlayerView::showCalendar);
    connect(m_extendMapRangeButton, &QToolButton::clicked, this,
            &QKivArchivePlayerView::extendMapRangeButton);
    connect(m_showAllDayButton, &QToolButton::clicked, this, &QKivArchivePlayerView::showAllDay);
    connect(m_exportAviButton, &QToolButton::clicked, this, &QKivArchivePlayerView::exportAvi);
}

// Falls back to player 0 for a number out of range. With two players, 1 stays 1, while 2 and -1
// become 0. Without an archive the count is 0, so the result is 0 too, and callers still have to
// test for a missing player.
int QKivArchivePlayerView::shownPlayer(ArchiveInterface *archive, int number)
{
    const int count = archive ? archive->playerCount() : 0;
    return number >= 0 && number < count ? number : 0;
}

QToolButton *QKivArchivePlayerView::addButton(QBoxLayout *layout, const char *object,
                                              const QString &text, const QString &toolTip,
                                              const QString &icon, bool large)
{
    // Parented to the controls widget directly, because the row layouts passed in are not yet part
    // of a widget's layout when their buttons are added. So m_controls has to exist before the
    // first call.
    auto *button = new QToolButton(m_controls);
    button->setObjectName(QLatin1String(object));
    button->setText(text);
    button->setToolTip(toolTip);
    button->setIcon(kivIcon(application(), icon));
    if (large)
        button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    layout->addWidget(button);
    return button;
}

void QKivArchivePlayerView::setupForm()
{
    setObjectName(QStringLiteral("QKivArchivePlayerView"));
    resize(873, 278);
    setWindowTitle(tr("Archive Player"));

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_mapWidget = new QArchMapFullWidget(this);
    m_mapWidget->setObjectName(QStringLiteral("mapWidget"));
    m_mapWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout->addWidget(m_mapWidget);

    m_controls = new QWidget(this);
    m_controls->setObjectName(QStringLiteral("archiveControlsWidget"));
    // Minimum here against Expanding for the map: when the view grows in height, the map takes the
    // extra space and the buttons keep theirs.
    m_controls->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    layout->addWidget(m_controls);

    m_controlsLayout = new QHBoxLayout(m_controls);
    m_controlsLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    m_controlsLayout->setSpacing(5);
    m_controlsLayout->setContentsMargins(5, 3, 5, 3);

    m_messageLabel = new QLabel(m_controls);
    m_messageLabel->setObjectName(QStringLiteral("archiveMessageLabel"));
    // Messages are shown literally, even when a text contains something that looks like markup.
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_messageLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_controlsLayout->addWidget(m_messageLabel, 1);

    auto *steps = new QHBoxLayout();
    steps->setObjectName(QStringLiteral("horizontalLayout_2"));
    steps->setSpacing(3);
    steps->setContentsMargins(3, 0, 3, 0);
    m_stepBackButton = addButton(steps, "stepBackButton", tr("Step back"), tr("Step Back"),
                                 QStringLiteral("step_back"), false);
    m_stepForwButton = addButton(steps, "stepForwButton", tr("Step Forward"), tr("Step Forward"),
                                 QStringLiteral("step_forward"), false);
    m_controlsLayout->addLayout(steps);

    auto *play = new QHBoxLayout();
    play->setObjectName(QStringLiteral("horizontalLayout"));
    play->setSpacing(3);
    m_playBackButton = addButton(play, "playBackButton", tr("Play Back"), tr("Play Back"),
                                 QStringLiteral("play_back"), true);
    m_stopButton = addButton(play, "stopButton", tr("Stop"), tr("Stop"),
                             QStringLiteral("stop"), true);
    m_playX1Button = addButton(play, "playX1Button", tr("Play X1"), tr("Play X1"),
                               QStringLiteral("play"), true);
    m_playX2Button = addButton(play, "playX2Button", tr("Play X2"), tr("Play X2"),
                               QStringLiteral("play_x2"), true);
    m_playMaxButton = addButton(play, "playMaxButton", tr("Play Max"), tr("Play Max"),
                                QStringLiteral("play_max"), true);
    m_controlsLayout->addLayout(play);

    m_controlsLayout->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Index 3 is the spacer just added, after the label (0), the steps (1) and the play buttons
    // (2). It gets the same stretch as the label, so spare width is shared on both sides of the
    // buttons. Inserting an item before it means changing this index.
    m_controlsLayout->setStretch(3, 1);

    auto *range = new QHBoxLayout();
    range->setObjectName(QStringLiteral("horizontalLayout_4"));
    range->setSpacing(10);
    range->setContentsMargins(10, 0, 10, 0);
    m_exportAviButton = addButton(
        range, "exportAviButton", tr("Export video sequence to  AVI file"),
        tr("Export video sequence to  AVI file"), QStringLiteral("export_avi"), false);
    m_showAllDayButton = addButton(range, "showAllDayButton", tr("Show all day"),
                                   tr("Show all day"), QStringLiteral("day"), false);
    m_calendarButton = addButton(range, "calendarButton", QString(), tr("Show calendar"),
                                 QStringLiteral("calendar"), false);
    auto *separator = new QFrame(m_controls);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Plain);
    separator->setLineWidth(2);
    range->addWidget(separator);
    m_extendMapRangeButton
        = addButton(range, "extendMapRangeButton", QString(), tr("Extend map range"),
                    QStringLiteral("extend"), false);
    m_controlsLayout->addLayout(range);
}

// Looks the interface up again on each call instead of keeping it. Null when construction found no
// player object or there is no archive, so every caller tests the result.
ArchivePlayerInterface *QKivArchivePlayerView::playerIf() const
{
    ArchiveInterface *archive = application() ? application()->archive() : nullptr;
    return m_player && archive ? archive->player(m_playerNumber) : nullptr;
}

// A step needs a picture just as playing does, so it goes through the same camera check; a null
// player means the command was refused or there is none.
void QKivArchivePlayerView::stepForw()
{
    if (ArchivePlayerInterface *player = playablePlayer())
        player->stepForw();
}

void QKivArchivePlayerView::stepBack()
{
    if (ArchivePlayerInterface *player = playablePlayer())
        player->stepBack();
}

void QKivArchivePlayerView::playX1()
{
    if (ArchivePlayerInterface *player = playablePlayer())
        player->playX1();
}

void QKivArchivePlayerView::playX2()
{
    if (ArchivePlayerInterface *player = playablePlayer())
        player->playX2();
}

void QKivArchivePlayerView::playMax()
{
    if (ArchivePlayerInterface *player = playablePlayer())
        player->playMax();
}

void QKivArchivePlayerView::playBack()
{
    if (ArchivePlayerInterface *player = playablePlayer())
        player->playBack();
}

// Returns the player a play or step command may go to, or null when the command must not be sent.
// With a camera shown it passes at once; with none, it passes provisionally until the tiles have
// settled, and after that it is refused with a message.
ArchivePlayerInterface *QKivArchivePlayerView::playablePlayer()
{
    ArchivePlayerInterface *player = playerIf();
    if (!player || m_mapWidget->barWidget()->showsCamera())
        return player;
    if (!m_settled) {
        // The tiles of a view shown a moment ago may not have taken their
        // cameras yet.
        m_checkWhenSettled = true;
        return player;
    }
    refuseNothingToPlay(player);
    return nullptr;
}

void QKivArchivePlayerView::refuseNothingToPlay(ArchivePlayerInterface *player)
{
    // No camera of the player's on screen (none chosen, or none connected,
    // for example after a refused login): the player would wait for pictures
    // that nothing asks for. It stands still, and the status line says why.
    if (player->state() < ArchivePlayerInterface::Stopped)
        player->stop();
    m_mapWidget->barWidget()->showNothingToPlay();
}

// Runs once the settle time has passed without the view being hidden. From then on playablePlayer
// decides at once.
void QKivArchivePlayerView::onTilesSettled()
{
    m_settled = true;
    // Reads and clears the flag in one step: only a command let through provisionally during this
    // showing causes a check, and only one.
    if (!std::exchange(m_checkWhenSettled, false))
        return;
    ArchivePlayerInterface *player = playerIf();
    // The state is asked again because the player may have been stopped since the command; then
    // there is nothing to refuse and no message appears.
    if (player && player->state() < ArchivePlayerInterface::Stopped
        && !m_mapWidget->barWidget()->showsCamera())
        refuseNothingToPlay(player);
}

void QKivArchivePlayerView::showEvent(QShowEvent *event)
{
    QViewWidget::showEvent(event);
    // Starting a running timer begins its interval anew, so the settle time counts from the latest
    // show event.
    m_settleTimer.start();
}

void QKivArchivePlayerView::hideEvent(QHideEvent *event)
{
    // Hidden, the tiles let their cameras go: a player that plays on waits
    // for them (see QKivArchivePlayer), it is not refused.
    m_settleTimer.stop();
    // The next showing has to wait for its tiles afresh. The pending check is dropped with it, or
    // a command from before the hiding could be refused after the view comes back.
    m_settled = false;
    m_checkWhenSettled = false;
    QViewWidget::hideEvent(event);
}

// Skips the camera check on purpose: a player waiting for pictures with no camera on screen must
// still be stoppable.
void QKivArchivePlayerView::stop()
{
    if (ArchivePlayerInterface *player = playerIf())
        player->stop();
}

// The signal carries no state, so the icons are drawn from what the player reports now. When
// several changes are merged into one notice, the result is still current.
void QKivArchivePlayerView::playerStateChanged()
{
    updateButtonIcons();
}

// Shows the current state by giving its button the On icon. State 1, for example, lights the x2
// button and leaves the other six plain.
void QKivArchivePlayerView::updateButtonIcons()
{
    IconManagerInterface *icons = application() ? application()->icons() : nullptr;
    if (!icons)
        return;
    // In the order of the player states 0 to 6.
    const struct
    {
        QToolButton *button;
        const char *icon;
    } buttons[] = {
        {m_playX1Button, "play"},
        {m_playX2Button, "play_x2"},
        {m_playMaxButton, "play_max"},
        {m_playBackButton, "play_back"},
        {m_stepForwButton, "step_forward"},
        {m_stepBackButton, "step_back"},
        {m_stopButton, "stop"},
    };
    // All are reset first, since the button lit before is not remembered.
    for (const auto &b : buttons)
        b.button->setIcon(icons->icon(QLatin1String(b.icon), IconManagerInterface::Plain));
    ArchivePlayerInterface *player = playerIf();
    const int state = player ? player->state() : -1;
    // No player gives -1, and a state past the last entry has no button; in both cases every icon
    // stays plain.
    if (state >= 0 && state < int(std::size(buttons)))
        buttons[state].button->setIcon(
            icons->icon(QLatin1String(buttons[state].icon), IconManagerInterface::On));
}

void QKivArchivePlayerView::showCalendar()
{
    // Has no parent, so this pointer alone owns the dialog and frees it on every way out.
    const auto dialog = std::make_unique<QArchiveCalendarDialog>();
    ArchivePlayerInterface *player = playerIf();
    if (!player)
        return;
    dialog->setDateRange(player->minTime(), player->maxTime());
    if (dialog->exec() != QDialog::Accepted)
        return;
    const qint64 begin = dialog->rangeBegin();
    const qint64 end = dialog->rangeEnd();
    // A 0 at either end counts as no range chosen, and the map keeps the one it has.
    if (begin != 0 && end != 0)
        player->setMapRange(begin, end);
}

// Widens the range by a fifth of its length at each end: 10:00 to 15:00 gives a step of one hour
// and becomes 9:00 to 16:00, 1.4 times as long.
void QKivArchivePlayerView::extendMapRangeButton()
{
    ArchivePlayerInterface *player = playerIf();
    if (!player)
        return;
    const qint64 b = player->mapBegin();
    const qint64 e = player->mapEnd();
    const qint64 d = (e - b) / 5;
    // The division drops the remainder, so an empty range, or one shorter than 5 ms, gives 0 and
    // is left alone.
    if (d != 0)
        player->setMapRange(b - d, e + d);
}

// Sets the map to today from local midnight to local midnight, including the hours still to come.
void QKivArchivePlayerView::showAllDay()
{
    ArchivePlayerInterface *player = playerIf();
    if (!player)
        return;
    const qint64 local = QCoreTimeUtils::utcToLocalMSecs(QDateTime::currentMSecsSinceEpoch());
    // Rounds down in local time, as rounding UTC would find the wrong midnight. Two hours ahead of
    // UTC, 23:30 UTC on the 1st is 1:30 on the 2nd; midnight of the 2nd goes back to UTC as 22:00
    // on the 1st.
    const qint64 midnight = local / DayMs * DayMs;
    player->setMapRange(QCoreTimeUtils::localToUtcMSecs(midnight),
                        QCoreTimeUtils::localToUtcMSecs(midnight + DayMs));
}

void QKivArchivePlayerView::showMessage(const QString &text)
{
    m_messageLabel->setText(text);
}

void QKivArchivePlayerView::exportAvi()
{
    CurrentItemInterface *current = application() ? application()->current() : nullptr;
    // The export works on the current camera, so without one the user is told and no dialog opens.
    if (!current || current->videoChannel().isEmpty()) {
        QMessageBox::warning(this, tr("Warning!"), tr("Current camera is not set!"),
                             QMessageBox::Ok);
        return;
    }
    QExportAviDialog dialog(application(), playerIf(), this);
    dialog.exec();
}

// Puts the controls in a column when the view is taller than wide, and in a row when it is wider
// than tall. A square view keeps what it had: 300x400 turns vertical, 400x400 stays so, 500x400
// turns back. The flag limits the relayout to real changes, not every resize.
void QKivArchivePlayerView::resizeEvent(QResizeEvent *event)
{
    QViewWidget::resizeEvent(event);
    if (!m_vertical && width() < height()) {
        m_mapWidget->setOrientation(2);
        m_controlsLayout->setDirection(QBoxLayout::TopToBottom);
        m_vertical = true;
    } else if (m_vertical && height() < width()) {
        m_mapWidget->setOrientation(1);
        m_controlsLayout->setDirection(QBoxLayout::LeftToRight);
        m_vertical = false;
    }
}
