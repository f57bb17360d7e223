/*
 * Keeps a fixed set of observers, one per channel and kind plus one for the device, and switches
 * them between attached and detached as the recorder's masks change. The constructor creates them
 * all and they live until the destructor, so the setters reach an observer whether its object is
 * served at the moment or not. Keys for attaching come from the device description, which also
 * receives the names. Calls with a channel or index from outside are range-checked, while the
 * loops over masks run over the whole set.
 */
#include "plugins/tarn/qtarndeviceobjects.h"
#include "plugins/tarn/tarnobjecttypes.h"

#include "core/app/ifapp.h"
#include "core/objects/ifdeviceinfo.h"
#include "core/objects/qaudiochannelobserver.h"
#include "core/objects/qinputserviceobserver.h"
#include "core/objects/qobjectproxyobserver.h"
#include "core/objects/qoutputserviceobserver.h"
#include "core/objects/qvideochannelobserver1.h"

namespace {

const QString CameraConfigView = QStringLiteral("TarnCameraConfig");
// The live objects' keys (no archive player).
constexpr int ObjectsLivePlayer = -1;

// The index must be 0 to 31, as shifting a 32-bit value by 32 or more is undefined; the callers
// pass loop indexes below ChannelCount.
bool objectsMaskBit(quint32 mask, int index)
{
    return (mask >> index) & 1u;
}

bool inRange(int index)
{
    return index >= 0 && index < QTarnDeviceObjects::ChannelCount;
}

} // namespace

QTarnDeviceObjects::QTarnDeviceObjects(IfApp *app, IfTaskScheduler *scheduler,
                                       IfDeviceInfo *deviceInfo)
    : m_app(app), m_deviceInfo(deviceInfo)
{
    const QString deviceName = m_deviceInfo->name();
    m_device = std::make_unique<QObjectProxyObserver>(scheduler, deviceName, 0);
    for (int i = 0; i < ChannelCount; ++i) {
        m_video[i] = std::make_unique<QVideoChannelObserver1>(scheduler, m_app, VideoStreamCount,
                                                              deviceName, i);
        m_audio[i] = std::make_unique<QAudioChannelObserver>(scheduler, m_app, deviceName, i);
        m_inputs[i] = std::make_unique<QInputServiceObserver>(scheduler, deviceName, i);
        m_outputs[i] = std::make_unique<QOutputServiceObserver>(scheduler, deviceName, i);
    }
}

QTarnDeviceObjects::~QTarnDeviceObjects()
{
    // The device object goes out of service before its channels do, though its observer is deleted
    // last. Each observer is detached while it still exists, then deleted.
    m_device->detach();
    for (int i = 0; i < ChannelCount; ++i) {
        m_outputs[i]->detach();
        m_outputs[i].reset();
        m_inputs[i]->detach();
        m_inputs[i].reset();
        m_audio[i]->detach();
        m_audio[i].reset();
        m_video[i]->detach();
        m_video[i].reset();
    }
    m_device.reset();
}

QVideoChannelObserver1 *QTarnDeviceObjects::video(int channel) const
{
    return inRange(channel) ? m_video[channel].get() : nullptr;
}

QAudioChannelObserver *QTarnDeviceObjects::audio(int index) const
{
    return inRange(index) ? m_audio[index].get() : nullptr;
}

QInputServiceObserver *QTarnDeviceObjects::input(int index) const
{
    return inRange(index) ? m_inputs[index].get() : nullptr;
}

QOutputServiceObserver *QTarnDeviceObjects::output(int index) const
{
    return inRange(index) ? m_outputs[index].get() : nullptr;
}

// Maps a type name to the matching array and returns the common base, so that applyObjectMask
// needs one loop for four kinds. Null means an unknown type or an index out of range.
QObjectProxyObserver *QTarnDeviceObjects::observer(const QString &type, int index) const
{
    if (type == TarnObjectType::Video)
        return video(index);
    if (type == TarnObjectType::Audio)
        return audio(index);
    if (type == TarnObjectType::Input)
        return input(index);
    if (type == TarnObjectType::Output)
        return output(index);
    return nullptr;
}

void QTarnDeviceObjects::attachCameras()
{
    // Unlike applyObjectMask, this does not ask isAttached first, so it belongs at the start,
    // before a mask has attached cameras.
    for (int i = 0; i < ChannelCount; ++i)
        m_video[i]->attach(m_app->objectManager(),
                           m_deviceInfo->objectKey(TarnObjectType::Video, i, ObjectsLivePlayer));
}

void QTarnDeviceObjects::attachDevice()
{
    // The check lets a repeated call leave an existing attachment alone.
    if (!m_device->isAttached())
        m_device->attach(m_app->objectManager(), m_deviceInfo->name());
}

void QTarnDeviceObjects::detachDevice()
{
    m_device->detach();
}

void QTarnDeviceObjects::showStatus(const QString &text)
{
    for (const auto &video : m_video) {
        if (video)
            video->pushStatusText(text);
    }
}

void QTarnDeviceObjects::setName(const QString &type, int index, const QString &name)
{
    if (!inRange(index))
        return;
    // The description gets the name for whatever type is passed; only the four known types also
    // have an observer to tell.
    m_deviceInfo->setObjectName(type, index, name);
    if (type == TarnObjectType::Video)
        m_video[index]->setName(name);
    else if (type == TarnObjectType::Audio)
        m_audio[index]->setName(name);
    else if (type == TarnObjectType::Input)
        m_inputs[index]->setName(name);
    else if (type == TarnObjectType::Output)
        m_outputs[index]->setName(name);
}

void QTarnDeviceObjects::setCamera(int channel, const QString &name, int cameraType)
{
    if (!inRange(channel))
        return;
    m_deviceInfo->setObjectName(TarnObjectType::Video, channel, name);
    m_deviceInfo->setObjectConfigView(TarnObjectType::Video, channel, CameraConfigView);
    m_video[channel]->setName(name);
    m_video[channel]->setCameraType(cameraType);
}

void QTarnDeviceObjects::setInputState(int index, bool active)
{
    if (inRange(index))
        m_inputs[index]->setState(active);
}

void QTarnDeviceObjects::setOutputState(int index, bool active)
{
    if (inRange(index))
        m_outputs[index]->setState(active);
}

void QTarnDeviceObjects::setStates(quint32 inputs, quint32 outputs)
{
    // Every input and output is set on each call, not just the changed ones: inputs = 5 makes
    // inputs 0 and 2 active and all others inactive.
    for (int i = 0; i < ChannelCount; ++i) {
        m_inputs[i]->setState(objectsMaskBit(inputs, i));
        m_outputs[i]->setState(objectsMaskBit(outputs, i));
    }
}

void QTarnDeviceObjects::setServerState(quint32 wordA, quint32 wordB)
{
    for (int i = 0; i < ChannelCount; ++i) {
        QVideoChannelObserver1 *video = m_video[i].get();
        // Validity is set for every camera, including those with both bits clear, so that a zero
        // bit counts as a reported state.
        video->setStateValid(1);
        video->setStateBitA(int(objectsMaskBit(wordA, i)));
        video->setStateBitB(objectsMaskBit(wordB, i));
    }
}

void QTarnDeviceObjects::applyCameraMask(quint32 liveMask)
{
    applyObjectMask(TarnObjectType::Video, liveMask);
}

void QTarnDeviceObjects::applyObjectMask(const QString &type, quint32 mask)
{
    for (int i = 0; i < ChannelCount; ++i) {
        QObjectProxyObserver *o = observer(type, i);
        // An index in this loop is always in range, so null can only mean an unknown type, which
        // would be null for the remaining indexes too.
        if (!o)
            return;
        // With mask = 2, object 1 is attached unless it already is, and all others are detached.
        // An object whose bit stays set is not touched, so repeated masks do not interrupt its
        // service.
        if (!objectsMaskBit(mask, i))
            o->detach();
        else if (!o->isAttached()) // its bit came (back)
            o->attach(m_app->objectManager(), m_deviceInfo->objectKey(type, i, ObjectsLivePlayer));
    }
}
