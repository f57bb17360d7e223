#pragma once

#include "client/base/qcontextdata.h"

#include <QtGui/QAction>

class KivInterface;

// Shows the application log window ("Application logs"); does nothing when the log view is not a
// top-level window. GUI thread only.
class QLogViewAction : public QAction
{
    Q_OBJECT

public:
    QLogViewAction(KivInterface *application, const QString &name, const QContextData &params,
                   QObject *parent);

public slots:
    void showLogView();

private:
    KivInterface *m_application; // not owned
};
