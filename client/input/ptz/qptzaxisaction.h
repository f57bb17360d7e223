#pragma once

#include "client/base/joystickinterface.h"
#include "client/input/ptz/qptzaction.h"

// Base of the PTZ actions that drive one axis of the lens (zoom, iris,
// focus) through one call of the PTZ manager: a name for each direction, the
// call made at +speed or -speed while held and with 0 on release. As a
// joystick axis action the position goes to the call unchanged. A name other
// than the two directions does nothing when pressed.
class QPtzAxisAction : public QPtzAction, public JoystickActionInterface
{
    Q_OBJECT
    Q_INTERFACES(JoystickActionInterface)

public:
    using Drive = void (PTZManagerInterface::*)(int speed);

    // One direction: the action's name and its text.
    struct Direction
    {
        const char *name;
        QString text;
    };

    // +1, -1, or 0 for a name without a direction.
    int direction() const { return m_direction; }

    void setAxisPosition(int position) override;

public slots:
    void performAction(bool ok) override;

protected:
    QPtzAxisAction(KivInterface *application, const QString &name, const QContextData &params,
                   QObject *parent, Drive drive, const Direction &positive,
                   const Direction &negative);

private:
    Drive m_drive;
    int m_direction = 0;
};
