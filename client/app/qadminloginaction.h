#pragma once

#include "client/base/qcontextdata.h"

#include <QtCore/QString>
#include <QtGui/QAction>

class KivInterface;

// Enters or leaves administrator mode; its icon and text follow the mode.
//
// GUI thread only.
class QAdminLoginAction : public QAction
{
    Q_OBJECT

public:
    QAdminLoginAction(KivInterface *app, const QString &name, const QContextData &params,
                      QObject *parent);

private slots:
    void adminLoginChanged();
    void loginAdmin();

private:
    KivInterface *m_app; // not owned
};
