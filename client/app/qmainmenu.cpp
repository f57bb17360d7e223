/*
 * Keeps menu actions in the order they were added, with both ways of adding ending in the pointer
 * overload, which ignores null and duplicates.
 */
#include "client/app/qmainmenu.h"

#include "client/base/actionmanagerinterface.h"
#include "client/base/kivinterface.h"

#include <QtGui/QAction>

QMainMenu::QMainMenu(KivInterface *application, QObject *parent)
    : QObject(parent), m_application(application)
{
}

QMainMenu::~QMainMenu() = default;

QList<QAction *> QMainMenu::actions() const
{
    QList<QAction *> list;
    list.reserve(m_actions.size());
    for (const QPointer<QAction> &action : m_actions) {
        // A deleted action leaves a null entry in m_actions. It is skipped here, so the result can
        // be shorter than m_actions, and actionsChanged is not emitted for the loss.
        if (action)
            list.append(action.data());
    }
    return list;
}

void QMainMenu::addAction(QAction *action)
{
    if (!action || m_actions.contains(action))
        return;
    m_actions.append(action);
    emit actionsChanged();
}

void QMainMenu::addAction(const QString &actionName)
{
    ActionManagerInterface *registry = m_application ? m_application->actions() : nullptr;
    if (!registry || !registry->contains(actionName))
        return;
    if (QAction *action = registry->createAction(this, actionName, QContextData()))
        addAction(action);
}
