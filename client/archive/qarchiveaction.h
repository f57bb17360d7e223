#pragma once

#include "client/base/qitemcontext.h"

#include <QtGui/QAction>

class KivInterface;

// One playback command ("play", "play_x2", "play_max", "play_back",
// "step_forward", "step_back", "stop") for the archive player named by the
// action's context ("archnum"), or, when the context names none, by the
// current window's context; the number goes through the archive browser's
// rule (QKivArchivePlayerView::shownPlayer), so that where neither names a
// player, or one the archive lacks, the action acts on the player the
// browser shows (player 0). The icon shows whether that player is in the
// state the command produces ("on_" variant) or not ("off_" variant).
// GUI thread only.
class QArchiveAction : public QAction
{
    Q_OBJECT

public:
    QArchiveAction(KivInterface *app, const QString &name, const QContextData &context,
                   QObject *parent = nullptr);

    // The player state the command produces; -1 for an unknown name.
    int type() const { return m_type; }
    QString name() const { return m_name; }
    QItemContext context() const { return m_context; }

    // The actions' names, texts and states, in the registry's order.
    struct Command
    {
        const char *name;
        const char *text;
        int type;
    };
    static const QList<Command> &commands();

public slots:
    void performAction();

private slots:
    void resetIcon();
    void changeCurrentContext(const QString &window);

private:
    QObject *playerObject(int number) const;
    // The player the command goes to now.
    int playerNumber() const;
    // Makes `number` the player whose state the icon shows.
    void bindPlayer(int number);

    KivInterface *m_app;
    QItemContext m_context;
    int m_boundPlayer = -1; // -1 while the icon follows no player
    int m_type = -1;
    QString m_name;
};
