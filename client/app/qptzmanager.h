#pragma once

#include "client/base/ptzmanagerinterface.h"
#include "core/app/qifptr.h"

#include <QtCore/QObject>

class IfVideoChannel;
class KivInterface;

// Sends every PTZ request of the client as a core PTZ message to the video
// channel of the current camera, whose provider carries it to the device.
// Requests are dropped (and their speeds not kept) while no connected camera
// is current. When the camera changes, a running pan, tilt, iris or focus
// move is stopped on the old camera.
//
// GUI thread only.
class QPtzManager : public QObject, public PTZManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(PTZManagerInterface)
    Q_PROPERTY(int speed READ speed WRITE setSpeed)

public:
    static constexpr int DefaultSpeed = 400;

    // Follows the current item's video channel from now on.
    explicit QPtzManager(KivInterface *app, QObject *parent = nullptr);
    ~QPtzManager() override;

    void setSpeed(int speed) override;
    int speed() override { return m_speed; }

    // The channel held for the current camera (no reference), or null.
    IfVideoChannel *videoChannel() const { return m_channel.get(); }

public slots:
    bool isPTZ() override;
    virtual bool isAbsolutePosPTZ();
    void moveTilt(int speed) override;
    void movePan(int speed) override;
    void move(int panSpeed, int tiltSpeed) override;
    void setDomePos(int x, int y) override;
    void setViewPos(int x, int y) override;
    void setDomeZoom(int zoom) override;
    void moveIris(int speed) override;
    void changeFocus(int speed) override;
    void zoom(int speed) override;
    void recallPreset(int preset) override;
    void savePreset(int preset) override;
    void gotoHomePos() override;
    void startPresetTour(int tour) override;
    void stopPresetTour(int tour, bool pause) override;
    void stopPresetTour(int tour);

signals:
    void speedChanged(int speed);

private slots:
    void onVideoChannelChanged();

private:
    // Whether a request can go out now: a channel is held and connected.
    bool canSend();
    // Creates the message of interface I through the core's IO manager, lets
    // `fill` set its record of type D and hands it to the channel.
    template <class I, class D, class Fill>
    void send(Fill &&fill);

    KivInterface *m_app; // not owned
    int m_speed = DefaultSpeed;
    int m_lastPan = 0;
    int m_lastTilt = 0;
    int m_lastZoom = 0;
    int m_lastIris = 0;
    int m_lastFocus = 0;
    QIfPtr<IfVideoChannel> m_channel;
};
