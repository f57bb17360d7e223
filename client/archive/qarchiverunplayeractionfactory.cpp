/*
 * Makes the action that starts the stand-alone player; the name and the context are ignored.
 */
#include "client/archive/qarchiverunplayeractionfactory.h"

#include "client/archive/qarchiverunplayeraction.h"

QAction *QArchiveRunPlayerActionFactory::createAction(QObject *parent, const QString &,
                                                      const QContextData &)
{
    return new QArchiveRunPlayerAction(m_app, parent);
}
