/*
 * Builds and ties together the parts that play one recorder's recordings: video observers per
 * camera, playback connections per stream index, the map connection and the export connection.
 * Demand and picture sizes go from an observer through the handlers here to the playback
 * connection of that stream; frames, texts and flags come back through this object to the
 * observers. The parts find each other through it, so the order in which they are made and deleted
 * matters.
 */
#include "plugins/tarn/qtarnarchive.h"

#include "core/app/ifapp.h"
#include "core/app/ifobjectmanager.h"
#include "core/objects/ifarchive.h"
#include "core/objects/ifarchivemap.h"
#include "core/objects/qvideochannelobserver1.h"
#include "messages/qtarnrecords.h"
#include "plugins/tarn/qtarnarchiveconnection2.h"
#include "plugins/tarn/qtarnarchiveconnectionmap.h"
#include "plugins/tarn/qtarnaviexportconnection.h"
#include "plugins/tarn/tarnobjecttypes.h"

QTarnArchive::QTarnArchive(IfApp *app, IfTaskScheduler *scheduler,
                           IfNetworkSocketFactory *sockets, const QTarnServer &server,
                           IfDeviceInfo *device, quint32 cameraMask, int readerIndex)
    : m_app(app),
      m_readerIndex(readerIndex),
      m_server(server),
      m_scheduler(scheduler),
      m_sockets(sockets),
      m_device(device)
{
    IfArchive *archive = app ? app->archive() : nullptr;
    m_reader = archive ? archive->reader(readerIndex) : nullptr;
    IfObjectManager *objects = app ? app->objectManager() : nullptr;

    for (int i = 0; i < ChannelCount; ++i) {
        // Bit i stands for channel i: a mask of 5 makes observers for channels 0 and 2. The other
        // entries stay null, which the methods below check for.
        if (!(cameraMask & (1u << i)))
            continue;
        auto observer = std::make_unique<QVideoChannelObserver1>(scheduler, app, StreamCount,
                                                                 QString(), i);
        observer->setSizeRequestHandler(this, &QTarnArchive::onStreamSizeRequest);
        observer->setDemandHandler(this, &QTarnArchive::onStreamDemand);
        if (objects && m_device)
            observer->attach(objects, m_device->objectKey(TarnObjectType::Video, i, readerIndex));
        m_observers[size_t(i)] = std::move(observer);
    }

    // Made before the playback connections, which look it up through mapConnection() to ask
    // whether recordings follow their last frame.
    m_mapConnection = std::make_unique<QTarnArchiveConnectionMap>(this);

    for (int j = 0; j < StreamCount; ++j) {
        auto connection = std::make_unique<QTarnArchiveConnection2>(this, j, readerObjectName(j));
        for (int k = 0; k < ChannelCount; ++k) {
            QVideoChannelObserver1 *observer = m_observers[size_t(k)].get();
            // The handlers find no connection until it is stored below, so the demand the
            // observers already have is read here.
            connection->setChannelWanted(k, observer && observer->streamWanted(j));
        }
        m_playback[size_t(j)] = std::move(connection);
        pushStreamStatusText(j, tr("Cursor not set"));
    }

    const QString exportObject = QStringLiteral("object.tarnAviExport.%1").arg(readerIndex);
    // Without a device description the plain object name serves as the key.
    QString exportKey = exportObject;
    if (m_device) {
        m_device->addConfigItem(QString(), exportObject, QString(), QString());
        exportKey = m_device->itemKey(exportObject);
    }
    m_exportConnection = std::make_unique<QTarnAviExportConnection>(this, exportKey);
}

QTarnArchive::~QTarnArchive()
{
    m_exportConnection.reset();
    // The destructors of the playback connections still call back: they drop their question at the
    // map connection and may push a last status text to the observers. Both must therefore outlive
    // them.
    for (auto &connection : m_playback)
        connection.reset();
    m_mapConnection.reset();
    for (auto &observer : m_observers) {
        if (observer) {
            observer->detach();
            observer.reset();
        }
    }
    m_device.clear();
}

qint64 QTarnArchive::currentPosition() const
{
    if (!m_reader)
        return 0;
    IfMediaStream *aggregate = m_reader->secondStream();
    return aggregate ? aggregate->position() : 0;
}

void QTarnArchive::pushFrame(int channel, int streamIndex, IfFrame *frame)
{
    if (QVideoChannelObserver1 *observer = channelObserver(channel); observer && frame)
        observer->pushFrame(streamIndex, frame, false);
}

void QTarnArchive::pushFrameToDecoder(int channel, int streamIndex, IfFrame *frame)
{
    if (QVideoChannelObserver1 *observer = channelObserver(channel); observer && frame)
        observer->pushFrameToDecoder(streamIndex, frame);
}

QIfPtr<IfArchiveMapEx> QTarnArchive::mapObject(int channel) const
{
    IfObjectManager *objects = m_app ? m_app->objectManager() : nullptr;
    if (!objects || !m_device)
        return {};
    QIfPtr<IfArchiveMapEx> map;
    // The result of the query is not looked at; a pointer it leaves unset is returned as null.
    objects->queryObject(m_device->objectKey(QStringLiteral("map"), channel, m_readerIndex),
                         IfArchiveMapEx::IID, reinterpret_cast<void **>(map.put()));
    return map;
}

void QTarnArchive::pushStreamStatusText(int streamIndex, const QString &text)
{
    for (auto &observer : m_observers) {
        if (observer)
            observer->pushStreamStatusText(streamIndex, text);
    }
}

void QTarnArchive::setStreamFlag(int streamIndex, bool flag)
{
    for (auto &observer : m_observers) {
        if (observer)
            observer->setStreamFlag(streamIndex, flag);
    }
}

void QTarnArchive::setCameraName(int channel, const QString &name)
{
    if (QVideoChannelObserver1 *observer = channelObserver(channel))
        observer->setName(name);
}

void QTarnArchive::onStreamDemand(int channel, int streamIndex)
{
    QVideoChannelObserver1 *observer = channelObserver(channel);
    QTarnArchiveConnection2 *connection = playbackConnection(streamIndex);
    // The observer's present state is passed on, not a change, so a repeated call ends at the same
    // value.
    if (observer && connection)
        connection->setChannelWanted(channel, observer->streamWanted(streamIndex));
}

void QTarnArchive::onStreamSizeRequest(int channel, int streamIndex)
{
    QVideoChannelObserver1 *observer = channelObserver(channel);
    QTarnArchiveConnection2 *connection = playbackConnection(streamIndex);
    // No login is needed here: the connection keeps the size and sends it once the recorder has
    // accepted the login.
    if (observer && connection)
        connection->sendPictureSize(channel, observer->requestedSize(streamIndex));
}

QString QTarnArchive::readerObjectName(int streamIndex) const
{
    // The playback connection listens under this name for its stream's seeks and frame requests.
    // Device rec1, reader 0 and stream 2 give object.tarnArchiveReader.rec1.0.2. The arguments are
    // filled in one pass, so a "%2" in the device name is not taken for a placeholder.
    return QStringLiteral("object.tarnArchiveReader.%1.%2.%3")
        .arg(m_device ? m_device->name() : QString(), QString::number(m_readerIndex),
             QString::number(streamIndex));
}

QVideoChannelObserver1 *QTarnArchive::channelObserver(int channel) const
{
    // Checked before the cast, which would turn -1 into a huge index.
    if (channel < 0 || channel >= ChannelCount)
        return nullptr;
    return m_observers[size_t(channel)].get();
}

QTarnArchiveConnection2 *QTarnArchive::playbackConnection(int streamIndex) const
{
    if (streamIndex < 0 || streamIndex >= StreamCount)
        return nullptr;
    return m_playback[size_t(streamIndex)].get();
}
