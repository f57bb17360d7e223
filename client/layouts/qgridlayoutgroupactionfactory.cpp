/*
 * Makes layout group actions on request and lists the available items by having the layout manager
 * copy its tree into the given node, which stays as it is when there is no layout manager.
 */
#include "client/layouts/qgridlayoutgroupactionfactory.h"

#include "client/base/gridlayoutmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/layouts/qgridlayoutgroupaction.h"

QAction *QGridLayoutGroupActionFactory::createAction(QObject *parent, const QString &name,
                                                     const QContextData &params)
{
    return new QGridLayoutGroupAction(m_application, name, QItemContext(params), parent);
}

void QGridLayoutGroupActionFactory::appendItems(QDomNode node)
{
    if (GridLayoutManagerInterface *layouts = m_application ? m_application->layouts() : nullptr)
        layouts->copyLayoutTree(node);
}
