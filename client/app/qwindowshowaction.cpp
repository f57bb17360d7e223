/*
 * Sets up an action that toggles one window between minimised and restored. The constructor looks
 * the window object up once and connects the trigger only if it was found; showWindow() then works
 * on that object without asking the manager again.
 */
#include "client/app/qwindowshowaction.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/windowmanagerinterface.h"

#include <QtWidgets/QWidget>

QWindowShowAction::QWindowShowAction(KivInterface *application, const QString &name,
                                     const QContextData &params, QObject *parent)
    : QAction(parent), m_application(application), m_icon(QStringLiteral("monitor")), m_window(name)
{
    Q_UNUSED(params);
    WindowManagerInterface *windows = m_application ? m_application->windows() : nullptr;
    m_object = windows ? windows->toObject(m_window) : nullptr;
    m_text = windows ? windows->windowTitle(m_window) : m_window;
    setText(m_text);
    if (IconManagerInterface *icons = m_application ? m_application->icons() : nullptr)
        setIcon(icons->icon(m_icon, IconManagerInterface::Plain));

    if (m_object) {
        setEnabled(true);
        connect(this, &QAction::triggered, this, &QWindowShowAction::showWindow);
    } else {
        setEnabled(false);
    }
}

QWindowShowAction::~QWindowShowAction() = default;

void QWindowShowAction::showWindow()
{
    // Null when the window has been destroyed since construction or is not a widget; the trigger
    // then does nothing.
    auto *window = qobject_cast<QWidget *>(m_object.data());
    if (!window)
        return;
    if (!window->isMinimized()) {
        window->showMinimized();
    } else {
        // This also clears the maximised state, so a window maximised before it was minimised
        // comes back at normal size.
        window->showNormal();
        window->activateWindow();
    }
}
