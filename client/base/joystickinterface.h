#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// A joystick, made by a GUI plug-in and handed to the joystick manager, which
// owns it from then on. The object behind it is a QObject with the signals
//   xyPositionChanged(QString joystickId, int x, int y)
//   axisPositionChanged(QString joystickId, int axis, int position)
//   buttonStateChanged(QString joystickId, int button, bool pressed)
// which must be delivered on the GUI thread. Positions are in whatever units
// the plug-in delivers; they reach the actions unchanged.
class JoystickInterface
{
public:
    virtual ~JoystickInterface() = default;

    // Starts and stops delivering input.
    virtual void start() = 0;
    virtual void stop() = 0;
    // Unique among the connected joysticks; names its settings group.
    virtual QString id() = 0;
    // Shown to the operator.
    virtual QString name() = 0;
    // Action names bound when nothing is stored; empty: nothing bound.
    virtual QString defaultXyAction() = 0;
    virtual QString defaultAxisAction(int axis) = 0;
    virtual QString defaultButtonAction(int button) = 0;
};

// The face of an action driven by a joystick's x/y pair.
class JoystickXyActionInterface
{
public:
    virtual ~JoystickXyActionInterface() = default;
    virtual void setXyPosition(int x, int y) = 0;
};

// The face of an action driven by one joystick axis.
class JoystickActionInterface
{
public:
    virtual ~JoystickActionInterface() = default;
    virtual void setAxisPosition(int position) = 0;
};

#define JoystickInterface_iid "com.tesmo.Kiv.JoystickInterface/1.0"
Q_DECLARE_INTERFACE(JoystickInterface, JoystickInterface_iid)
#define JoystickXyActionInterface_iid "com.tesmo.Kiv.JoystickXyActionInterface/1.0"
Q_DECLARE_INTERFACE(JoystickXyActionInterface, JoystickXyActionInterface_iid)
#define JoystickActionInterface_iid "com.tesmo.Kiv.JoystickActionInterface/1.0"
Q_DECLARE_INTERFACE(JoystickActionInterface, JoystickActionInterface_iid)
