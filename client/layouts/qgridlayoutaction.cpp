/*
 * Ties one layout id to an action: the constructor makes the connections and calls updateLayout()
 * for the first look, later changes in the layout manager repeat that call, and a trigger sets the
 * layout as the window's view.
 */
#include "client/layouts/qgridlayoutaction.h"

#include "client/base/gridlayoutmanagerinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/windowmanagerinterface.h"
#include "client/base/windowstateinterface.h"
#include "client/layouts/qlayoutwindow.h"

QGridLayoutAction::QGridLayoutAction(KivInterface *application, const QString &name,
                                     const QItemContext &context, QObject *parent)
    : QAction(parent), m_application(application), m_layout(name), m_window(context.window()),
      m_context(context)
{
    connect(this, &QAction::triggered, this, &QGridLayoutAction::onTriggered);
    // The signal is found by name on the object behind the interface. Its arguments are dropped,
    // so a change to another layout refreshes this action too.
    if (auto *layouts = dynamic_cast<QObject *>(m_application ? m_application->layouts() : nullptr))
        connect(layouts, SIGNAL(layoutChanged(QString, int)), this, SLOT(updateLayout()));
    updateLayout();
}

void QGridLayoutAction::updateLayout()
{
    GridLayoutManagerInterface *layouts = m_application ? m_application->layouts() : nullptr;
    IconManagerInterface *icons = m_application ? m_application->icons() : nullptr;
    if (icons)
        setIcon(icons->icon(m_layout, IconManagerInterface::Plain));
    setText(layouts ? layouts->text(m_layout) : QString());
    // A layout removed from the manager leaves its action disabled, not deleted.
    setEnabled(layouts && layouts->contains(m_layout));
}

void QGridLayoutAction::onTriggered()
{
    if (WindowStateInterface *state = QLayoutWindow::state(m_application, m_window))
        state->setView(m_layout);
}
