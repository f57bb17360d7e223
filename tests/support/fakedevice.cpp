/*
 * Acts as a device plug-in inside the test process. After init has taken a description from the
 * device manager, the add calls fill one slot per index with a core provider and attach it to the
 * object manager. The handlers record what arrives and complete the commands. m_names and the
 * slots outlive a disconnection, so setConnected can rebuild the description and attach the same
 * providers again; exit drops both. Pushed frames pass through the camera's provider, stamped from
 * a clock kept per camera index.
 */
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

// These strings go into the description, the keys of m_names and the recorded commands, so the
// three agree on the spelling.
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
    // Guards the slot arrays: 0 to 31 pass, -1 and 32 do not.
    return index >= 0 && index < FakeDevice::ObjectCount;
}

} // namespace

FakeDevice::FakeDevice(IfTaskScheduler *scheduler, const QString &deviceName)
    : m_scheduler(scheduler), m_deviceName(deviceName)
{ }

FakeDevice::~FakeDevice()
{
    // exit may have run already; a second pass finds empty slots and a null m_info and changes
    // nothing.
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
    // Valid only for a device made with new. One held as a member, as in FakeCore, must not get
    // this call.
    delete this;
}

QString FakeDevice::name()
{
    return QStringLiteral("FakeDevice");
}

bool FakeDevice::init(IfApp *app, const QString &folder)
{
    Q_UNUSED(folder);
    // A set m_app marks the device as in use, so another init is refused until exit has cleared
    // it.
    if (!app || m_app || !m_scheduler || !app->deviceManager() || !app->objectManager())
        return false;
    QIfPtr<IfDeviceInfo> info;
    if (!app->deviceManager()->deviceInfo(m_deviceName, info.put()) || !info)
        return false;
    // The members are set only once the description is there, so a failed init leaves the device
    // as it was and may be tried again.
    m_app = app;
    m_info = info;
    m_info->setTitle(m_deviceName);
    m_info->setKind(QStringLiteral("fake"));
    m_info->setConnected(true);
    return true;
}

// The four kinds of provider, as fn(providers, type), in this order.
template <class Fn>
void FakeDevice::forEachKind(Fn fn)
{
    // The arrays hold different observer types, so fn has to be generic in its first argument.
    fn(m_cameras, VideoType);
    fn(m_audios, AudioType);
    fn(m_inputs, InputType);
    fn(m_outputs, OutputType);
}

void FakeDevice::exit()
{
    detachAll();
    forEachKind([](auto &providers, const QString &) {
        for (auto &provider : providers)
            provider.reset();
    });
    // With the names gone too, a later init starts without objects.
    m_names.clear();
    if (m_info)
        m_info->setConnected(false);
    m_info.clear();
    m_app = nullptr;
}

void FakeDevice::detachAll()
{
    forEachKind([](auto &providers, const QString &) {
        // The providers stay in their slots with their handlers, ready to be attached again by
        // setConnected.
        for (auto &provider : providers) {
            if (provider)
                provider->detach();
        }
    });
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
    // addObject assigns each name to the map entry it came from. Nothing is inserted, so the
    // iteration stays valid.
    for (const auto &[object, name] : m_names)
        addObject(object.first, object.second, name);
    // The description is complete again before the first provider is attached. The order is by
    // index, then by kind: camera 0, audio 0, input 0 and output 0 come before camera 1.
    for (int i = 0; i < ObjectCount; ++i) {
        forEachKind([&](auto &providers, const QString &type) {
            if (providers[size_t(i)])
                attach(providers[size_t(i)].get(), type, i);
        });
    }
}

bool FakeDevice::addObject(const QString &type, int index, const QString &name)
{
    if (!m_info || !validIndex(index))
        return false;
    // The mask bit first: it makes the object that the name is set on.
    m_info->setMaskBit(type, index, true, LiveMask, LivePlayer);
    m_info->setObjectName(type, index, name);
    // attach and setConnected read the name from here; adding the same object again replaces it.
    m_names[{type, index}] = name;
    return true;
}

// The slot keeps the provider only once it is attached.
template <class O>
bool FakeDevice::addProvider(std::unique_ptr<O> &slot, std::unique_ptr<O> provider,
                             const QString &type, int index, const QString &name)
{
    // The callers have checked m_info and the index, so this cannot fail here. It must precede
    // attach, which looks the name up in m_names.
    addObject(type, index, name);
    slot = std::move(provider);
    if (attach(slot.get(), type, index))
        return true;
    slot.reset();
    return false;
}

// A name reaches the proxy only while attached, and detaching resets it:
// it is set again after every attach.
template <class O>
bool FakeDevice::attach(O *provider, const QString &type, int index)
{
    if (!provider->attach(m_app->objectManager(), objectKey(type, index)))
        return false;
    provider->setName(m_names[{type, index}]);
    return true;
}

bool FakeDevice::addCamera(int index, const QString &name, int streams)
{
    // A filled slot is refused, because assigning to it would destroy a provider that may be
    // attached and in use.
    if (!m_info || !validIndex(index) || m_cameras[size_t(index)])
        return false;
    auto camera = std::make_unique<QVideoChannelObserver1>(m_scheduler, m_app, streams,
                                                           m_deviceName, index);
    // Commands are a kind of message; their handler, which also completes them, is registered
    // before the general one, which just records.
    camera->addHandler<IfCmdBase>(this, &FakeDevice::onCameraCommand);
    camera->addHandler<IfMsgBase>(this, &FakeDevice::onCameraMessage);
    // Times start at 0 again even if an earlier camera used this index before exit.
    m_nextTimes[size_t(index)] = 0;
    return addProvider(m_cameras[size_t(index)], std::move(camera), VideoType, index, name);
}

bool FakeDevice::addAudio(int index, const QString &name)
{
    if (!m_info || !validIndex(index) || m_audios[size_t(index)])
        return false;
    auto audio = std::make_unique<QAudioChannelObserver>(m_scheduler, m_app, m_deviceName, index);
    audio->addHandler<IfCmdBase>(this, &FakeDevice::onAudioCommand);
    return addProvider(m_audios[size_t(index)], std::move(audio), AudioType, index, name);
}

bool FakeDevice::addInput(int index, const QString &name)
{
    if (!m_info || !validIndex(index) || m_inputs[size_t(index)])
        return false;
    auto input = std::make_unique<QInputServiceObserver>(m_scheduler, m_deviceName, index);
    input->addHandler<IfCmdBase>(this, &FakeDevice::onInputCommand);
    return addProvider(m_inputs[size_t(index)], std::move(input), InputType, index, name);
}

bool FakeDevice::addOutput(int index, const QString &name)
{
    if (!m_info || !validIndex(index) || m_outputs[size_t(index)])
        return false;
    auto output = std::make_unique<QOutputServiceObserver>(m_scheduler, m_deviceName, index);
    // Switching has a handler of its own because its answer can be configured; other output
    // commands go to the general one and succeed.
    output->addHandler<IfSetOutput>(this, &FakeDevice::onSetOutput);
    output->addHandler<IfCmdBase>(this, &FakeDevice::onOutputCommand);
    return addProvider(m_outputs[size_t(index)], std::move(output), OutputType, index, name);
}

QString FakeDevice::objectKey(const QString &type, int index) const
{
    // Uses the same player as addObject, so the key names the object described there.
    return m_info ? m_info->objectKey(type, index, LivePlayer) : QString();
}

QVideoChannelObserver1 *FakeDevice::camera(int index) const
{
    return validIndex(index) ? m_cameras[size_t(index)].get() : nullptr;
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
    // Checked before the encoding, which would be wasted without a camera. The stream number is
    // checked in pushPackets.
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
    // A reference, so the clock runs on from call to call and is shared by the camera's streams.
    // Three frames pushed to stream 0 get the times 0, 40 and 80; one pushed to stream 1 after
    // them gets 120.
    qint64 &nextTime = m_nextTimes[size_t(camera)];
    int pushed = 0;
    for (const EncodedPacket &packet : packets) {
        const QIfPtr<IfFrame> frame = mediatest::codedFrame(
            *pool, packet, mediatest::frameFormat(codec), width, height, nextTime, camera);
        // The clock has not moved for a frame that could not be made, so the next push continues
        // without a gap. The result counts the frames before it.
        if (!frame)
            break;
        nextTime += FrameSpacingMs;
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
    // onSetOutput reads both values when it handles a command, so a change also applies to
    // commands sent earlier but not handled yet.
    m_outputAnswer = succeeded;
    m_outputReport = reportState;
}

std::vector<FakeDevice::Command> FakeDevice::commands() const
{
    // The copy is made under the lock, so the caller can walk through it while handlers append to
    // the original.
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
    forEachKind([&](auto &providers, const QString &) {
        for (const auto &provider : providers)
            pending += provider ? provider->pendingCount() : 0;
    });
    return pending;
}

bool FakeDevice::waitForPending(int timeoutMs)
{
    // waitUntil stretches timeoutMs by the time scale and evaluates the count again as events run.
    return waitUntil([this] { return pendingCount() == 0; }, timeoutMs);
}

void FakeDevice::record(const QString &type, int index, IfMsgBase *item)
{
    QMutexLocker locker(&m_lock);
    m_commands.push_back({type, index, QString::fromLatin1(item->typeName()), QIfPtr<IfMsgBase>(item)});
}

void FakeDevice::onCameraCommand(int index, IfCmdBase *command)
{
    // Recorded before it is completed, so a test that has seen the answer finds the command in
    // commands(). The other command handlers keep this order.
    record(VideoType, index, command);
    command->complete(true);
}

void FakeDevice::onCameraMessage(int index, IfMsgBase *message)
{
    // A plain message expects no answer, so there is nothing to complete.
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
    // Read before complete, so the request is not touched once the command has been answered. The
    // cast relies on an IfSetOutput carrying a QSetOutputRequest.
    const bool on = static_cast<const QSetOutputRequest *>(command->request())->on;
    command->complete(m_outputAnswer);
    // A refused command leaves the state alone whatever m_outputReport says; a successful one
    // without a report leaves it to a later setOutputState.
    if (m_outputAnswer && m_outputReport)
        setOutputState(index, on);
}

} // namespace kivtest
