#pragma once

#include "client/base/qcontextdata.h"

#include <QtGui/QAction>

class KivInterface;

// Sets the PTZ manager's speed: "slow" 150, "normal" 400, "fast" 750.
// GUI thread only.
class QPtzSpeedAction : public QAction
{
    Q_OBJECT

public:
    QPtzSpeedAction(KivInterface *application, const QString &name, const QContextData &params,
                    QObject *parent);

    int value() const { return m_value; }

public slots:
    void setSpeed();

private:
    KivInterface *m_application; // not owned
    int m_value = 0;
};
