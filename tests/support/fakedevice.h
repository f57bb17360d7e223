#pragma once

#include "core/app/ifplugin.h"
#include "core/app/qifptr.h"
#include "tests/support/kivtest.h"

#include <QtCore/QMutex>
#include <QtCore/QString>

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class IfApp;
class IfCmdBase;
class IfDeviceInfo;
class IfMsgBase;
class IfSetOutput;
class IfTaskScheduler;
class QAudioChannelObserver;
class QInputServiceObserver;
class QOutputServiceObserver;
class QVideoChannelObserver1;

namespace kivtest {

// A device plug-in that lives in the test process: one device description
// whose cameras, audio channels, inputs and outputs the test adds. They are
// served by the core's own providers (QVideoChannelObserver1,
// QAudioChannelObserver, QInputServiceObserver, QOutputServiceObserver),
// attached to the application's object manager as a
// recorder plug-in attaches them, so clients reach them through the ordinary
// proxies. Frames made by encodeTestStream go through the real video-channel
// observer (statistics, decoding on the CPU pool); commands sent to the
// objects are recorded and answered.
//
// Either hand it to a real core before init (QCorePluginManager::addPlugin;
// the plug-in manager then owns it and deletes it with deleteThis), or keep it
// in the test and call init/exit yourself. The application must give a
// device manager, an object manager with the core's object factories, a frame
// pool and a CPU pool.
//
// Threading: the observers and the command handlers run on `scheduler`; every
// call below (apart from the plug-in calls of a core's plug-in manager) must
// come from that scheduler's thread, normally the test thread with a
// QCoreTaskScheduler2. commands() may be read from any thread.
class FakeDevice final : public IfPlugin
{
public:
    static constexpr int ObjectCount = 32;
    static constexpr int StreamCount = 3;

    // A command or message that reached one of the device's objects.
    struct Command
    {
        QString type;  // "video", "audio", "input" or "output"
        int index = -1;
        QString name;  // the item's type name, e.g. "SetOutput"
        QIfPtr<IfMsgBase> item;
    };

    explicit FakeDevice(IfTaskScheduler *scheduler,
                        const QString &deviceName = QStringLiteral("fake.001"));
    ~FakeDevice() override;

    FakeDevice(const FakeDevice &) = delete;
    FakeDevice &operator=(const FakeDevice &) = delete;

    // IfPlugin
    bool queryInterface(const GUID &iid, void **out) override;
    void deleteThis() override;
    QString name() override;
    // Takes the device's description from the device manager and marks it
    // connected. False without a device or object manager, or when called twice.
    bool init(IfApp *app, const QString &folder) override;
    void start() override { }
    void load() override { }
    void save() override { }
    void stop() override { }
    // Detaches every object and marks the description disconnected.
    void exit() override;

    // A lost and a regained connection to the device: false detaches every
    // object and marks the description disconnected (which empties its
    // types); true marks it connected again and restores the objects added
    // so far, names included, and attaches them again. Nothing before init
    // or when the state does not change.
    void setConnected(bool connected);

    QString deviceName() const { return m_deviceName; }
    // Null before init and after exit.
    IfDeviceInfo *deviceInfo() const { return m_info.get(); }

    // Adds object `index` (0..31) with its name to the description and
    // attaches its provider. False before init, for an index out of range, an
    // object that exists already, or a provider the object manager refused.
    bool addCamera(int index, const QString &name, int streams = StreamCount);
    bool addAudio(int index, const QString &name);
    bool addInput(int index, const QString &name);
    bool addOutput(int index, const QString &name);

    // The object key clients open ("video", "audio", "input", "output");
    // empty before init.
    QString objectKey(const QString &type, int index) const;
    QString cameraKey(int index) const { return objectKey(QStringLiteral("video"), index); }

    // The provider of object `index`, for what the helpers below do not
    // cover (renames, camera state values, preset names); null when there is
    // none.
    QVideoChannelObserver1 *camera(int index) const;
    QAudioChannelObserver *audio(int index) const;
    QInputServiceObserver *input(int index) const;
    QOutputServiceObserver *output(int index) const;

    // Encodes `count` pictures of the test stream and pushes them, in order,
    // as coded frames of the camera's stream; `force` has them decoded even
    // without picture subscribers. The number of frames pushed (0 for an
    // unknown camera or stream, or when the encoder cannot be opened).
    int pushFrames(int camera, int stream, int count, TestCodec codec = TestCodec::H264,
                   int width = 160, int height = 120, bool force = false);
    // Pushes encoded packets made by the test itself.
    int pushPackets(int camera, int stream, const std::vector<EncodedPacket> &packets,
                    TestCodec codec, int width, int height, bool force = false);

    // The state the device reports for an input or output.
    bool setInputState(int index, bool active);
    bool setOutputState(int index, bool active);

    // Whether switching an output succeeds; on success the output reports the
    // requested state, as a device that switched it does, unless
    // `reportState` is false: then the state stays until setOutputState, as
    // with a device that reports its outputs later. True and true by default.
    void setOutputAnswer(bool succeeded, bool reportState = true);

    // Everything the objects received, oldest first.
    std::vector<Command> commands() const;
    void clearCommands();

    // Items sent to the objects that the device has not taken yet.
    int pendingCount();
    // Runs the calling thread's events until pendingCount() is 0, so that
    // commands() holds everything sent so far; false after `timeoutMs`. For
    // a device whose scheduler runs on the calling thread.
    bool waitForPending(int timeoutMs = 20000);

private:
    void record(const QString &type, int index, IfMsgBase *item);
    void onCameraCommand(int index, IfCmdBase *command);
    void onCameraMessage(int index, IfMsgBase *message);
    void onAudioCommand(int index, IfCmdBase *command);
    void onInputCommand(int index, IfCmdBase *command);
    void onOutputCommand(int index, IfCmdBase *command);
    void onSetOutput(int index, IfSetOutput *command);
    bool addObject(const QString &type, int index, const QString &name);
    template <class O>
    bool addProvider(std::unique_ptr<O> &slot, std::unique_ptr<O> provider, const QString &type,
                     int index, const QString &name);
    template <class O>
    bool attach(O *provider, const QString &type, int index);
    template <class Fn>
    void forEachKind(Fn fn);
    void detachAll();

    IfTaskScheduler *const m_scheduler;
    const QString m_deviceName;
    IfApp *m_app = nullptr;
    QIfPtr<IfDeviceInfo> m_info;
    std::array<std::unique_ptr<QVideoChannelObserver1>, ObjectCount> m_cameras;
    std::array<qint64, ObjectCount> m_nextTimes {}; // of each camera's next coded frame
    std::array<std::unique_ptr<QAudioChannelObserver>, ObjectCount> m_audios;
    std::array<std::unique_ptr<QInputServiceObserver>, ObjectCount> m_inputs;
    std::array<std::unique_ptr<QOutputServiceObserver>, ObjectCount> m_outputs;
    // The names of the objects added, by type and index, for a reconnection.
    std::map<std::pair<QString, int>, QString> m_names;
    bool m_outputAnswer = true;
    bool m_outputReport = true;

    mutable QMutex m_lock; // guards m_commands only
    std::vector<Command> m_commands;
};

} // namespace kivtest
