/*
 * Builds a layout action from a name and context parameters; a non-null parent owns the result.
 */
#include "client/layouts/qgridlayoutactionfactory.h"

#include "client/layouts/qgridlayoutaction.h"

QAction *QGridLayoutActionFactory::createAction(QObject *parent, const QString &name,
                                                const QContextData &params)
{
    return new QGridLayoutAction(m_application, name, QItemContext(params), parent);
}
