#pragma once

#include "client/base/qcontextdata.h"

#include <QtGui/QAction>

class KivInterface;

// Switches the current main application window between full screen and its normal state.
// GUI thread only.
class QShowFullScreenAction : public QAction
{
    Q_OBJECT

public:
    QShowFullScreenAction(KivInterface *application, const QString &name,
                          const QContextData &params, QObject *parent);

public slots:
    void showFullScreen();

private:
    KivInterface *m_application; // not owned
};
