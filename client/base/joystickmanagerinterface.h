#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

class JoystickInterface;

// Turns joystick input into actions: per joystick, one action bound to its
// x/y pair, one per axis (0..5) and one per button (0..31), created by name
// through the action registry. Bindings are kept in the local settings group
// "joystickManager", one child group per joystick id.
//
// Threading: GUI thread only. Lifetime: a member of the application object;
// owns the joysticks handed to it and the actions it binds.
class JoystickManagerInterface
{
public:
    virtual ~JoystickManagerInterface() = default;

    virtual QStringList joystickIds() = 0;
    // Null for an unknown id.
    virtual JoystickInterface *joystick(const QString &id) = 0;
    // Takes ownership on success; false for null or an id already present
    // (the joystick is then not taken). `notify` shows "plugged in".
    virtual bool addJoystick(JoystickInterface *joystick, bool notify) = 0;
    // Deletes the joystick and its actions; false for an unknown id.
    virtual bool removeJoystick(const QString &id, bool notify) = 0;
    // Setters bind (an empty name clears) and save; false when refused.
    virtual bool setXyAction(const QString &id, const QString &actionName) = 0;
    virtual QString xyAction(const QString &id) = 0;
    virtual bool setAxisAction(const QString &id, int axis, const QString &actionName) = 0;
    virtual QString axisAction(const QString &id, int axis) = 0;
    virtual bool setButtonAction(const QString &id, int button, const QString &actionName) = 0;
    virtual QString buttonAction(const QString &id, int button) = 0;
};

#define JoystickManagerInterface_iid "com.tesmo.Kiv.JoystickManagerInterface/1.0"
Q_DECLARE_INTERFACE(JoystickManagerInterface, JoystickManagerInterface_iid)
