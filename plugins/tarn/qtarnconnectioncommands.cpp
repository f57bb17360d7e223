/*
 * Turns commands and messages for a recorder's cameras and outputs into frames on its two command
 * sockets. addChannel attaches the handlers to a channel's observers; from then on they work on
 * that channel's entry in m_channels, which holds its camera settings, preset names, panorama
 * observer and the object name used for forwarding. Encoding and codec settings leave on socket 0;
 * PTZ frames, output switches and forwarded items leave on socket 1. While a panorama is being
 * created, ptzGateOpen holds back the PTZ handlers, and the creation's own moves come in through
 * sendPanoramaMove. Settings and preset names are also written to one settings group per camera,
 * from which loadCamera restores them.
 */
#include "plugins/tarn/qtarnconnectioncommands.h"

#include "core/app/ifapp.h"
#include "core/app/ifcmdline.h"
#include "core/objects/ifdeviceinfo.h"
#include "core/objects/ifdevicemanager.h"
#include "core/objects/qobjectproxyobserver.h"
#include "core/objects/qobjectproxyobserveraccess.h"
#include "core/objects/qoutputserviceobserver.h"
#include "core/objects/qvideochannelobserver1.h"
#include "messages/qtarnrecords.h"
#include "plugins/tarn/qtarncommandsockets.h"
#include "plugins/tarn/qtarndeviceobjects.h"
#include "plugins/tarn/qtarnlivestreams.h"
#include "plugins/tarn/qtarnptzpanoramacreatorobserver.h"
#include "plugins/tarn/tarnobjecttypes.h"

#include <QtCore/QDebug>
#include <QtGui/QImage>

#include <algorithm>
#include <initializer_list>

namespace {

// PTZ operation codes of TarnPtzRecord.
enum PtzOperation : quint16 {
    // The operations that the handlers below send themselves. onPtzCmd passes on the type number
    // of its request instead, so numbers not listed here can reach the recorder too.
    PtzMove = 1,
    PtzZoom = 6,
    PtzFocus = 7,
    PtzIris = 8,
    PtzPresetRecall = 11,
    PtzPresetSave = 12,
    PtzAbsoluteMove = 24,
    PtzCenterOnPos = 25,
    PtzAbsoluteZoom = 28,
};

// Values of the core's PTZ records travel as thousandths.
double fromThousandths(qint32 value)
{
    // The divisor is a double so that the fraction survives: 1500 gives 1.5, where an integer
    // division would give 1.
    return value / 1000.0;
}

// Loading and saving must agree on this name, for example "camera3" for channel 3; a changed
// pattern would leave the values already stored unread.
QString cameraGroup(int channel)
{
    return QStringLiteral("camera%1").arg(channel);
}

// An integer core option; `fallback` (also used when the option is not a
// positive integer) may have a fraction, which rounds.
int positiveOption(IfApp *app, const char *key, double fallback)
{
    // Rounded once here, so that each early return below gives the same whole number: a fallback
    // of 2.5 becomes 3.
    const int defaultValue = qRound(fallback);
    IfCmdLine *options = app ? app->cmdLine() : nullptr;
    if (!options)
        return defaultValue;
    const QVariant value = options->value(QString::fromLatin1(key));
    // An invalid variant means that the option is not set.
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    // Text must be a whole number, so "2.5" fails to parse and gives the default, while a numeric
    // 2.5 is rounded to 3.
    const int number = value.typeId() == QMetaType::QString ? value.toString().toInt(&ok)
                                                            : qRound(value.toDouble(&ok));
    // The range is checked after rounding, because 0.4 has become 0 by then and onGetPtzPanorama
    // divides by the result.
    return ok && number > 0 ? number : defaultValue;
}

// Unlike positiveOption this sets no lower bound: zero and negative values reach the caller as
// they are. The fallback is returned when there is no command line, and is otherwise handed to
// value() as its default.
int intOption(IfApp *app, const char *key, int fallback)
{
    IfCmdLine *options = app ? app->cmdLine() : nullptr;
    if (!options)
        return fallback;
    return options->value(QString::fromLatin1(key), fallback).toInt();
}

} // namespace

// Constructor and destructor are defined here, where the panorama observer's class is complete,
// because its owning pointer needs the full type to delete it.
QTarnConnectionCommands::Channel::Channel() = default;

QTarnConnectionCommands::Channel::~Channel() = default;

// Only stores what it is given; no handler is attached until addChannel runs for a channel. The
// device objects must outlive this object, since the destructor still uses them to take back
// preset names.
QTarnConnectionCommands::QTarnConnectionCommands(
    IfApp *app, IfTaskScheduler *scheduler, IfNetworkSocketFactory *sockets,
    const QTarnServer &server, IfDeviceInfo *deviceInfo, IfSettings *settings,
    QTarnDeviceObjects *objects, QTarnCommandSockets *commandSockets, QTarnLiveStreams *streams)
    : m_app(app), m_scheduler(scheduler), m_sockets(sockets), m_server(server),
      m_deviceInfo(deviceInfo), m_settings(settings), m_objects(objects),
      m_commandSockets(commandSockets), m_streams(streams)
{ }

QTarnConnectionCommands::~QTarnConnectionCommands()
{
    // Each panorama observer goes first, because it was given a pointer to this object and moves
    // the camera through it. The preset names are then removed from the video observers, which
    // belong to m_objects and live on after this object.
    for (int i = 0; i < ChannelCount; ++i) {
        Channel &channel = m_channels[i];
        channel.panorama.reset();
        if (QVideoChannelObserver1 *video = m_objects->video(i)) {
            for (auto it = channel.presets.cbegin(); it != channel.presets.cend(); ++it)
                video->removePresetName(it.key().toInt());
        }
    }
    m_settings.clear();
}

// ---- registration ----

void QTarnConnectionCommands::addChannel(int channel)
{
    // A channel needs both its camera and the output of the same index; if either is absent,
    // nothing is registered and the entry in m_channels stays as it was.
    QVideoChannelObserver1 *video = m_objects->video(channel);
    QOutputServiceObserver *output = m_objects->output(channel);
    if (!video || !output)
        return;
    const QString device = m_deviceInfo->name();
    // Items for the camera that are not served here go to the recorder's own object.
    m_channels[channel].recorderObjectName = m_app->deviceManager()->replaceObjectKeyDevice(
        m_deviceInfo->objectKey(TarnObjectType::Video, channel, -1), QStringLiteral("tarn"));
    // Reading the camera info is bound to access to this one camera, while changing it, just
    // below, is bound to the configuration of the whole device.
    video->addHandler<IfTarnGetCameraInfo>(
        this, &QTarnConnectionCommands::onGetCameraInfo,
        QObjectProxyObserverAccess::object(device, TarnObjectType::Video, channel));
    video->addHandler<IfTarnSetCameraInfo>(this, &QTarnConnectionCommands::onSetCameraInfo,
                                           QObjectProxyObserverAccess::configuration(device));
    video->addHandler<IfPtzCmd>(this, &QTarnConnectionCommands::onPtzCmd);
    video->addHandler<IfPtzMoveMsg>(this, &QTarnConnectionCommands::onPtzMove);
    video->addHandler<IfPtzAbsoluteMoveMsg>(this, &QTarnConnectionCommands::onPtzAbsoluteMove);
    video->addHandler<IfPtzCenterOnPosMsg>(this, &QTarnConnectionCommands::onPtzCenterOnPos);
    video->addHandler<IfPtzZoomMsg>(this, &QTarnConnectionCommands::onPtzZoom);
    video->addHandler<IfPtzAbsoluteZoomMsg>(this, &QTarnConnectionCommands::onPtzAbsoluteZoom);
    video->addHandler<IfPtzFocusMsg>(this, &QTarnConnectionCommands::onPtzFocus);
    video->addHandler<IfPtzIrisMsg>(this, &QTarnConnectionCommands::onPtzIris);
    video->addHandler<IfPtzPresetRecallMsg>(this, &QTarnConnectionCommands::onPtzPresetRecall);
    video->addHandler<IfPtzPresetSaveMsg>(this, &QTarnConnectionCommands::onPtzPresetSave);
    video->addHandler<IfPtzSetPresetNameMsg>(this, &QTarnConnectionCommands::onPtzSetPresetName);
    video->addHandler<IfPtzDelPresetNameMsg>(this, &QTarnConnectionCommands::onPtzDelPresetName);
    video->addHandler<IfTarnCreatePtzPanoramaMsg>(this,
                                                  &QTarnConnectionCommands::onCreatePtzPanorama);
    video->addHandler<IfTarnStopCreatingPtzPanoramaMsg>(
        this, &QTarnConnectionCommands::onStopCreatingPtzPanorama);
    video->addHandler<IfTarnGetPtzPanoramaCmd>(this, &QTarnConnectionCommands::onGetPtzPanorama);
    // The two base types take what none of the handlers above serves and pass it on under the
    // recorderObjectName set at the top of this method.
    video->addHandler<IfMsgBase>(this, &QTarnConnectionCommands::onForwardMessage);
    video->addHandler<IfCmdBase>(this, &QTarnConnectionCommands::onForwardCommand);
    output->addHandler<IfSetOutput>(
        this, &QTarnConnectionCommands::onSetOutput,
        QObjectProxyObserverAccess::object(device, TarnObjectType::Output, channel));
    createPanoramaObserver(channel);
}

void QTarnConnectionCommands::createPanoramaObserver(int channel)
{
    // The old observer is destroyed before the new one is built. With the assignment alone both
    // would exist for a moment, each holding this object and the same channel.
    m_channels[channel].panorama.reset();
    m_channels[channel].panorama = std::make_unique<QTarnPtzPanoramaCreatorObserver>(
        m_app, m_scheduler, m_sockets, m_server, this, channel, m_deviceInfo->name());
}

void QTarnConnectionCommands::loadCamera(int channel)
{
    // Loading comes first because applyCameraSettings sends what is in m_channels, not what is in
    // the settings.
    loadCameraSettings(channel);
    applyCameraSettings(channel);
}

void QTarnConnectionCommands::clearCamera(int channel)
{
    // Sets all eight values to zero, not to the defaults of CameraSettings. Preset names and
    // stored settings stay, and nothing is sent. With both corrections at zero, onPtzMove computes
    // a speed of 0 on both axes until the settings are loaded or set again.
    if (channel >= 0 && channel < ChannelCount)
        m_channels[channel].camera = CameraSettings {0, 0, 0, 0, 0, 0, 0, 0};
}

// ---- camera settings ----

void QTarnConnectionCommands::loadCameraSettings(int channel)
{
    // On a channel out of range, or without settings or a group for the camera, the values in
    // memory stay as they are.
    if (channel < 0 || channel >= ChannelCount || !m_settings)
        return;
    QIfPtr<IfSettings> group;
    if (!m_settings->childSettings(cameraGroup(channel), group.put()) || !group)
        return;
    Channel &c = m_channels[channel];
    // A fresh object supplies the fallbacks, so a key that is not stored goes back to its default
    // and does not keep the value now in memory.
    const CameraSettings defaults;
    auto read = [&](const char *key, qint32 fallback) {
        return qint32(group->value(QString::fromLatin1(key), fallback).toInt());
    };
    c.camera.codec = read("codec", defaults.codec);
    c.camera.frameRate1 = read("frameRate1", defaults.frameRate1);
    c.camera.frameRate2 = read("frameRate2", defaults.frameRate2);
    c.camera.frameRate3 = read("frameRate3", defaults.frameRate3);
    c.camera.keyQuality = read("keyQuality", defaults.keyQuality);
    c.camera.deltaQuality = read("deltaQuality", defaults.deltaQuality);
    c.camera.panCorrection = read("panCorrection", defaults.panCorrection);
    c.camera.tiltCorrection = read("tiltCorrection", defaults.tiltCorrection);

    // The map replaces the one in memory. Its keys are preset numbers as text, since a variant map
    // has string keys: an entry "3" with the value "Gate" becomes setPresetName(3, "Gate").
    c.presets = group->value(QStringLiteral("presets")).toMap();
    if (QVideoChannelObserver1 *video = m_objects->video(channel)) {
        for (auto it = c.presets.cbegin(); it != c.presets.cend(); ++it)
            video->setPresetName(it.key().toInt(), it.value().toString());
    }
}

void QTarnConnectionCommands::applyCameraSettings(int channel)
{
    // Without socket 0 nothing is sent, but the values remain in m_channels, so a later loadCamera
    // or onSetCameraInfo can still send them.
    if (channel < 0 || channel >= ChannelCount || !m_commandSockets->socket(0))
        return;
    const Channel &c = m_channels[channel];
    // The three frame rates take two ways: rates 1 and 2 go to the live streams here, rate 3
    // travels in the encoding record below.
    m_streams->setFrameRates(channel, c.camera.frameRate1, c.camera.frameRate2);

    TarnEncodingRecord encoding;
    encoding.channel = channel;
    encoding.keyQuality = c.camera.keyQuality;
    encoding.deltaQuality = c.camera.deltaQuality;
    encoding.frameRate3 = c.camera.frameRate3;
    m_commandSockets->send(0, TarnFrameType::Encoding, encoding.toBody());

    TarnCodecRecord codec;
    codec.channel = channel;
    codec.codec = c.camera.codec;
    m_commandSockets->send(0, TarnFrameType::Codec, codec.toBody());
}

void QTarnConnectionCommands::onGetCameraInfo(int channel, IfTarnGetCameraInfo *cmd)
{
    // Answers at once from the values in memory, without asking the recorder or reading the
    // settings. The response is filled before complete(), which ends the command.
    const CameraSettings &s = m_channels[channel].camera;
    QTarnCameraInfo &info = static_cast<QTarnGetCameraInfoResponse *>(cmd->response())->info;
    info.codec = s.codec;
    info.frameRate1 = s.frameRate1;
    info.frameRate2 = s.frameRate2;
    info.frameRate3 = s.frameRate3;
    info.keyQuality = s.keyQuality;
    info.deltaQuality = s.deltaQuality;
    info.panCorrection = s.panCorrection;
    info.tiltCorrection = s.tiltCorrection;
    cmd->complete(true);
}

void QTarnConnectionCommands::onSetCameraInfo(int channel, IfTarnSetCameraInfo *cmd)
{
    const QTarnCameraInfo &info = static_cast<QTarnSetCameraInfoRequest *>(cmd->request())->info;
    // This is a reference, so the assignments change the channel's own settings, which
    // applyCameraSettings reads and onPtzMove uses for its corrections.
    CameraSettings &s = m_channels[channel].camera;
    s.codec = info.codec;
    s.frameRate1 = info.frameRate1;
    s.frameRate2 = info.frameRate2;
    s.frameRate3 = info.frameRate3;
    s.keyQuality = info.keyQuality;
    s.deltaQuality = info.deltaQuality;
    s.panCorrection = info.panCorrection;
    s.tiltCorrection = info.tiltCorrection;
    // Completed before anything is sent or stored: success tells the caller that the values were
    // taken over, not that the recorder has them. From here on only s is read, no longer the
    // request of the finished command.
    cmd->complete(true);

    // Does nothing without socket 0; the values are stored below all the same.
    applyCameraSettings(channel);

    QIfPtr<IfSettings> group;
    // Without a settings group the change lasts only as long as the values in memory.
    if (!m_settings || !m_settings->childSettings(cameraGroup(channel), group.put()) || !group)
        return;
    group->setValue(QStringLiteral("codec"), s.codec);
    group->setValue(QStringLiteral("frameRate1"), s.frameRate1);
    group->setValue(QStringLiteral("frameRate2"), s.frameRate2);
    group->setValue(QStringLiteral("frameRate3"), s.frameRate3);
    group->setValue(QStringLiteral("keyQuality"), s.keyQuality);
    group->setValue(QStringLiteral("deltaQuality"), s.deltaQuality);
    group->setValue(QStringLiteral("panCorrection"), s.panCorrection);
    group->setValue(QStringLiteral("tiltCorrection"), s.tiltCorrection);
    group->sync();
}

// ---- PTZ ----

bool QTarnConnectionCommands::ptzGateOpen(int channel)
{
    // PTZ items are dropped while the channel's panorama creation moves the
    // camera, and without socket 1.
    IfPtzPanoramaCreatorObserver *panorama = m_channels[channel].panorama.get();
    // A channel without a panorama observer counts as not creating one, so socket 1 alone decides
    // for it.
    return m_commandSockets->socket(1) && (!panorama || panorama->isFinished());
}

namespace {
// Fills the record's d values from index 0, so {pan, tilt} sets d[0] and d[1] and leaves the
// others as the record initialises them. There is no check against the size of d; the callers here
// pass at most six values.
QByteArray ptzBody(int channel, quint32 operation, std::initializer_list<double> values)
{
    TarnPtzRecord record;
    record.channel = quint16(channel);
    record.operation = quint16(operation);
    int i = 0;
    for (const double value : values)
        record.d[i++] = value;
    return record.toBody();
}
} // namespace

void QTarnConnectionCommands::onPtzMove(int channel, IfPtzMoveMsg *msg)
{
    if (!ptzGateOpen(channel))
        return;
    const auto *r = static_cast<const QPtzMove *>(msg->data());
    const CameraSettings &s = m_channels[channel].camera;
    // The correction is a percentage, applied before the limit: a speed of 500 with a correction
    // of 150 gives 0.5 * 150 / 100 = 0.75, while 800 gives 1.2 and is cut to 1.0. A correction of
    // 100 changes nothing, and a negative one reverses the direction.
    const double pan
        = std::clamp(fromThousandths(r->panSpeed) * s.panCorrection / 100.0, -1.0, 1.0);
    // Each axis is limited on its own, so cutting only one of them also changes the direction of a
    // diagonal move.
    const double tilt
        = std::clamp(fromThousandths(r->tiltSpeed) * s.tiltCorrection / 100.0, -1.0, 1.0);
    qDebug() << "Pan speed:" << pan << "Tilt speed:" << tilt;
    m_commandSockets->send(1, TarnFrameType::Ptz, ptzBody(channel, PtzMove, {pan, tilt}));
}

void QTarnConnectionCommands::onPtzZoom(int channel, IfPtzZoomMsg *msg)
{
    if (!ptzGateOpen(channel))
        return;
    // Only scaled: the corrections and the limit of onPtzMove do not apply to zoom, focus and
    // iris, so 2500 goes out as 2.5.
    const double d1 = fromThousandths(static_cast<const QPtzZoom *>(msg->data())->zoomSpeed);
    qDebug() << "Zoom speed:" << d1;
    m_commandSockets->send(1, TarnFrameType::Ptz, ptzBody(channel, PtzZoom, {d1}));
}

void QTarnConnectionCommands::onPtzFocus(int channel, IfPtzFocusMsg *msg)
{
    if (!ptzGateOpen(channel))
        return;
    const double d1 = fromThousandths(static_cast<const QPtzFocus *>(msg->data())->speed);
    qDebug() << "Focus speed:" << d1;
    m_commandSockets->send(1, TarnFrameType::Ptz, ptzBody(channel, PtzFocus, {d1}));
}

void QTarnConnectionCommands::onPtzIris(int channel, IfPtzIrisMsg *msg)
{
    if (!ptzGateOpen(channel))
        return;
    const double d1 = fromThousandths(static_cast<const QPtzIris *>(msg->data())->speed);
    qDebug() << "Iris speed:" << d1;
    m_commandSockets->send(1, TarnFrameType::Ptz, ptzBody(channel, PtzIris, {d1}));
}

void QTarnConnectionCommands::onPtzPresetRecall(int channel, IfPtzPresetRecallMsg *msg)
{
    if (!ptzGateOpen(channel))
        return;
    // Preset numbers are not thousandths.
    const double d1 = static_cast<const QPtzPresetRecall *>(msg->data())->position;
    qDebug() << "recall preset:" << d1;
    m_commandSockets->send(1, TarnFrameType::Ptz, ptzBody(channel, PtzPresetRecall, {d1}));
}

void QTarnConnectionCommands::onPtzPresetSave(int channel, IfPtzPresetSaveMsg *msg)
{
    if (!ptzGateOpen(channel))
        return;
    // Sent whole, as in the recall: preset 5 goes out as 5.0 and not as 0.005, so that the same
    // number saves and recalls a position.
    const double d1 = static_cast<const QPtzPresetSave *>(msg->data())->position;
    qDebug() << "save preset:" << d1;
    m_commandSockets->send(1, TarnFrameType::Ptz, ptzBody(channel, PtzPresetSave, {d1}));
}

void QTarnConnectionCommands::onPtzAbsoluteMove(int channel, IfPtzAbsoluteMoveMsg *msg)
{
    if (!ptzGateOpen(channel))
        return;
    const auto *r = static_cast<const QPtzAbsoluteMove *>(msg->data());
    const double d1 = fromThousandths(r->panPos);
    const double d2 = fromThousandths(r->tiltPos);
    // The log line shows six values, as in onPtzCmd, but only the first two are handed to ptzBody.
    qDebug() << "Dome cmd:" << d1 << d2 << 0.0 << 0.0 << 0.0 << 0.0;
    m_commandSockets->send(1, TarnFrameType::Ptz, ptzBody(channel, PtzAbsoluteMove, {d1, d2}));
}

void QTarnConnectionCommands::onPtzCenterOnPos(int channel, IfPtzCenterOnPosMsg *msg)
{
    if (!ptzGateOpen(channel))
        return;
    // Built exactly like the absolute move; the operation number alone tells the recorder which of
    // the two is meant.
    const auto *r = static_cast<const QPtzCenterOnPos *>(msg->data());
    const double d1 = fromThousandths(r->panPos);
    const double d2 = fromThousandths(r->tiltPos);
    qDebug() << "Dome cmd:" << d1 << d2 << 0.0 << 0.0 << 0.0 << 0.0;
    m_commandSockets->send(1, TarnFrameType::Ptz, ptzBody(channel, PtzCenterOnPos, {d1, d2}));
}

void QTarnConnectionCommands::onPtzAbsoluteZoom(int channel, IfPtzAbsoluteZoomMsg *msg)
{
    if (!ptzGateOpen(channel))
        return;
    // The zoom position takes d[0], the place that holds pan in an absolute move, so the operation
    // decides what the value means.
    const double d1 = fromThousandths(static_cast<const QPtzAbsoluteZoom *>(msg->data())->zoomPos);
    qDebug() << "Dome cmd:" << d1 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    m_commandSockets->send(1, TarnFrameType::Ptz, ptzBody(channel, PtzAbsoluteZoom, {d1}));
}

void QTarnConnectionCommands::onPtzCmd(int channel, IfPtzCmd *cmd)
{
    // The PTZ messages can simply be dropped, but a command has a sender waiting for its result
    // and must be completed on this path too.
    if (!ptzGateOpen(channel)) {
        cmd->complete(false);
        return;
    }
    // All six parameters are scaled, whatever the type. A preset recall sent this way therefore
    // needs its number in thousandths: 5000 for preset 5, where onPtzPresetRecall takes plain 5.
    const auto *r = static_cast<const QPtzRequest *>(cmd->request());
    const double d[6]
        = {fromThousandths(r->param0), fromThousandths(r->param1), fromThousandths(r->param2),
           fromThousandths(r->param3), fromThousandths(r->param4), fromThousandths(r->param5)};
    qDebug() << "Dome cmd:" << d[0] << d[1] << d[2] << d[3] << d[4] << d[5];
    // The record has room for the low 16 bits of the type only.
    m_commandSockets->send(
        1, TarnFrameType::Ptz,
        ptzBody(channel, quint32(r->type) & 0xFFFF, {d[0], d[1], d[2], d[3], d[4], d[5]}));
    // Reports that the frame was handed to the socket layer; no answer from the recorder is
    // awaited.
    cmd->complete(true);
}

// The way in for a panorama creation. It checks the channel itself, as it is called directly and
// not through a registered handler. The values x and y go out as given, with no scaling from
// thousandths.
void QTarnConnectionCommands::sendPanoramaMove(int channel, double x, double y)
{
    // The creation itself moves the camera: no panorama gate here.
    if (channel < 0 || channel >= ChannelCount || !m_commandSockets->socket(1))
        return;
    qDebug() << "PtzPanorama: x" << x << "y" << y;
    m_commandSockets->send(1, TarnFrameType::Ptz, ptzBody(channel, PtzAbsoluteMove, {x, y}));
}

// ---- preset names ----

void QTarnConnectionCommands::onPtzSetPresetName(int channel, IfPtzSetPresetNameMsg *msg)
{
    // The name goes to three places: the video observer, the map in memory and the settings. The
    // first two come before the settings check, so a name works for the session even when it
    // cannot be stored. No PTZ frame is sent; only onPtzPresetSave makes the recorder store a
    // position.
    const auto *r = static_cast<const QPtzSetPresetName *>(msg->data());
    Channel &c = m_channels[channel];
    if (QVideoChannelObserver1 *video = m_objects->video(channel))
        video->setPresetName(r->preset, r->name);
    c.presets.insert(QString::number(r->preset), r->name);

    QIfPtr<IfSettings> group;
    if (!m_settings || !m_settings->childSettings(cameraGroup(channel), group.put()) || !group)
        return;
    // The whole map is written as one value, so c.presets must already hold the change.
    group->setValue(QStringLiteral("presets"), c.presets);
    group->sync();
}

void QTarnConnectionCommands::onPtzDelPresetName(int channel, IfPtzDelPresetNameMsg *msg)
{
    const qint32 preset = static_cast<const QPtzDelPresetName *>(msg->data())->preset;
    Channel &c = m_channels[channel];
    if (QVideoChannelObserver1 *video = m_objects->video(channel))
        video->removePresetName(preset);
    // The key must be formed as in onPtzSetPresetName, or the entry would not be found and the
    // name would return at the next load.
    c.presets.remove(QString::number(preset));
    if (!m_settings)
        return;
    // Only the names change: the camera's other settings (codec, qualities,
    // frame rates, PTZ corrections) stay, even when no name is left.
    QIfPtr<IfSettings> group;
    if (!m_settings->childSettings(cameraGroup(channel), group.put()) || !group)
        return;
    group->setValue(QStringLiteral("presets"), c.presets);
    group->sync();
}

// ---- panoramas ----

void QTarnConnectionCommands::onCreatePtzPanorama(int channel, IfTarnCreatePtzPanoramaMsg *)
{
    // A request during a running creation is ignored, so the creation in progress is not started
    // over.
    IfPtzPanoramaCreatorObserver *panorama = m_channels[channel].panorama.get();
    if (!panorama || !panorama->isFinished())
        return;
    // The options are read at each start and not kept, so every creation takes the values current
    // at that time.
    panorama->startCreation(intOption(m_app, "ptzPanoramaCreator.verticalSteps", 11),
                            intOption(m_app, "ptzPanoramaCreator.horizontalSteps", 5),
                            intOption(m_app, "ptzPanoramaCreator.cx", 2048),
                            intOption(m_app, "ptzPanoramaCreator.cy", 512));
}

void QTarnConnectionCommands::onStopCreatingPtzPanorama(int channel,
                                                        IfTarnStopCreatingPtzPanoramaMsg *)
{
    // A new observer ends any creation in progress.
    createPanoramaObserver(channel);
}

void QTarnConnectionCommands::onGetPtzPanorama(int channel, IfTarnGetPtzPanoramaCmd *cmd)
{
    IfPtzPanoramaCreatorObserver *panorama = m_channels[channel].panorama.get();
    const auto *request = static_cast<const QGetPtzPanoramaRequest *>(cmd->request());
    // Without an observer the image is null and the command fails just below. Past that check
    // panorama cannot be null, which the later call to isFinished() relies on.
    const QImage image = panorama ? panorama->panoramaImage(request->cx, request->cy) : QImage();
    if (image.isNull()) {
        cmd->complete(false);
        return;
    }
    auto *response = static_cast<QGetPtzPanoramaResponse *>(cmd->response());
    // This constructor copies the bytes, which is needed because the image is gone when the method
    // returns. The size counts whole scan lines, including any padding at their ends.
    response->data = QByteArray(reinterpret_cast<const char *>(image.constBits()),
                                qsizetype(image.sizeInBytes()));
    // Tells the caller whether the creation is over or the image may still change, since an image
    // is also returned during a creation.
    response->isFinished = panorama->isFinished();
    // One frame's share of the panorama; an option that is no positive
    // number falls back to its default rather than dividing by zero.
    const int framesPerWidth
        = positiveOption(m_app, QTarnPtzPanoramaCreatorObserver::FramesPerWidthOption,
                         QTarnPtzPanoramaCreatorObserver::DefaultFramesPerWidth);
    const int framesPerHeight
        = positiveOption(m_app, QTarnPtzPanoramaCreatorObserver::FramesPerHeightOption,
                         QTarnPtzPanoramaCreatorObserver::DefaultFramesPerHeight);
    // Half of one frame's share, in thousandths, with the fraction cut off: 4 frames give 0.5 / 4
    // * 1000 = 125, and 3 frames give 166.
    response->verticalCorrection = int(0.5 / framesPerWidth * 1000);
    response->horizontalCorrection = int(0.5 / framesPerHeight * 1000);
    // The four limits are constants: they depend neither on the requested image size nor on the
    // frame options.
    response->xMin = -1000;
    response->xMax = 1000;
    response->yMin = -500;
    response->yMax = 0;
    cmd->complete(true);
}

// ---- outputs ----

void QTarnConnectionCommands::onSetOutput(int index, IfSetOutput *cmd)
{
    // Without socket 1 the switch cannot be sent, so the command fails at once and is not kept for
    // a later connection.
    if (!m_commandSockets->socket(1)) {
        cmd->complete(false);
        return;
    }
    TarnOutputRecord record;
    record.index = quint8(index);
    record.state = static_cast<const QSetOutputRequest *>(cmd->request())->on ? 1 : 0;
    m_commandSockets->send(1, TarnFrameType::OutputSwitch, record.toBody());
    // The output's state changes only when the recorder reports it.
    cmd->complete(true);
}

// ---- everything else goes to the recorder ----

void QTarnConnectionCommands::onForwardCommand(int channel, IfCmdBase *cmd)
{
    // The query gives null when the object does not offer IfCmd. A command that cannot be
    // forwarded is cancelled, so that its sender is not left waiting.
    const auto command = QIfPtr<IfCmd>::query(cmd);
    // Not before the recorder accepted socket 1's login: the login goes first.
    if (command && m_commandSockets->isLoggedIn(1))
        m_commandSockets->socket(1)->sendCommand(m_channels[channel].recorderObjectName, command);
    else
        cmd->cancel();
}

void QTarnConnectionCommands::onForwardMessage(int channel, IfMsgBase *msg)
{
    // The same conditions as for commands, but a message has no result to give back, so one that
    // cannot be forwarded is dropped without notice.
    const auto message = QIfPtr<IfMsg>::query(msg);
    if (message && m_commandSockets->isLoggedIn(1))
        m_commandSockets->socket(1)->sendMessage(m_channels[channel].recorderObjectName, message);
}
