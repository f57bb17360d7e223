#include "tests/support/fakedevice.h"

#include "core/app/ifapp.h"
#include "core/app/ifframe.h"
#include "core/app/ifobjectmanager.h"
#include "core/messaging/ifmsg.h"
#include "core/messaging/qgeneralmessages.h"
#include "core/objects/ifdeviceinfo.h"
#include "core/objects/ifdevicemanager.h"
#include "core/objects/qaudiochannelobserver.h"
#include "core/objects/qinputserviceobserver.h"
#include "core/objects/qoutputserviceobserver.h"
#include "core/objects/qvideochannelobserver1.h"
#include "tests/support/mediatesthelpers.h"

#include <QtCore/QMutexLocker>

namespace kivtest {

namespace {

const QString VideoType = QStringLiteral("video");
const QString AudioType = QStringLiteral("audio");
const QString InputType = QStringLiteral("input");
const QString OutputType = QStringLiteral("output");
// The live mask of the description, for no player (as the recorder plug-in).
constexpr int LiveMask = 1;
constexpr int LivePlayer = -1;
// Coded frames are stamped this far apart (25 frames a second).
constexpr qint64 FrameSpacingMs = 40;

bool validIndex(int index)
{
    return index >= 0 && index < FakeDevice::ObjectCount;
}

} // namespace

struct FakeDevice::Camera
{
    std::unique_ptr<QVideoChannelObserver1> observer;
    qint64 nextTime = 0;
};

FakeDevice::FakeDevice(IfTaskScheduler *scheduler, const QString &deviceName)
    : m_scheduler(scheduler), m_deviceName(deviceName)
{ }

FakeDevice::~FakeDevice()
{
    exit();
}

bool FakeDevice::queryInterface(const GUID &iid, void **out)
{
    if (!out)
        return false;
    if (kiv::detail::interfaceMatches<IfPlugin>(iid)) {
        *out = static_cast<IfPlugin *>(this);
        return true;
    }
    *out = nullptr;
    return false;
}

void FakeDevice::deleteThis()
{
    delete this;
}

QString FakeDevice::name()
{
    return QStringLiteral("FakeDevice");
}

bool FakeDevice::init(IfApp *app, const QString &folder)
{
    Q_UNUSED(folder);
    if (!app || m_app || !m_scheduler || !app->deviceManager() || !app->objectManager())
        return false;
    QIfPtr<IfDeviceInfo> info;
    if (!app->deviceManager()->deviceInfo(m_deviceName, info.put()) || !info)
        return false;
    m_app = app;
    m_info = info;
    m_info->setTitle(m_deviceName);
    m_info->setKind(QStringLiteral("fake"));
    m_info->setConnected(true);
    return true;
}

void FakeDevice::exit()
{
    detachAll();
    for (auto &camera : m_cameras)
        camera.reset();
    for (auto &audio : m_audios)
        audio.reset();
    for (auto &input : m_inputs)
        input.reset();
    for (auto &output : m_outputs)
        output.reset();
    m_names.clear();
    if (m_info)
        m_info->setConnected(false);
    m_info.clear();
    m_app = nullptr;
}

void FakeDevice::detachAll()
{
    for (auto &camera : m_cameras) {
        if (camera)
            camera->observer->detach();
    }
    for (auto &audio : m_audios) {
        if (audio)
            audio->detach();
    }
    for (auto &input : m_inputs) {
        if (input)
            input->detach();
    }
    for (auto &output : m_outputs) {
        if (output)
            output->detach();
    }
}

void FakeDevice::setConnected(bool connected)
{
    if (!m_info || m_info->isConnected() == connected)
        return;
    if (!connected) {
        detachAll();
        m_info->setConnected(false);
        return;
    }
    m_info->setConnected(true);
    // Disconnecting emptied the title and the types.
    m_info->setTitle(m_deviceName);
    for (const auto &[object, name] : m_names)
        addObject(object.first, object.second, name);
    for (int i = 0; i < ObjectCount; ++i) {
        if (m_cameras[size_t(i)])
            attachCamera(i);
        if (m_audios[size_t(i)])
            attachAudio(i);
        if (m_inputs[size_t(i)])
            attachInput(i);
        if (m_outputs[size_t(i)])
            attachOutput(i);
    }
}

bool FakeDevice::addObject(const QString &type, int index, const QString &name)
{
    if (!m_info || !validIndex(index))
        return false;
    // The mask bit first: it makes the object that the name is set on.
    m_info->setMaskBit(type, index, true, LiveMask, LivePlayer);
    m_info->setObjectName(type, index, name);
    m_names[{type, index}] = name;
    return true;
}

bool FakeDevice::addCamera(int index, const QString &name, int streams)
{
    if (!m_info || !validIndex(index) || m_cameras[size_t(index)])
        return false;
    auto camera = std::make_unique<Camera>();
    camera->observer = std::make_unique<QVideoChannelObserver1>(m_scheduler, m_app, streams,
                                                                 m_deviceName, index);
    camera->observer->addHandler<IfCmdBase>(this, &FakeDevice::onCameraCommand);
    camera->observer->addHandler<IfMsgBase>(this, &FakeDevice::onCameraMessage);
    addObject(VideoType, index, name);
    m_cameras[size_t(index)] = std::move(camera);
    if (attachCamera(index))
        return true;
    m_cameras[size_t(index)].reset();
    return false;
}

bool FakeDevice::addAudio(int index, const QString &name)
{
    if (!m_info || !validIndex(index) || m_audios[size_t(index)])
        return false;
    auto audio = std::make_unique<QAudioChannelObserver>(m_scheduler, m_app, m_deviceName, index);
    audio->addHandler<IfCmdBase>(this, &FakeDevice::onAudioCommand);
    addObject(AudioType, index, name);
    m_audios[size_t(index)] = std::move(audio);
    if (attachAudio(index))
        return true;
    m_audios[size_t(index)].reset();
    return false;
}

bool FakeDevice::addInput(int index, const QString &name)
{
    if (!m_info || !validIndex(index) || m_inputs[size_t(index)])
        return false;
    auto input = std::make_unique<QInputServiceObserver>(m_scheduler, m_deviceName, index);
    input->addHandler<IfCmdBase>(this, &FakeDevice::onInputCommand);
    addObject(InputType, index, name);
    m_inputs[size_t(index)] = std::move(input);
    if (attachInput(index))
        return true;
    m_inputs[size_t(index)].reset();
    return false;
}

bool FakeDevice::addOutput(int index, const QString &name)
{
    if (!m_info || !validIndex(index) || m_outputs[size_t(index)])
        return false;
    auto output = std::make_unique<QOutputServiceObserver>(m_scheduler, m_deviceName, index);
    output->addHandler<IfSetOutput>(this, &FakeDevice::onSetOutput);
    output->addHandler<IfCmdBase>(this, &FakeDevice::onOutputCommand);
    addObject(OutputType, index, name);
    m_outputs[size_t(index)] = std::move(output);
    if (attachOutput(index))
        return true;
    m_outputs[size_t(index)].reset();
    return false;
}

// A name reaches the proxy only while attached, and detaching resets it:
// it is set again after every attach.
bool FakeDevice::attachCamera(int index)
{
    QVideoChannelObserver1 *observer = m_cameras[size_t(index)]->observer.get();
    if (!observer->attach(m_app->objectManager(), objectKey(VideoType, index)))
        return false;
    observer->setName(m_names[{VideoType, index}]);
    return true;
}

bool FakeDevice::attachAudio(int index)
{
    QAudioChannelObserver *observer = m_audios[size_t(index)].get();
    if (!observer->attach(m_app->objectManager(), objectKey(AudioType, index)))
        return false;
    observer->setName(m_names[{AudioType, index}]);
    return true;
}

bool FakeDevice::attachInput(int index)
{
    QInputServiceObserver *observer = m_inputs[size_t(index)].get();
    if (!observer->attach(m_app->objectManager(), objectKey(InputType, index)))
        return false;
    observer->setName(m_names[{InputType, index}]);
    return true;
}

bool FakeDevice::attachOutput(int index)
{
    QOutputServiceObserver *observer = m_outputs[size_t(index)].get();
    if (!observer->attach(m_app->objectManager(), objectKey(OutputType, index)))
        return false;
    observer->setName(m_names[{OutputType, index}]);
    return true;
}

QString FakeDevice::objectKey(const QString &type, int index) const
{
    return m_info ? m_info->objectKey(type, index, LivePlayer) : QString();
}

QVideoChannelObserver1 *FakeDevice::camera(int index) const
{
    return validIndex(index) && m_cameras[size_t(index)]
        ? m_cameras[size_t(index)]->observer.get()
        : nullptr;
}

QAudioChannelObserver *FakeDevice::audio(int index) const
{
    return validIndex(index) ? m_audios[size_t(index)].get() : nullptr;
}

QInputServiceObserver *FakeDevice::input(int index) const
{
    return validIndex(index) ? m_inputs[size_t(index)].get() : nullptr;
}

QOutputServiceObserver *FakeDevice::output(int index) const
{
    return validIndex(index) ? m_outputs[size_t(index)].get() : nullptr;
}

int FakeDevice::pushFrames(int camera, int stream, int count, TestCodec codec, int width,
                           int height, bool force)
{
    if (!this->camera(camera) || count <= 0)
        return 0;
    return pushPackets(camera, stream, encodeTestStream(codec, width, height, count), codec,
                       width, height, force);
}

int FakeDevice::pushPackets(int camera, int stream, const std::vector<EncodedPacket> &packets,
                            TestCodec codec, int width, int height, bool force)
{
    QVideoChannelObserver1 *observer = this->camera(camera);
    if (!observer || stream < 0 || stream >= observer->streamCount() || !m_app)
        return 0;
    IfFrameAllocator *pool = m_app->frameAllocator();
    if (!pool)
        return 0;
    Camera &state = *m_cameras[size_t(camera)];
    int pushed = 0;
    for (const EncodedPacket &packet : packets) {
        const QIfPtr<IfFrame> frame = mediatest::codedFrame(
            *pool, packet, mediatest::frameFormat(codec), width, height, state.nextTime, camera);
        if (!frame)
            break;
        state.nextTime += FrameSpacingMs;
        observer->pushFrame(stream, frame.get(), force);
        ++pushed;
    }
    return pushed;
}

bool FakeDevice::setInputState(int index, bool active)
{
    if (!validIndex(index) || !m_inputs[size_t(index)])
        return false;
    m_inputs[size_t(index)]->setState(active);
    return true;
}

bool FakeDevice::setOutputState(int index, bool active)
{
    if (!validIndex(index) || !m_outputs[size_t(index)])
        return false;
    m_outputs[size_t(index)]->setState(active);
    return true;
}

void FakeDevice::setOutputAnswer(bool succeeded, bool reportState)
{
    m_outputAnswer = succeeded;
    m_outputReport = reportState;
}

std::vector<FakeDevice::Command> FakeDevice::commands() const
{
    QMutexLocker locker(&m_lock);
    return m_commands;
}

void FakeDevice::clearCommands()
{
    QMutexLocker locker(&m_lock);
    m_commands.clear();
}

int FakeDevice::pendingCount()
{
    int pending = 0;
    for (int i = 0; i < ObjectCount; ++i) {
        const size_t at = size_t(i);
        pending += m_cameras[at] ? m_cameras[at]->observer->pendingCount() : 0;
        pending += m_audios[at] ? m_audios[at]->pendingCount() : 0;
        pending += m_inputs[at] ? m_inputs[at]->pendingCount() : 0;
        pending += m_outputs[at] ? m_outputs[at]->pendingCount() : 0;
    }
    return pending;
}

bool FakeDevice::waitForPending(int timeoutMs)
{
    return waitUntil([this] { return pendingCount() == 0; }, timeoutMs);
}

void FakeDevice::record(const QString &type, int index, IfMsgBase *item)
{
    QMutexLocker locker(&m_lock);
    m_commands.push_back({type, index, QString::fromLatin1(item->typeName()), QIfPtr<IfMsgBase>(item)});
}

void FakeDevice::onCameraCommand(int index, IfCmdBase *command)
{
    record(VideoType, index, command);
    command->complete(true);
}

void FakeDevice::onCameraMessage(int index, IfMsgBase *message)
{
    record(VideoType, index, message);
}

void FakeDevice::onAudioCommand(int index, IfCmdBase *command)
{
    record(AudioType, index, command);
    command->complete(true);
}

void FakeDevice::onInputCommand(int index, IfCmdBase *command)
{
    record(InputType, index, command);
    command->complete(true);
}

void FakeDevice::onOutputCommand(int index, IfCmdBase *command)
{
    record(OutputType, index, command);
    command->complete(true);
}

void FakeDevice::onSetOutput(int index, IfSetOutput *command)
{
    record(OutputType, index, command);
    const bool on = static_cast<const QSetOutputRequest *>(command->request())->on;
    command->complete(m_outputAnswer);
    if (m_outputAnswer && m_outputReport)
        setOutputState(index, on);
}

} // namespace kivtest
