/*
 * Presents one quick access item as an action. A trigger does not run the item; it emits the
 * manager's startEdit signal, which QQuickAccessDialog answers by opening for that item.
 */
#include "client/input/quickaccess/qquickaccessaction.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/pluginmanagerinterface.h"
#include "client/input/quickaccess/qquickaccessmanager.h"

// The id is the second dot-separated part of the name: "QuickAccessAction.zoom" gives "zoom", and
// anything after a further dot is dropped.
QQuickAccessAction::QQuickAccessAction(KivInterface *application, const QString &name,
                                       const QContextData &params, QObject *parent)
    : QAction(parent), m_itemId(name.section(QLatin1Char('.'), 1, 1)), m_params(params),
      m_application(application)
{
    PluginManagerInterface *plugins = m_application ? m_application->plugins() : nullptr;
    if (plugins)
        m_manager = qobject_cast<QQuickAccessManager *>(
            plugins->object(QStringLiteral("QuickAccessManager")));
    QuickAccessItemInterface *item = m_manager ? m_manager->item(m_itemId) : nullptr;
    if (!item)
        return;
    if (IconManagerInterface *icons = m_application->icons())
        setIcon(icons->icon(item->iconName(), 0));
    setText(item->title());
    connect(this, &QAction::triggered, this, &QQuickAccessAction::invoke);
}

void QQuickAccessAction::invoke()
{
    // Looked up again because the manager or the item may have gone since construction.
    if (m_manager && m_manager->item(m_itemId))
        emit m_manager->startEdit(m_itemId);
}
