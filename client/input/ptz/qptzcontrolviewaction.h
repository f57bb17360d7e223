#pragma once

#include "client/base/qcontextdata.h"

#include <QtGui/QAction>

class KivInterface;

// Shows the floating PTZ control panel, which the application keeps while a
// connection is up (its QObject* property "ptzControlView"); does nothing
// while there is none. GUI thread only.
class QPtzControlViewAction : public QAction
{
    Q_OBJECT

public:
    QPtzControlViewAction(KivInterface *application, const QString &name,
                          const QContextData &params, QObject *parent);

public slots:
    void showPtzControlView();

private:
    KivInterface *m_application; // not owned
};
