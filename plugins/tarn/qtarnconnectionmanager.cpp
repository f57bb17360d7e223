/*
 * Keeps three sets of recorder connections in memory and changes them as commands arrive. init
 * prepares the observer with its handlers, start loads the stored list and then attaches the
 * observer, stop detaches it before the connections go, and exit drops it. A handler reads its
 * request, changes or queries one of the sets, fills the response and completes the command. A
 * connection is made only for an id that has a device description, and only the listed set is
 * saved to the settings.
 */
#include "plugins/tarn/qtarnconnectionmanager.h"

#include "core/app/ifapp.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qcoreutils.h"
#include "core/objects/ifdevicemanager.h"
#include "core/objects/qobjectproxyobserver.h"
#include "plugins/tarn/qtarnconnection.h"

#include <utility>

namespace {
const QString IdPrefix = QStringLiteral("tarn.");

// Pads the number with zeros to three digits, so 7 gives "tarn.007" and 1000 gives "tarn.1000".
// The padding keeps text order equal to number order up to 999.
QString makeId(qint64 number)
{
    return IdPrefix + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

// Compares every field that readServerList loads, so a change of the password alone already counts
// as a different server.
bool sameServer(const QTarnServer &a, const QTarnServer &b)
{
    return a.address == b.address && a.port == b.port && a.login == b.login
        && a.password == b.password;
}
} // namespace

QTarnConnectionManager::QTarnConnectionManager(IfApp *app, const QString &ownerName)
    : m_app(app), m_ownerName(ownerName)
{ }

QTarnConnectionManager::~QTarnConnectionManager()
{
    // The network manager stops the manager before it goes; connections left
    // here (a manager deleted without a stop) still end cleanly.
    m_listed.clear();
    // The exchange empties the member before the first delete, so code that runs while a
    // connection ends finds no pointer to a deleted one in the table.
    qDeleteAll(std::exchange(m_matched, {}));
    m_current.reset();
}

const char *QTarnConnectionManager::name()
{
    return SettingsGroup;
}

bool QTarnConnectionManager::init(IfTaskScheduler *scheduler, IfNetworkSocketFactory *sockets,
                                  IfNetworkServerFactory *servers)
{
    Q_UNUSED(servers);
    // createConnection and onConnectServer hand these two pointers to each connection, so init has
    // to run before start or any command.
    m_scheduler = scheduler;
    m_sockets = sockets;
    m_observer = std::make_unique<QObjectProxyObserver>(scheduler, m_ownerName, 0);
    QObjectProxyObserver &o = *m_observer;
    // One observer serves the whole command set under datum 0; the handlers therefore ignore their
    // first argument.
    o.addHandler<IfTarnGetServerStates>(this, &QTarnConnectionManager::onGetServerStates);
    o.addHandler<IfTarnGetServerStates2>(this, &QTarnConnectionManager::onGetServerStates2);
    o.addHandler<IfTarnGetServerState>(this, &QTarnConnectionManager::onGetServerState);
    o.addHandler<IfTarnGetServerList>(this, &QTarnConnectionManager::onGetServerList);
    o.addHandler<IfTarnSetServer>(this, &QTarnConnectionManager::onSetServer);
    o.addHandler<IfTarnDelServer>(this, &QTarnConnectionManager::onDelServer);
    o.addHandler<IfTarnConnectServer>(this, &QTarnConnectionManager::onConnectServer);
    o.addHandler<IfTarnCloseServer>(this, &QTarnConnectionManager::onCloseServer);
    return o.addHandler<IfTarnConnectServers>(this, &QTarnConnectionManager::onConnectServers);
}

void QTarnConnectionManager::start()
{
    IfSettingsManager *settings = m_app->settingsManager();
    // Drops the group of an earlier run first. If no settings manager exists, m_settings stays
    // null and the manager works without stored recorders.
    m_settings.clear();
    if (settings)
        settings->globalSettings(QString::fromLatin1(SettingsGroup), m_settings.put());
    if (m_settings)
        readServerList();

    // Attached only after the list is read, so the first command already sees the stored
    // recorders.
    if (m_observer)
        m_observer->attach(m_app->objectManager(), objectName());
}

void QTarnConnectionManager::stop()
{
    // Detached before anything is torn down, so that no command reaches a handler while the sets
    // are being emptied. The observer itself stays until exit, which lets start attach it again.
    if (m_observer)
        m_observer->detach();
    m_listed.clear();
    m_settings.clear();
    qDeleteAll(std::exchange(m_matched, {}));
    m_current.reset();
    // Cleared together with the connection; a leftover id would make onConnectServer take a later
    // request for the same recorder as already served.
    m_currentId.clear();
}

void QTarnConnectionManager::exit()
{
    m_observer.reset();
}

QString QTarnConnectionManager::objectName() const
{
    const QString item = QString::fromLatin1(ObjectItem);
    if (const QIfPtr<IfDeviceInfo> owner = deviceInfo(m_ownerName))
        return owner->itemKey(item);
    // No description for the owner (an empty owner name): the key alone.
    QDeviceItemKey key;
    key.item = item;
    key.device = m_ownerName;
    return key.toString();
}

void QTarnConnectionManager::readServerList()
{
    // Needs a non-null m_settings, which start checks. A missing "serverIds" value gives an empty
    // list and nothing is loaded.
    const QStringList ids = m_settings->value(QStringLiteral("serverIds")).toStringList();
    for (const QString &id : ids) {
        // A hand-edited list may repeat an id: the first entry wins, so that
        // no connection is made only to be thrown away.
        if (m_listed.contains(id))
            continue;
        const QIfPtr<IfSettings> child = childSettings(id);
        if (!child)
            continue;
        QTarnServer server;
        server.address = child->value(QStringLiteral("address")).toString();
        // A missing or non-numeric port reads as 0, and missing texts read as empty; the
        // connection is still made with them.
        server.port = child->value(QStringLiteral("port")).toInt();
        server.login = child->value(QStringLiteral("login")).toString();
        server.password = child->value(QStringLiteral("password")).toString();
        // An id without a device description yields a null pointer and stays out of m_listed, so
        // the handlers can use the entries without a null check.
        if (ConnectionPtr connection = createConnection(id, server, child))
            m_listed.emplace(id, std::move(connection));
    }
}

void QTarnConnectionManager::saveServerList()
{
    if (!m_settings)
        return;
    // Writes the ids in the map's ascending order, then the server data of each listed recorder
    // into its own sub-group. Without settings the list lives in memory only.
    m_settings->setValue(QStringLiteral("serverIds"), listedIds());
    m_settings->sync();
    for (const auto &[id, connection] : m_listed) {
        const QIfPtr<IfSettings> child = childSettings(id);
        if (!child || !connection)
            continue;
        const QTarnServer server = connection->server();
        child->setValue(QStringLiteral("address"), server.address);
        child->setValue(QStringLiteral("login"), server.login);
        child->setValue(QStringLiteral("password"), server.password);
        child->setValue(QStringLiteral("port"), server.port);
        child->sync();
    }
}

QIfPtr<IfSettings> QTarnConnectionManager::childSettings(const QString &id) const
{
    // The result is null when there are no settings, so callers that read or write the group test
    // it first.
    QIfPtr<IfSettings> child;
    if (m_settings)
        m_settings->childSettings(id, child.put());
    return child;
}

QIfPtr<IfDeviceInfo> QTarnConnectionManager::deviceInfo(const QString &id) const
{
    QIfPtr<IfDeviceInfo> info;
    if (IfDeviceManager *devices = m_app->deviceManager())
        devices->deviceInfo(id, info.put());
    return info;
}

QTarnConnectionManager::ConnectionPtr
QTarnConnectionManager::createConnection(const QString &id, const QTarnServer &server,
                                         IfSettings *settings) const
{
    // Returns null when the id has no device description; callers must test the result before
    // storing it. The settings pointer may be null and is passed on as it is.
    const QIfPtr<IfDeviceInfo> info = deviceInfo(id);
    if (!info)
        return {};
    return std::make_unique<QTarnConnection>(info.get(), m_app, server, m_scheduler, m_sockets,
                                             settings);
}

void QTarnConnectionManager::removeDeviceAndSettings(const QString &id)
{
    if (IfDeviceManager *devices = m_app->deviceManager())
        devices->removeDevice(id);
    if (m_settings)
        m_settings->removeGroup(id);
}

QString QTarnConnectionManager::newId() const
{
    // Numbering starts at 1 for an empty list. Otherwise the text after the last dot of the
    // greatest id is read: "tarn.007" leads to "tarn.008". If that text is no number, counting
    // starts again at 1.
    qint64 number = 1;
    if (!m_listed.empty()) {
        const QString &greatest = m_listed.rbegin()->first;
        bool ok = false;
        const qint64 last = greatest.section(QLatin1Char('.'), -1).toLongLong(&ok);
        number = (ok ? last : 0) + 1;
    }
    // The greatest id in text order need not hold the greatest number
    // ("tarn.999" sorts after "tarn.1000"): never hand out a listed id, which
    // would silently replace that recorder.
    QString id = makeId(number);
    // With "tarn.999" and "tarn.1000" listed, the greatest id in text order is "tarn.999"; the
    // first try, "tarn.1000", is taken, so the result is "tarn.1001".
    while (m_listed.contains(id))
        id = makeId(++number);
    return id;
}

QStringList QTarnConnectionManager::listedIds() const
{
    QStringList ids;
    for (const auto &entry : m_listed)
        ids << entry.first;
    return ids;
}

QTarnConnection *QTarnConnectionManager::listedConnection(const QString &id) const
{
    const auto it = m_listed.find(id);
    return it == m_listed.end() ? nullptr : it->second.get();
}

QTarnConnection *QTarnConnectionManager::matchedConnection(const QString &id) const
{
    // QHash::value gives a null pointer for an unknown id and, unlike operator[], adds no entry.
    return m_matched.value(id);
}

// ---- command handlers ----

void QTarnConnectionManager::onGetServerStates(int, IfTarnGetServerStates *cmd)
{
    auto *response = static_cast<QTarnGetServerStatesResponse *>(cmd->response());
    // The states carry no ids. Their order is the ascending id order that onGetServerList also
    // uses, so a client can pair the two by position while the list is unchanged.
    for (const auto &entry : m_listed)
        response->serverStates << entry.second->stateText();
    cmd->complete(true);
}

void QTarnConnectionManager::onGetServerStates2(int, IfTarnGetServerStates2 *cmd)
{
    auto *response = static_cast<QTarnGetServerStates2Response *>(cmd->response());
    // A hash has no fixed order, so id and state are appended in the same step; equal positions in
    // both lists belong together.
    for (auto it = m_matched.cbegin(); it != m_matched.cend(); ++it) {
        response->ids << it.key();
        response->serverStates << it.value()->stateText();
    }
    cmd->complete(true);
}

void QTarnConnectionManager::onGetServerState(int, IfTarnGetServerState *cmd)
{
    const auto *request = static_cast<const QTarnGetServerStateRequest *>(cmd->request());
    auto *response = static_cast<QTarnGetServerStateResponse *>(cmd->response());
    // An empty id is a malformed request and fails with a code, while an unknown id merely
    // completes with false. The matched set is not searched here.
    if (request->id.isEmpty()) {
        cmd->fail(QCmdResult::InvalidArgument);
        return;
    }
    // A listed id wins over an equal current id.
    if (QTarnConnection *listed = listedConnection(request->id)) {
        response->state = listed->stateText();
        cmd->complete(true);
    } else if (m_current && request->id == m_currentId) {
        response->state = m_current->stateText();
        cmd->complete(true);
    } else {
        cmd->complete(false);
    }
}

void QTarnConnectionManager::onGetServerList(int, IfTarnGetServerList *cmd)
{
    auto *response = static_cast<QTarnGetServerListResponse *>(cmd->response());
    for (const auto &[id, connection] : m_listed) {
        // Ids and servers grow in step, so entry i of one list describes entry i of the other.
        response->serverIds << id;
        response->serverList.servers << connection->server();
    }
    cmd->complete(true);
}

void QTarnConnectionManager::onSetServer(int, IfTarnSetServer *cmd)
{
    const auto *request = static_cast<const QTarnSetServerRequest *>(cmd->request());
    auto *response = static_cast<QTarnSetServerResponse *>(cmd->response());

    // An empty id asks for a new recorder; a given id replaces the listed one or adds it under
    // that name.
    const QString id = request->id.isEmpty() ? newId() : request->id;
    // The old connection ends before the new one takes its device description.
    m_listed.erase(id);
    const QIfPtr<IfSettings> child = childSettings(id);
    if (ConnectionPtr connection = createConnection(id, request->server, child)) {
        m_listed.emplace(id, std::move(connection));
        saveServerList();
    }
    // The id goes back in every case, since a client that sent none learns the chosen one only
    // here.
    response->serverId = id;
    cmd->complete(true);
}

void QTarnConnectionManager::onDelServer(int, IfTarnDelServer *cmd)
{
    const auto *request = static_cast<const QTarnDelServerRequest *>(cmd->request());
    const auto it = m_listed.find(request->serverId);
    if (it == m_listed.end()) {
        cmd->complete(false);
        return;
    }
    // Copied because the erase below destroys the map key that the iterator refers to, and the id
    // is still needed for the settings group.
    const QString id = it->first;
    if (IfDeviceManager *devices = m_app->deviceManager())
        devices->removeDevice(id);
    m_listed.erase(it);
    if (m_settings)
        m_settings->removeGroup(id);
    // Saved after the erase, so the stored ids no longer name the recorder and its removed group
    // is not written again.
    saveServerList();
    cmd->complete(true);
}

void QTarnConnectionManager::onConnectServer(int, IfTarnConnectServer *cmd)
{
    const auto *request = static_cast<const QTarnConnectServerRequest *>(cmd->request());
    // A request for the current id keeps the running connection, whatever server data it carries;
    // closing it first allows a fresh one. An id without a device description leaves the current
    // connection and its id as they were.
    if (request->id != m_currentId) {
        if (const QIfPtr<IfDeviceInfo> info = deviceInfo(request->id)) {
            m_currentId = request->id;
            const QIfPtr<IfSettings> child = childSettings(request->id);
            // Ended explicitly first: a plain assignment would construct the new connection while
            // the old one still existed.
            m_current.reset();
            m_current = std::make_unique<QTarnConnection>(info.get(), m_app, request->server,
                                                          m_scheduler, m_sockets, child.get());
        }
    }
    // The outcome of the connection shows only in its state text.
    cmd->complete(true);
}

void QTarnConnectionManager::onCloseServer(int, IfTarnCloseServer *cmd)
{
    const auto *request = static_cast<const QTarnCloseServerRequest *>(cmd->request());
    if (request->id != m_currentId) {
        cmd->complete(false);
        return;
    }
    m_current.reset();
    m_currentId.clear();
    cmd->complete(true);
}

void QTarnConnectionManager::onConnectServers(int, IfTarnConnectServers *cmd)
{
    const auto *request = static_cast<const QTarnConnectServersRequest *>(cmd->request());

    // A copy of the keys, because the loop takes entries out of the hash it would otherwise be
    // walking.
    const QStringList matched = m_matched.keys();
    for (const QString &id : matched) {
        if (request->ids.contains(id))
            continue;
        // An id missing from the request loses its connection, device description and settings
        // group. An id that is merely rebuilt further down keeps the latter two.
        delete m_matched.take(id);
        removeDeviceAndSettings(id);
    }

    // Pairs ids and servers by position and ignores the surplus of the longer list. With three ids
    // and two servers, two pairs are handled; a third id that was already matched keeps its
    // connection, as the loop above found it in the request.
    const qsizetype count = std::min(request->ids.size(), request->servers.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString &id = request->ids.at(i);
        const QTarnServer &server = request->servers.at(i);
        if (QTarnConnection *connection = m_matched.value(id)) {
            // A relay path is rebuilt even when nothing changed.
            if (!sameServer(connection->server(), server)
                || QCoreUtils::isCompositeName(server.address)) {
                // Taking the entry out makes the test below see the id as absent, so a changed
                // recorder and a new one are built by the same code.
                delete m_matched.take(id);
            }
        }
        if (!m_matched.contains(id)) {
            const QIfPtr<IfSettings> child = childSettings(id);
            // The hash holds plain pointers, so release passes ownership to it and each removal
            // has to delete. An id whose connection could not be made stays absent and is tried
            // again with the next command that names it.
            if (ConnectionPtr connection = createConnection(id, server, child))
                m_matched.insert(id, connection.release());
        }
    }
    cmd->complete(true);
}
