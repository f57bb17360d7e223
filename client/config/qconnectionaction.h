#pragma once

#include "client/base/qcontextdata.h"

#include <QtGui/QAction>

class KivInterface;

// Connects, or after a question disconnects; its text and icon follow the
// connection ("Connect" / "Disconnect").
//
// GUI thread only.
class QConnectionAction : public QAction
{
    Q_OBJECT

public:
    // The profile a connect from this action uses.
    static const QString DefaultProfile;

    QConnectionAction(KivInterface *application, const QString &name, const QContextData &params,
                      QObject *parent);

public slots:
    void connectionStateChanged();
    void connectToServer();

private:
    KivInterface *m_application; // not owned
};
