#pragma once

#include "client/base/joystickinterface.h"
#include "client/input/ptz/qptzaction.h"

// Zooms while held: "zoom_in" at +speed, "zoom_out" at -speed.
// As a joystick axis action the position goes to the PTZ manager unchanged.
// A name other than the two directions does nothing when pressed.
class QPtzZoomAction : public QPtzAction, public JoystickActionInterface
{
    Q_OBJECT
    Q_INTERFACES(JoystickActionInterface)

public:
    QPtzZoomAction(KivInterface *application, const QString &name, const QContextData &params,
                   QObject *parent);

    // +1, -1, or 0 for a name without a direction.
    int direction() const { return m_direction; }

    void setAxisPosition(int position) override;

public slots:
    void performAction(bool ok) override;

private:
    int m_direction = 0;
};
