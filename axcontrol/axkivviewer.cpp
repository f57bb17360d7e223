/*
 * Runs a complete recorder client inside one widget: it builds the core, the client and a grid
 * view, and turns calls from the host into commands and object lookups on them. connectServer
 * obtains the device description in m_device, and most later work depends on it because objectId
 * derives object names from it. A timer then polls the recorder, and its answer sets m_connected,
 * which gates channel names, outputs, alarms, PTZ and playback. Device notifications refill the
 * watched inputs and the layout list. m_source and m_stream record which source and stream cameras
 * are shown with, and refreshCameras applies them to the current layout.
 */
#include "axcontrol/axkivviewer.h"

#include "client/app/qcmddialog.h"
#include "client/app/qconnectionaddress.h"
#include "client/assembly/qkiv.h"
#include "client/base/archiveinterface.h"
#include "client/base/gridlayoutsettingsinterface.h"
#include "client/layouts/qgridlayoutview.h"
#include "client/layouts/qgridlayoutviewhost.h"
#include "client/views/qviewfunctions.h"
#include "core/app/ifframe.h"
#include "core/app/ifiomanager.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qcorecallback.h"
#include "core/app/qcorepluginmanager.h"
#include "core/assembly/qapp.h"
#include "core/messaging/ifmsg.h"
#include "core/messaging/qcmdwait.h"
#include "core/messaging/qgeneralmessages.h"
#include "core/objects/ifdeviceinfo.h"
#include "core/objects/ifdevicemanager.h"
#include "core/objects/ifinput.h"
#include "core/objects/ifobjectproxy.h"
#include "core/objects/ifoutput.h"
#include "core/objects/ifvideochannel.h"
#include "core/objects/ifvideostream.h"
#include "core/objects/qobjectkey.h"
#include "messages/qtarnmessages.h"
#include "plugins/tarn/qplugincoredevicetarn.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtXml/QDomDocument>

const QString AxKIVViewer::DeviceId = QStringLiteral("tarn.001");

namespace {

// Masks read by the control: bit 0 the live mask, bit 1 the archive mask.
constexpr int LiveMask = 1;
constexpr int LiveAndArchiveMasks = 3;
// The player number that stands for live objects. m_source uses the same -1 for live pictures and
// 0 for archive player 0.
constexpr int NoArchive = -1;

const QString ConnectionManagerItem = QStringLiteral("object.TarnConnectionManager");
const QString OwnerName = QStringLiteral("kiv");

} // namespace

// Needs the host's QCoreApplication to exist already, since the directory, the arguments and the
// client are taken from it. The steps build on each other: the plug-in is added before the core is
// initialised, the client is given the core, and the callback registry needs the client's GUI
// thread.
AxKIVViewer::AxKIVViewer(QWidget *parent) : QWidget(parent)
{
    // Both names are process-wide, so they replace those the host program has set, and a
    // default-constructed QSettings in the host follows them too.
    QCoreApplication::setApplicationName(QStringLiteral("KIV"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vovuvurazeru"));
    setObjectName(QStringLiteral("AxKIVViewer"));

    // This is the directory of the host's executable, not of the control module, so client
    // plug-ins are looked for beside the host program.
    const QString directory = QCoreApplication::applicationDirPath();
    m_core = new QApp(directory, QCoreApplication::arguments(), false);
    static_cast<QCorePluginManager *>(m_core->pluginManager())
        ->addPlugin(new QPluginCoreDeviceTarn(OwnerName));
    m_core->init();

    m_client = new QKiv(QCoreApplication::instance(), m_core);
    m_client->plugins()->loadPlugins(directory, m_client);

    m_callbacks = new QCoreCallback(m_client->guiThread());

    m_client->connection()->connect(QConnectionAddress(
        QStringLiteral("default"), QString(), 0, QString(), QString(),
        QStringLiteral("Default connection"), QString(), false, false, true));

    m_context.setWindow(QStringLiteral("window0"));
    m_context.setWinNumber(0);
    m_context.setArchMode(-1);
    m_context.setArchNumber(0);

    QViewWidget *view = m_client->views()->createView(
        this, QStringLiteral("WindowMainView"),
        m_client->settings()->localSettings(QStringLiteral("central")),
        m_client->settings()->globalSettings(QStringLiteral("central")), m_context.flatten());
    // The registry hands the grid view out inside a host view that it fills.
    auto *host = qobject_cast<QGridLayoutViewHost *>(view);
    if (host && host->gridView()) {
        m_mainHost = host;
        m_mainView = host->gridView();
        m_mainHost->setGeometry(rect());
    } else {
        // Without a grid view both view pointers stay null. The control still works as a
        // connection, and the layout and camera methods return early or fall back to defaults.
        delete view;
    }

    // The name becomes "object.TarnConnectionManager..kiv". If the lookup fails the pointer stays
    // null, which connectServer treats as a failed attempt and pollServerState as an unanswered
    // poll.
    m_connectionManager = queryObject<IfObjectProxy>(
        QStringLiteral("%1..%2").arg(ConnectionManagerItem, OwnerName));
}

// Tears down in the reverse direction of the constructor. The callbacks go first so that no
// notification reaches a half-destroyed control. closeServer follows while the core and the
// connection manager can still take its command.
AxKIVViewer::~AxKIVViewer()
{
    delete std::exchange(m_callbacks, nullptr);
    closeServer();
    m_client->connection()->disconnect();
    m_inputs.clear();
    // The grid view belongs to the host view, so it is only forgotten here and goes with the host.
    // The host is deleted explicitly because the QWidget destructor would otherwise delete it as a
    // child after the client and core are gone.
    m_mainView = nullptr;
    delete std::exchange(m_mainHost, nullptr);
    delete std::exchange(m_client, nullptr);
    m_core->exit();
    // Released while the core's object manager still exists.
    m_connectionManager.clear();
    m_device.clear();
    delete std::exchange(m_core, nullptr);
}

// Looks an object up by name and returns it as interface I, or a null pointer when there is no
// core, the name is empty or the lookup fails. Because objectId gives an empty name without a
// device, callers can chain the two and test only the result.
template <class I>
QIfPtr<I> AxKIVViewer::queryObject(const QString &name) const
{
    QIfPtr<I> object;
    if (!m_core || name.isEmpty())
        return object;
    if (!m_core->objectManager()->queryObject(name, I::IID,
                                              reinterpret_cast<void **>(object.put())))
        object.clear();
    return object;
}

template <class I>
QIfPtr<I> AxKIVViewer::createCommand() const
{
    if (!m_core)
        return {};
    IfMsgBase *item = nullptr;
    if (!m_core->ioManager()->create(I::IID, &item) || !item)
        return {};
    auto command = QIfPtr<I>::query(item);
    // Gives up the reference received from create, whether or not the item answered the wanted
    // interface; from here on only the returned pointer keeps the command.
    item->release();
    return command;
}

QString AxKIVViewer::objectId(const QString &type, int index, int player) const
{
    return m_device ? m_device->objectKey(type, index, player) : QString();
}

GridLayoutSettingsInterface *AxKIVViewer::gridSettings() const
{
    return m_mainView ? m_mainView->gridLayoutSettings() : nullptr;
}

InputDeviceContextInterface *AxKIVViewer::inputContext() const
{
    return m_client ? m_client->input() : nullptr;
}

ArchivePlayerInterface *AxKIVViewer::player() const
{
    // Archive methods all work on player 0, the same player that m_source selects for camera ids
    // in archive mode.
    ArchiveInterface *archive = m_client ? m_client->archive() : nullptr;
    return archive ? archive->player(0) : nullptr;
}

// ---- connection ----

void AxKIVViewer::connectServer(const QString &address, int port, const QString &login,
                                const QString &password)
{
    // Each attempt starts from a clean state: flag, status text and callbacks of an earlier
    // connection are dropped before the command is sent. Success here does not set m_connected.
    // That is left to the first poll that answers "Connected", so methods gated by the flag do
    // nothing for about one poll period, 3000 ms by default.
    auto command = createCommand<IfTarnConnectServer>();
    if (!command)
        return;
    auto *request = static_cast<QTarnConnectServerRequest *>(command->request());
    request->id = DeviceId;
    request->server.address = address;
    request->server.port = port;
    request->server.login = login;
    request->server.password = password;

    m_connected = false;
    m_status.clear();
    m_callbacks->clear();

    // Without the recorder connection manager nobody would ever complete
    // the command: the attempt fails at once.
    if (!m_connectionManager)
        return;
    // The command is sent first; the dialog then waits on it and reports its outcome. On failure
    // the method leaves before the device is looked up and the timer started.
    m_connectionManager->sendCommand(command);
    if (!QCmdDialog::runCommand(command, this, m_client->log(), QCmdDialog::DefaultMessage))
        return;

    m_device.clear();
    m_core->deviceManager()->deviceInfo(DeviceId, m_device.put());
    m_client->current()->setDevice(DeviceId);
    // Watched before the inputs are read, so that no change falls in between.
    if (m_device)
        m_callbacks->connect(m_device->changeNotify(), this, &AxKIVViewer::onDeviceChanged);
    connectInputs();
    // A second connectServer without closeServer would otherwise leave two timers running, and
    // timerEvent polls for each one.
    if (m_statusTimer != -1)
        killTimer(m_statusTimer);
    m_statusTimer = startTimer(m_pollIntervalMs);
}

void AxKIVViewer::closeServer()
{
    // Having no device means there is nothing to close, which makes repeated calls harmless.
    if (!m_device || !m_core)
        return;
    auto command = createCommand<IfTarnCloseServer>();
    if (!command)
        return;
    // The device name is needed for the request, so it is read before m_device is cleared below.
    // The answer is not awaited: the status becomes "Closed" locally whatever the recorder
    // replies.
    static_cast<QTarnCloseServerRequest *>(command->request())->id = m_device->name();
    if (m_connectionManager)
        m_connectionManager->sendCommand(command);

    if (m_statusTimer != -1)
        killTimer(m_statusTimer);
    m_statusTimer = -1;
    m_device.clear();
    m_status = QStringLiteral("Closed");
    m_connected = false;
    // Null when called from the destructor, which deletes the registry beforehand.
    if (m_callbacks)
        m_callbacks->clear();
}

void AxKIVViewer::timerEvent(QTimerEvent *)
{
    // The timer id is not examined, because the status poll is the only timer this class starts.
    pollServerState();
}

void AxKIVViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The view covers the whole control wherever the control sits in its site.
    if (m_mainHost)
        m_mainHost->setGeometry(rect());
}

// Asks the recorder for its state and waits for the answer. The default wait of 2500 ms is shorter
// than the 3000 ms period, so a poll that times out ends before the next one is due. A timeout, a
// failed command or a missing connection manager gives "Unknown" and drops the connected flag; a
// later good answer restores it without a new connectServer.
void AxKIVViewer::pollServerState()
{
    if (!m_device || !m_core)
        return;
    auto command = createCommand<IfTarnGetServerState>();
    if (!command)
        return;
    static_cast<QTarnGetServerStateRequest *>(command->request())->id = m_device->name();
    bool answered = false;
    if (m_connectionManager) {
        m_connectionManager->sendCommand(command);
        // The clamp matters because the wait is passed as unsigned: -1 would turn into 4294967295
        // ms, about 49 days.
        answered = QCmdWait::execute(command, m_core->log(), unsigned(qMax(0, m_pollWaitMs)))
            && command->isSucceeded();
    }
    if (answered) {
        m_status = static_cast<QTarnGetServerStateResponse *>(command->response())->state;
        m_connected = m_status == QStringLiteral("Connected");
    } else {
        m_status = QStringLiteral("Unknown");
        m_connected = false;
    }
}

// Rebuilds the set of watched inputs from the device's input mask. Called after connecting and
// again from onDeviceChanged, so it must first undo its own earlier registrations, or one state
// change would raise the event twice.
void AxKIVViewer::connectInputs()
{
    // Inputs registered before (the description changed) lose their callbacks.
    for (const auto &input : std::as_const(m_inputs))
        m_callbacks->disconnect(input->stateNotify());
    m_inputs.clear();
    m_inputMask.clear();
    if (!m_device)
        return;
    const QBitArray mask = m_device->mask(QStringLiteral("input"), LiveAndArchiveMasks, NoArchive);
    // Remembered so that onDeviceChanged can tell a changed set of inputs from other device
    // changes.
    m_inputMask = mask;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (!mask.testBit(i))
            continue;
        auto input = queryObject<IfInput>(objectId(QStringLiteral("input"), int(i), NoArchive));
        if (!input)
            continue;
        // The channel number is bound to the callback, not the position in m_inputs. With bits 0,
        // 1 and 3 set, m_inputs holds three entries but the host receives 0, 1 or 3.
        m_callbacks->connect(input->stateNotify(), this, &AxKIVViewer::onInputStateChanged,
                             int(i));
        // The stored reference keeps the input available for the disconnect at the next rebuild.
        m_inputs.append(input);
    }
}

void AxKIVViewer::onInputStateChanged(int number)
{
    emit inputStateChanged(number);
}

void AxKIVViewer::onDeviceChanged()
{
    if (!m_device)
        return;
    // The recorder describes its inputs only after it has logged in, which is
    // after connectServer: take them up as they appear.
    if (m_device->mask(QStringLiteral("input"), LiveAndArchiveMasks, NoArchive) != m_inputMask)
        connectInputs();
    // The layouts are taken up once, when the first live camera is described. After that the list
    // is not rebuilt from here, so indexes the host has read stay valid for showLayout.
    if (!m_layoutIds.isEmpty())
        return;
    const QBitArray cameras = m_device->mask(QStringLiteral("video"), LiveMask, NoArchive);
    if (cameras.count(true) == 0)
        return;
    m_client->layouts()->addDevice(m_device->name(), m_device->title());
    updateLayoutList();
}

void AxKIVViewer::updateLayoutList()
{
    if (!m_device)
        return;
    // The client writes the device's layouts as XML under a temporary root. The root's first child
    // is the device's group, and each of its children supplies an id in "object" and a caption in
    // "text".
    QDomDocument document;
    QDomNode root = document.appendChild(document.createElement(QStringLiteral("root")));
    m_client->layouts()->copyDeviceLayouts(m_device->name(), root);
    QStringList ids;
    QStringList names;
    const QDomElement group = root.firstChildElement();
    for (QDomElement e = group.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        ids.append(e.attribute(QStringLiteral("object")));
        names.append(e.attribute(QStringLiteral("text")));
    }
    ids.removeDuplicates();
    names.removeDuplicates();
    m_layoutIds = ids;
    m_layoutNames = names;
}

// ---- properties ----

QStringList AxKIVViewer::channelNames(const QString &type)
{
    if (!m_device || !m_connected)
        return {};
    // Disabled channels keep their place in the list so that a position equals the channel number.
    // For a mask with bits 0 and 2 set out of three, the result is the name of 0, "(disabled)",
    // the name of 2.
    const QBitArray mask = m_device->mask(type, LiveAndArchiveMasks, NoArchive);
    QStringList names;
    for (qsizetype i = 0; i < mask.size(); ++i)
        names.append(mask.testBit(i) ? m_device->objectName(type, int(i)) : tr("(disabled)"));
    return names;
}

QStringList AxKIVViewer::video()
{
    return channelNames(QStringLiteral("video"));
}

QStringList AxKIVViewer::audio()
{
    return channelNames(QStringLiteral("audio"));
}

QStringList AxKIVViewer::inputs()
{
    return channelNames(QStringLiteral("input"));
}

QStringList AxKIVViewer::outputs()
{
    return channelNames(QStringLiteral("output"));
}

qlonglong AxKIVViewer::archivePos()
{
    ArchivePlayerInterface *p = player();
    // Positions are milliseconds since the epoch, as archiveDate reads them. Without a player the
    // result is 0, which archiveDate turns into the start of 1970 UTC.
    return p ? p->position() : 0;
}

QDateTime AxKIVViewer::archiveDate()
{
    return QDateTime::fromMSecsSinceEpoch(archivePos());
}

int AxKIVViewer::videoStream()
{
    GridLayoutSettingsInterface *settings = gridSettings();
    // Reports the stream of the first area. The remembered value is used only when no layout
    // settings exist.
    return settings ? settings->stream(0) : m_stream;
}

int AxKIVViewer::layoutCount()
{
    if (m_layoutIds.isEmpty())
        updateLayoutList();
    return int(m_layoutIds.size());
}

int AxKIVViewer::currentLayoutMaxCameraCount()
{
    GridLayoutSettingsInterface *settings = gridSettings();
    return settings ? settings->areaCount() : 0;
}

QStringList AxKIVViewer::layoutNames()
{
    if (m_layoutNames.isEmpty())
        updateLayoutList();
    return m_layoutNames;
}

// ---- layouts and cameras ----

void AxKIVViewer::showLayout(int layout)
{
    // The argument is a zero-based index into m_layoutIds, so the list must be filled before the
    // range check; otherwise a host that never asked for the layout count could not show any.
    if (m_layoutIds.isEmpty())
        updateLayoutList();
    if (!m_mainView || !m_device)
        return;
    if (layout < 0 || layout >= m_layoutIds.size())
        return;
    m_mainView->setGridLayoutSettings(m_layoutIds.at(layout));
    // The layout brings its own camera ids, so they are rebound to the current source and stream.
    refreshCameras();
}

void AxKIVViewer::setCameraForCurrentLayout(int camera, int indexOnLayout)
{
    if (!m_mainView || !m_device)
        return;
    GridLayoutSettingsInterface *settings = gridSettings();
    if (!settings || indexOnLayout >= settings->areaCount())
        return;
    // The camera id carries m_source, so a camera placed while archive mode is on shows archive
    // player 0, and otherwise the live picture.
    settings->setView(indexOnLayout, objectId(QStringLiteral("video"), camera, m_source));
    settings->setStream(indexOnLayout, m_stream);
}

void AxKIVViewer::showCamera(int camera)
{
    if (!m_mainView || !m_device)
        return;
    const QString id = objectId(QStringLiteral("video"), camera, m_source);
    // A camera's own id serves as the id of a layout with that single camera. refreshCameras
    // recognises this case by the "video" prefix.
    m_mainView->setGridLayoutSettings(id);
    if (GridLayoutSettingsInterface *settings = gridSettings())
        settings->setStream(0, m_stream);
    // snapshot takes its picture from the client's current video channel, which is set here.
    m_client->current()->setVideoChannel(id);
}

void AxKIVViewer::setVideoStream(int number)
{
    if (number < 0 || number > 2)
        return;
    // The host may refuse the change, so it is asked before anything is altered and told only once
    // the change is made. The seek methods keep the same order.
    if (!requestPropertyChange("videoStream"))
        return;
    m_stream = number;
    if (GridLayoutSettingsInterface *settings = gridSettings()) {
        for (int i = 0; i < settings->areaCount(); ++i)
            settings->setStream(i, number);
    }
    propertyChanged("videoStream");
}

// Rebinds what is on screen after m_source or the layout has changed, keeping camera numbers and
// replacing only source and stream. If camera 3 is shown live and archive mode is switched on,
// showCamera(3) runs again and builds its id for player 0.
void AxKIVViewer::refreshCameras()
{
    GridLayoutSettingsInterface *settings = gridSettings();
    // Camera ids are the device's: nothing to rebind without one.
    if (!settings || !m_device)
        return;
    const QString id = settings->id();
    if (id.startsWith(QStringLiteral("video"))) {
        QObjectKey key;
        if (key.fromString(id))
            showCamera(key.index);
        return;
    }
    for (int i = 0; i < settings->areaCount(); ++i) {
        const QString view = settings->view(i);
        // An empty area has no camera to rebind and stays empty.
        if (view.isEmpty())
            continue;
        QObjectKey key;
        const int index = key.fromString(view) ? key.index : 0;
        settings->setView(i, objectId(QStringLiteral("video"), index, m_source));
        settings->setStream(i, m_stream);
    }
}

// ---- audio, outputs, alarms, input context ----

void AxKIVViewer::playAudioChannel(int channel)
{
    if (!m_device || !m_connected)
        return;
    m_client->current()->setAudioChannel(objectId(QStringLiteral("audio"), channel, NoArchive));
}

void AxKIVViewer::setOutputOn(int number, bool on)
{
    if (!m_connected || !m_device)
        return;
    auto output = queryObject<IfOutput>(objectId(QStringLiteral("output"), number, NoArchive));
    if (!output)
        return;
    auto command = createCommand<IfSetOutput>();
    if (!command)
        return;
    static_cast<QSetOutputRequest *>(command->request())->on = on;
    // Sent without waiting for completion, so isOutputOn may still report the old state right
    // after this call.
    output->sendCommand(command);
}

bool AxKIVViewer::isOutputOn(int number)
{
    if (!m_connected || !m_device)
        return false;
    auto output = queryObject<IfOutput>(objectId(QStringLiteral("output"), number, NoArchive));
    return output && output->isActive();
}

bool AxKIVViewer::isAlarmOn(int number)
{
    if (!m_connected || !m_device)
        return false;
    auto input = queryObject<IfInput>(objectId(QStringLiteral("input"), number, NoArchive));
    return input && input->isActive();
}

bool AxKIVViewer::isAlarmCommited(int number)
{
    if (!m_connected || !m_device)
        return false;
    auto input = queryObject<IfInput>(objectId(QStringLiteral("input"), number, NoArchive));
    return input && input->isAlarmCommitted();
}

void AxKIVViewer::commitAlarm(int number)
{
    if (!m_connected || !m_device)
        return;
    if (auto input = queryObject<IfInput>(objectId(QStringLiteral("input"), number, NoArchive)))
        input->commitAlarm();
}

void AxKIVViewer::setInputContext(const QString &context)
{
    InputDeviceContextInterface *input = m_client ? m_client->input() : nullptr;
    // The context is switched only when it differs, so a run of PTZ calls does not set it again
    // each time.
    if (input && input->contextName(input->context()) != context)
        input->setContext(context);
}

// ---- PTZ ----

void AxKIVViewer::movePtz(int panSpeed, int tiltSpeed)
{
    if (!m_connected)
        return;
    setInputContext(QStringLiteral("ptz"));
    if (PTZManagerInterface *ptz = m_client->ptz())
        ptz->move(panSpeed, tiltSpeed);
}

void AxKIVViewer::moveIris(int speed)
{
    if (!m_connected)
        return;
    setInputContext(QStringLiteral("ptz"));
    if (PTZManagerInterface *ptz = m_client->ptz())
        ptz->moveIris(speed);
}

void AxKIVViewer::changeFocus(int speed)
{
    if (!m_connected)
        return;
    setInputContext(QStringLiteral("ptz"));
    if (PTZManagerInterface *ptz = m_client->ptz())
        ptz->changeFocus(speed);
}

void AxKIVViewer::zoom(int speed)
{
    if (!m_connected)
        return;
    setInputContext(QStringLiteral("ptz"));
    if (PTZManagerInterface *ptz = m_client->ptz())
        ptz->zoom(speed);
}

void AxKIVViewer::recallPreset(int preset)
{
    if (!m_connected)
        return;
    setInputContext(QStringLiteral("ptz"));
    if (PTZManagerInterface *ptz = m_client->ptz())
        ptz->recallPreset(preset);
}

void AxKIVViewer::savePreset(int preset)
{
    if (!m_connected)
        return;
    setInputContext(QStringLiteral("ptz"));
    if (PTZManagerInterface *ptz = m_client->ptz())
        ptz->savePreset(preset);
}

// ---- archive ----

QPair<qint64, qint64> AxKIVViewer::archiveMapRange(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    const QDateTime hour(local.date(), QTime(local.time().hour(), 0));
    const qint64 h = hour.toMSecsSinceEpoch();
    return {h - MapRangeBeforeMs, h + MapRangeAfterMs};
}

void AxKIVViewer::setArchiveMode(bool enabled)
{
    // Set before refreshCameras, which builds the new camera ids from it. It is kept even when
    // there is no view, so cameras shown later use the chosen source.
    m_source = enabled ? 0 : -1;
    if (m_mainView)
        refreshCameras();
    if (!enabled)
        return;
    if (ArchivePlayerInterface *p = player()) {
        // The range is computed once, when the mode is switched on, and does not move with the
        // clock afterwards.
        const auto range = archiveMapRange(QDateTime::currentDateTime());
        p->setMapRange(range.first, range.second);
    }
}

void AxKIVViewer::archiveSeek(qlonglong time)
{
    if (!m_connected)
        return;
    ArchivePlayerInterface *p = player();
    if (!p || !requestPropertyChange("archivePos"))
        return;
    p->seek(time);
    propertyChanged("archivePos");
}

void AxKIVViewer::archiveSeekDate(const QDateTime &time)
{
    ArchivePlayerInterface *p = player();
    if (!p || !time.isValid() || !requestPropertyChange("archiveDate"))
        return;
    // The conversion takes the time zone held in the QDateTime into account, so local and UTC
    // values of the same moment seek to the same position.
    p->seek(time.toMSecsSinceEpoch());
    propertyChanged("archiveDate");
}

void AxKIVViewer::archivePlayX1()
{
    if (!m_connected)
        return;
    if (ArchivePlayerInterface *p = player())
        p->playX1();
}

void AxKIVViewer::archivePlayX2()
{
    if (!m_connected)
        return;
    if (ArchivePlayerInterface *p = player())
        p->playX2();
}

void AxKIVViewer::archivePlayMax()
{
    if (!m_connected)
        return;
    if (ArchivePlayerInterface *p = player())
        p->playMax();
}

void AxKIVViewer::archiveStop()
{
    // Does not depend on the connected flag, unlike the play methods, so playback can still be
    // stopped after the connection has dropped.
    if (ArchivePlayerInterface *p = player())
        p->stop();
}

// ---- snapshot ----

bool AxKIVViewer::snapshot(const QString &fileName)
{
    if (!m_client)
        return false;
    auto channel = queryObject<IfVideoChannel>(m_client->current()->videoChannel());
    if (!channel)
        return false;
    // The stream is fixed here and does not follow setVideoStream.
    IfVideoStream *stream = channel->stream(2);
    if (!stream)
        return false;
    QIfPtr<IfFrame> frame;
    if (!stream->lastFrame(frame.put()) || !frame)
        return false;
    IfFrameMeta *meta = frame->meta();
    if (!meta || meta->width() <= 0 || meta->height() <= 0)
        return false;
    QImage image(meta->width(), meta->height(), QImage::Format_RGB888);
    if (!frameToImage(frame, image))
        return false;
    // With no format given, QImage picks one from the file name's suffix, so a name without a
    // known suffix makes the save fail. Quality -1 means the format's default.
    return image.save(fileName, nullptr, -1);
}
