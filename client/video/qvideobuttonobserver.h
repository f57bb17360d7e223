#pragma once

class QVideoButton;

// Told when a video button is pressed and released (GUI thread, while the
// owner dispatches the widget's events or changes the button's visibility).
// Not owned by the button.
class QVideoButtonObserver
{
public:
    virtual ~QVideoButtonObserver() = default;

    virtual void pressed(QVideoButton *button) = 0;
    virtual void released(QVideoButton *button) = 0;
};
