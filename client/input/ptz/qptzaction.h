#pragma once

#include "client/base/qcontextdata.h"

#include <QtGui/QAction>

class KivInterface;
class PTZManagerInterface;

// Base of the press-and-hold PTZ actions (move, zoom, iris, focus): checkable,
// started when checked and stopped when unchecked. The read-only property
// "uncheckAfterRelease" (always true) tells keys, joystick buttons and tool
// buttons to check the action while held and uncheck it on release. The
// speed follows the PTZ manager's speedChanged(int); a running movement keeps
// the speed it started with. GUI thread only.
class QPtzAction : public QAction
{
    Q_OBJECT
    Q_PROPERTY(bool uncheckAfterRelease READ uncheckAfterRelease)

public:
    QPtzAction(KivInterface *application, const QString &name, const QContextData &params,
               QObject *parent);

    bool uncheckAfterRelease() const { return true; }
    int speed() const { return m_speed; }

public slots:
    // true starts the movement, false stops it.
    virtual void performAction(bool ok);

private slots:
    void onSpeedChanged(int speed);

protected:
    PTZManagerInterface *ptz() const;

    KivInterface *m_application; // not owned
    int m_speed = 0;
};
