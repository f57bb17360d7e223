/*
 * Toggles full screen on whichever window the window manager calls current when the action is
 * triggered. The window must be a widget and also pass QMainWindowCalls::isMainWindow(); otherwise
 * the trigger has no effect.
 */
#include "client/input/qshowfullscreenaction.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/windowmanagerinterface.h"
#include "client/input/qmainwindowcalls.h"

#include <QtWidgets/QWidget>

QShowFullScreenAction::QShowFullScreenAction(KivInterface *application, const QString &,
                                             const QContextData &, QObject *parent)
    : QAction(parent), m_application(application)
{
    setText(QStringLiteral("Show full screen"));
    if (IconManagerInterface *icons = m_application ? m_application->icons() : nullptr)
        setIcon(icons->icon(QStringLiteral("monitor"), 0));
    connect(this, &QAction::triggered, this, &QShowFullScreenAction::showFullScreen);
}

void QShowFullScreenAction::showFullScreen()
{
    WindowManagerInterface *windows = m_application ? m_application->windows() : nullptr;
    QObject *object = windows ? windows->toObject(windows->current()) : nullptr;
    auto *window = qobject_cast<QWidget *>(object);
    if (!window || !QMainWindowCalls::isMainWindow(object))
        return;
    // The state is read from the window itself, so a change made elsewhere is respected.
    // showNormal() also clears a maximized state, so a window maximized before does not return to
    // it.
    if (window->isFullScreen())
        window->showNormal();
    else
        window->showFullScreen();
}
