#pragma once

#include <QtCore/QObject>

// Every PTZ request of the client, sent as a core PTZ message to the video
// channel of the current camera. Requests are dropped while no connected
// camera is current. Values pass through unchanged.
//
// Threading: GUI thread only. Lifetime: owned by the application object; null
// through KivInterface::ptz() while absent.
class PTZManagerInterface
{
public:
    virtual ~PTZManagerInterface() = default;

    // The current camera is a PTZ camera (camera type not 0).
    virtual bool isPTZ() = 0;
    // The speed the PTZ actions use for their moves; the manager keeps it only.
    virtual void setSpeed(int speed) = 0;
    virtual int speed() = 0;
    virtual void moveTilt(int speed) = 0;
    virtual void movePan(int speed) = 0;
    virtual void move(int panSpeed, int tiltSpeed) = 0;
    virtual void setDomePos(int x, int y) = 0;
    virtual void setViewPos(int x, int y) = 0;
    virtual void setDomeZoom(int zoom) = 0;
    virtual void moveIris(int speed) = 0;
    virtual void changeFocus(int speed) = 0;
    virtual void zoom(int speed) = 0;
    virtual void recallPreset(int preset) = 0;
    virtual void savePreset(int preset) = 0;
    virtual void gotoHomePos() = 0;
    virtual void startPresetTour(int tour) = 0;
    virtual void stopPresetTour(int tour, bool pause) = 0;
};

#define PTZManagerInterface_iid "com.tesmo.Kiv.PTZManagerInterface/1.0"
Q_DECLARE_INTERFACE(PTZManagerInterface, PTZManagerInterface_iid)
