#pragma once

#include "client/base/joystickinterface.h"
#include "client/input/ptz/qptzaction.h"

// Pan and tilt while held: "left", "right", "up", "down" and the four
// diagonals ("up_left" ...), which move both axes at the speed times 0.707.
// As a joystick x/y action ("JoyPtzMove") the pair goes to the PTZ manager
// unchanged. A name outside the directions moves nothing when pressed.
class QPtzMoveAction : public QPtzAction, public JoystickXyActionInterface
{
    Q_OBJECT
    Q_INTERFACES(JoystickXyActionInterface)

public:
    QPtzMoveAction(KivInterface *application, const QString &name, const QContextData &params,
                   QObject *parent);

    double dx() const { return m_dx; }
    double dy() const { return m_dy; }

    void setXyPosition(int x, int y) override;

public slots:
    void performAction(bool ok) override;

private:
    double m_dx = 0;
    double m_dy = 0;
};
