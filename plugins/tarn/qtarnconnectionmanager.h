#pragma once

#include "core/app/ifsettings.h"
#include "core/app/qifptr.h"
#include "core/network/ifnetworkmanager.h"
#include "messages/qtarnmessages.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <map>
#include <memory>

class IfApp;
class IfDeviceInfo;
class QObjectProxyObserver;
class QTarnConnection;

// Owns every recorder connection and answers the recorder server commands
// sent to the core object "object.TarnConnectionManager..<owner>". It keeps
// three independent sets of connections:
//   - the listed recorders, stored in the global settings group
//     "TarnConnectionManager" of the connected profile ("serverIds" and one
//     sub-group per id with "address", "port", "login", "password"), edited
//     with TarnSetServer and TarnDelServer;
//   - the current connection, opened with TarnConnectServer and closed with
//     TarnCloseServer, never stored;
//   - the matched connections, made to match the list of TarnConnectServers.
// A recorder id names its connection's device description and settings
// sub-group; the sets share that namespace.
//
// A network plug-in: every call (init, start, stop, exit and the command
// handlers, which run on a core task of the network scheduler) comes on the
// network thread, so the manager takes no lock. Commands may be sent to its
// object from any thread. Owned by the recorder plug-in, which deletes it
// after the network thread has ended; it deletes every connection at stop.
class QTarnConnectionManager final : public IfNetworkPlugin
{
public:
    static constexpr const char *SettingsGroup = "TarnConnectionManager";
    static constexpr const char *ObjectItem = "object.TarnConnectionManager";

    QTarnConnectionManager(IfApp *app, const QString &ownerName);
    ~QTarnConnectionManager() override;

    QTarnConnectionManager(const QTarnConnectionManager &) = delete;
    QTarnConnectionManager &operator=(const QTarnConnectionManager &) = delete;

    // IfNetworkPlugin
    const char *name() override;
    bool init(IfTaskScheduler *scheduler, IfNetworkSocketFactory *sockets,
              IfNetworkServerFactory *servers) override;
    void start() override;
    void stop() override;
    void exit() override;

    // Command handlers (observer id, command).
    void onGetServerStates(int datum, IfTarnGetServerStates *cmd);
    void onGetServerStates2(int datum, IfTarnGetServerStates2 *cmd);
    void onGetServerState(int datum, IfTarnGetServerState *cmd);
    void onGetServerList(int datum, IfTarnGetServerList *cmd);
    void onSetServer(int datum, IfTarnSetServer *cmd);
    void onDelServer(int datum, IfTarnDelServer *cmd);
    void onConnectServer(int datum, IfTarnConnectServer *cmd);
    void onCloseServer(int datum, IfTarnCloseServer *cmd);
    void onConnectServers(int datum, IfTarnConnectServers *cmd);

    // The object name the manager serves: "object.TarnConnectionManager..<owner>".
    QString objectName() const;
    // The id a TarnSetServer without id gets next: one above the number that
    // ends the greatest listed id ("tarn.%1", at least three digits); ids
    // already listed are skipped.
    QString newId() const;

    // Network-thread views for diagnostics and tests.
    QStringList listedIds() const;
    QString currentId() const { return m_currentId; }
    QStringList matchedIds() const { return m_matched.keys(); }
    QTarnConnection *listedConnection(const QString &id) const;
    QTarnConnection *currentConnection() const { return m_current.get(); }
    QTarnConnection *matchedConnection(const QString &id) const;

private:
    using ConnectionPtr = std::unique_ptr<QTarnConnection>;

    void readServerList();
    void saveServerList();
    QIfPtr<IfSettings> childSettings(const QString &id) const;
    QIfPtr<IfDeviceInfo> deviceInfo(const QString &id) const;
    ConnectionPtr createConnection(const QString &id, const QTarnServer &server,
                                   IfSettings *settings) const;
    void removeDeviceAndSettings(const QString &id);

    IfApp *const m_app;
    IfTaskScheduler *m_scheduler = nullptr;
    IfNetworkSocketFactory *m_sockets = nullptr;
    QIfPtr<IfSettings> m_settings;
    std::map<QString, ConnectionPtr> m_listed; // ascending id order
    ConnectionPtr m_current;
    QHash<QString, QTarnConnection *> m_matched; // owned
    QString m_currentId;
    std::unique_ptr<QObjectProxyObserver> m_observer;
    const QString m_ownerName;
};
