#pragma once

#include "client/base/qcontextdata.h"

#include <QtGui/QAction>

class KivInterface;

// Shows the floating toolbox ("UI Toolbox"), which exists while connected; enabled only in
// administrator mode. GUI thread only.
class QToolboxViewAction : public QAction
{
    Q_OBJECT

public:
    QToolboxViewAction(KivInterface *application, const QString &name, const QContextData &params,
                       QObject *parent);

public slots:
    void showObjectsView();

private:
    KivInterface *m_application; // not owned
};
