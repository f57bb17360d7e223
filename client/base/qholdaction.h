#pragma once

class QAction;

// Actions that run only while the key, joystick button or panel button that
// started them is held (a PTZ move, a zoom): checkable, with the dynamic
// property "uncheckAfterRelease" set. Keys, joystick buttons and tool
// buttons all check such an action on their press and uncheck it on their
// release; one rule tells them apart from actions that are triggered or
// toggled. GUI thread.
class QHoldAction
{
public:
    static bool holdsWhilePressed(const QAction *action);
};
