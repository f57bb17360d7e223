/*
 * Sets up an action that makes one window current through the window manager. Title and icon are
 * read once in the constructor, so a later change of title does not show. setCurrent() asks the
 * application for the manager again and passes it the stored name.
 */
#include "client/app/qwindowcurraction.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/windowmanagerinterface.h"

QWindowCurrAction::QWindowCurrAction(KivInterface *application, const QString &name,
                                     const QContextData &params, QObject *parent)
    : QAction(parent), m_application(application), m_icon(QStringLiteral("monitor"))
{
    Q_UNUSED(params);
    // Only the first dot separates: "current.window.n1" has it at 7, so the window is "window.n1".
    // Without a dot the window name is empty.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    m_window = dot < 0 ? QString() : name.mid(dot + 1);

    WindowManagerInterface *windows = m_application ? m_application->windows() : nullptr;
    m_text = windows ? windows->windowTitle(m_window) : m_window;
    setText(m_text);
    if (IconManagerInterface *icons = m_application ? m_application->icons() : nullptr)
        setIcon(icons->icon(m_icon, IconManagerInterface::Plain));

    if (windows && windows->toObject(m_window)) {
        setEnabled(true);
        connect(this, &QAction::triggered, this, &QWindowCurrAction::setCurrent);
    } else {
        setEnabled(false);
    }
}

QWindowCurrAction::~QWindowCurrAction() = default;

void QWindowCurrAction::setCurrent()
{
    if (WindowManagerInterface *windows = m_application ? m_application->windows() : nullptr)
        windows->setCurrent(m_window);
}
