/*
 * Runs one named playback command on an archive player and keeps the action's icon in step with
 * that player's state. The constructor finds the command in the table, then either stays with the
 * player its context names or follows the current window. playerNumber() decides which player is
 * meant, and bindPlayer() moves the stateChanged connection to it. A trigger asks playerNumber()
 * again instead of using the bound number.
 */
#include "client/archive/qarchiveaction.h"

#include "client/archive/qkivarchiveplayerview.h"
#include "client/base/archiveinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/windowmanagerinterface.h"
#include "client/base/windowstateinterface.h"

namespace {

ArchiveInterface *archiveOf(KivInterface *app)
{
    return app ? app->archive() : nullptr;
}

// The context of a window's state, read as an item context.
QItemContext windowContext(KivInterface *app, const QString &window)
{
    WindowManagerInterface *windows = app ? app->windows() : nullptr;
    WindowStateInterface *state = windows ? windows->windowState(window) : nullptr;
    return QItemContext(state ? state->contextData() : QContextData());
}

} // namespace

const QList<QArchiveAction::Command> &QArchiveAction::commands()
{
    // The table is built once, so QT_TRANSLATE_NOOP only marks the texts; they are translated
    // where they are used, as by tr() in the constructor.
    static const QList<Command> table = {
        {"step_forward", QT_TRANSLATE_NOOP("QArchiveAction", "Step Forward"), 4},
        {"step_back", QT_TRANSLATE_NOOP("QArchiveAction", "Step Back"), 5},
        {"play_max", QT_TRANSLATE_NOOP("QArchiveAction", "Play Max"), 2},
        {"play_x2", QT_TRANSLATE_NOOP("QArchiveAction", "Play X2"), 1},
        {"play", QT_TRANSLATE_NOOP("QArchiveAction", "Play X1"), 0},
        {"play_back", QT_TRANSLATE_NOOP("QArchiveAction", "Play Back"), 3},
        {"stop", QT_TRANSLATE_NOOP("QArchiveAction", "Stop"), 6},
    };
    return table;
}

QArchiveAction::QArchiveAction(KivInterface *app, const QString &name, const QContextData &context,
                               QObject *parent)
    : QAction(parent), m_app(app), m_context(context), m_name(name)
{
    // An unknown name leaves m_type at -1 and the text empty.
    for (const Command &command : commands()) {
        if (name == QLatin1String(command.name)) {
            m_type = command.type;
            setText(tr(command.text));
            break;
        }
    }
    // The plain icon stays until a player is bound; resetIcon() then picks the on or off variant.
    if (IconManagerInterface *icons = app ? app->icons() : nullptr)
        setIcon(icons->icon(name, IconManagerInterface::Plain));
    connect(this, &QAction::triggered, this, &QArchiveAction::performAction);

    const int number = m_context.archNumber();
    WindowManagerInterface *windows = app ? app->windows() : nullptr;
    // The current window is followed only if the context names no existing player and there is a
    // window manager to follow.
    if ((number != -1 && playerObject(number)) || !windows) {
        bindPlayer(playerNumber());
        return;
    }
    // Called by hand once, because the signal reports only later changes.
    changeCurrentContext(windows->current());
    if (QObject *object = dynamic_cast<QObject *>(windows))
        connect(object, SIGNAL(currentWindowChanged(QString)), this,
                SLOT(changeCurrentContext(QString)));
}

QObject *QArchiveAction::playerObject(int number) const
{
    ArchiveInterface *archive = archiveOf(m_app);
    // -1 stands for no player and is not passed on to the archive.
    return archive && number != -1 ? archive->playerObject(number) : nullptr;
}

int QArchiveAction::playerNumber() const
{
    // The action's own number wins; the current window is asked only when there is none.
    int number = m_context.archNumber();
    if (number == -1) {
        WindowManagerInterface *windows = m_app ? m_app->windows() : nullptr;
        number = windowContext(m_app, windows ? windows->current() : QString()).archNumber();
    }
    return QKivArchivePlayerView::shownPlayer(archiveOf(m_app), number);
}

void QArchiveAction::bindPlayer(int number)
{
    // A number without a player becomes -1, so "no player" has a single value.
    if (!playerObject(number))
        number = -1;
    // Binding the same player again would connect it twice and run resetIcon() twice for each
    // change.
    if (number == m_boundPlayer)
        return;
    if (QObject *old = playerObject(m_boundPlayer))
        disconnect(old, SIGNAL(stateChanged()), this, SLOT(resetIcon()));
    // Set after the old player is disconnected, which needs the old number, and before
    // resetIcon(), which reads the new one.
    m_boundPlayer = number;
    if (QObject *player = playerObject(number)) {
        resetIcon();
        connect(player, SIGNAL(stateChanged()), this, SLOT(resetIcon()));
    }
}

void QArchiveAction::performAction()
{
    ArchiveInterface *archive = archiveOf(m_app);
    ArchivePlayerInterface *player = archive ? archive->player(playerNumber()) : nullptr;
    if (!player)
        return;
    switch (m_type) {
    case ArchivePlayerInterface::PlayX1:
        player->playX1();
        break;
    case ArchivePlayerInterface::PlayX2:
        player->playX2();
        break;
    case ArchivePlayerInterface::PlayMax:
        player->playMax();
        break;
    case ArchivePlayerInterface::PlayBack:
        player->playBack();
        break;
    case ArchivePlayerInterface::StepForward:
        player->stepForw();
        break;
    case ArchivePlayerInterface::StepBack:
        player->stepBack();
        break;
    case ArchivePlayerInterface::Stopped:
        player->stop();
        break;
    default:
        break;
    }
}

void QArchiveAction::resetIcon()
{
    ArchiveInterface *archive = archiveOf(m_app);
    ArchivePlayerInterface *player
        = archive && m_boundPlayer != -1 ? archive->player(m_boundPlayer) : nullptr;
    IconManagerInterface *icons = m_app ? m_app->icons() : nullptr;
    if (!player || !icons)
        return;
    // For "play_x2" the type is 1, so the icon is On only while the bound player's state is 1.
    setIcon(icons->icon(
        m_name, player->state() == m_type ? IconManagerInterface::On : IconManagerInterface::Off));
}

void QArchiveAction::changeCurrentContext(const QString &window)
{
    // playerNumber() looks at m_context first, so the window's context must be taken over before
    // the player is bound anew.
    const QItemContext context = windowContext(m_app, window);
    if (context.archNumber() != m_context.archNumber())
        m_context = context;
    bindPlayer(playerNumber());
}
