/*
 * Holds one window's view name and context data. A changed view is announced by the state's own
 * signal and then through the manager, which adds the window name.
 */
#include "client/app/qwindowstate.h"

#include "client/app/qwindowmanager.h"

QWindowState::QWindowState(QWindowManager *manager, const QString &windowName, QObject *parent)
    : QObject(parent), m_windowName(windowName), m_manager(manager)
{
}

QWindowState::~QWindowState() = default;

QString QWindowState::view() const
{
    return m_view;
}

QContextData QWindowState::contextData() const
{
    return m_context;
}

void QWindowState::setContextData(const QContextData &data)
{
    m_context = data;
}

void QWindowState::reset()
{
    // Emits nothing, unlike setView(). Setting the former view again afterwards counts as a
    // change.
    m_view.clear();
}

void QWindowState::setView(const QString &view)
{
    if (view == m_view)
        return;
    m_view = view;
    emit currentViewChanged(view);
    if (m_manager)
        m_manager->emitCurrentViewChanged(m_windowName, view);
}
