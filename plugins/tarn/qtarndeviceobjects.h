#pragma once

#include "plugins/tarn/tarnprotocol.h"

#include <QtCore/QString>

#include <array>
#include <memory>

class IfApp;
class IfDeviceInfo;
class IfTaskScheduler;
class QAudioChannelObserver;
class QInputServiceObserver;
class QObjectProxyObserver;
class QOutputServiceObserver;
class QVideoChannelObserver1;

// The recorder's objects in the core object model: per channel the observers
// of a camera (3 streams), an audio channel, an input and an output, and the
// observer of the recorder's own device object. Follows what the recorder
// reports (names, masks of the objects it has, input, output and server
// states) and shows status texts on the cameras' tiles. Those who serve the
// objects (live streams, command handlers) install their handlers on the
// observers before attachCameras.
//
// Threading: made, used and deleted on the network thread with the recorder
// connection; the observers dispatch there.
class QTarnDeviceObjects
{
public:
    static constexpr int ChannelCount = TarnProtocol::ChannelCount;
    static constexpr int VideoStreamCount = 3;

    // The recorder's device description (its name names the observers) and
    // app must outlive the objects. Nothing is attached yet.
    QTarnDeviceObjects(IfApp *app, IfTaskScheduler *scheduler, IfDeviceInfo *deviceInfo);
    // Every observer is detached first.
    ~QTarnDeviceObjects();

    QTarnDeviceObjects(const QTarnDeviceObjects &) = delete;
    QTarnDeviceObjects &operator=(const QTarnDeviceObjects &) = delete;

    // Null outside 0 .. ChannelCount - 1.
    QVideoChannelObserver1 *video(int channel) const;
    QAudioChannelObserver *audio(int index) const;
    QInputServiceObserver *input(int index) const;
    QOutputServiceObserver *output(int index) const;

    // Attaches every camera's observer (audio, inputs and outputs follow
    // their masks).
    void attachCameras();
    // The device object is served while both command sockets are connected.
    void attachDevice();
    void detachDevice();

    // A status text on the tiles of every camera.
    void showStatus(const QString &text);
    // The name of object `type` ("video", "audio", "input", "output") `index`
    // in the device description and on its object.
    void setName(const QString &type, int index, const QString &name);
    // A camera record: name, configuration view and camera type.
    void setCamera(int channel, const QString &name, int cameraType);
    void setInputState(int index, bool active);
    void setOutputState(int index, bool active);
    // Bit i of the masks is the state of input / output i.
    void setStates(quint32 inputs, quint32 outputs);
    // Server-state words: bit i of each is a state bit of camera i.
    void setServerState(quint32 wordA, quint32 wordB);
    // The cameras in `liveMask` are served (one whose bit came back is
    // attached again), the others not.
    void applyCameraMask(quint32 liveMask);
    // The objects of `type` ("audio", "input", "output") in `mask` are
    // served, the others not.
    void applyObjectMask(const QString &type, quint32 mask);

private:
    QObjectProxyObserver *observer(const QString &type, int index) const;

    IfApp *const m_app;
    IfDeviceInfo *const m_deviceInfo;
    std::unique_ptr<QObjectProxyObserver> m_device;
    std::array<std::unique_ptr<QVideoChannelObserver1>, ChannelCount> m_video;
    std::array<std::unique_ptr<QAudioChannelObserver>, ChannelCount> m_audio;
    std::array<std::unique_ptr<QInputServiceObserver>, ChannelCount> m_inputs;
    std::array<std::unique_ptr<QOutputServiceObserver>, ChannelCount> m_outputs;
};
