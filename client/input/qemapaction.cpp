/*
 * Takes the icon and text of one e-map from the e-map manager when constructed and, when
 * triggered, sets that e-map as the view of a window. The target comes from the context parameters
 * or is looked up at the trigger.
 */
#include "client/input/qemapaction.h"

#include "client/base/emapmanagerinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/qitemcontext.h"
#include "client/base/windowmanagerinterface.h"
#include "client/base/windowstateinterface.h"

QEmapAction::QEmapAction(KivInterface *application, const QString &name, const QContextData &params,
                         QObject *parent)
    : QAction(parent), m_application(application), m_id(name),
      m_window(QItemContext(params).window())
{
    EmapManagerInterface *emaps = m_application ? m_application->emaps() : nullptr;
    IconManagerInterface *icons = m_application ? m_application->icons() : nullptr;
    if (emaps) {
        if (icons)
            setIcon(icons->icon(emaps->emapIcon(m_id), 0));
        setText(emaps->emapText(m_id));
    }
    connect(this, &QAction::triggered, this, &QEmapAction::showEmap);
}

void QEmapAction::showEmap()
{
    WindowManagerInterface *windows = m_application ? m_application->windows() : nullptr;
    if (!windows)
        return;
    // Resolved at each trigger, so an action without a fixed window follows whichever window is
    // current then, not the one current at construction.
    const QString window = m_window.isEmpty() ? windows->current() : m_window;
    windows->windowState(window)->setView(m_id);
}
