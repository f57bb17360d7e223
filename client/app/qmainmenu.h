#pragma once

#include "client/base/mainmenuinterface.h"

#include <QtCore/QPointer>

class KivInterface;

// The main-menu list of the client (see MainMenuInterface). A member of the
// application object; GUI thread only.
class QMainMenu : public QObject, public MainMenuInterface
{
    Q_OBJECT
    Q_INTERFACES(MainMenuInterface)

public:
    explicit QMainMenu(KivInterface *application, QObject *parent = nullptr);
    ~QMainMenu() override;

    QList<QAction *> actions() const override;
    void addAction(QAction *action) override;
    // Has the action registry make the named action (parented to this menu,
    // empty params) and adds it; an unknown name or a refused action changes
    // nothing.
    Q_INVOKABLE void addAction(const QString &actionName);

signals:
    void actionsChanged();

private:
    KivInterface *m_application;
    // Not owned: an action deleted by its owner simply drops out.
    QList<QPointer<QAction>> m_actions;
};
