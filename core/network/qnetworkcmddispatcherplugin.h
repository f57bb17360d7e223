#pragma once

#include "core/network/ifcmdsocket.h"
#include "core/network/ifnetworkmanager.h"
#include "core/network/qnetworkcmdentry.h"

#include <QtCore/QVector>

#include <memory>

class IfApp;
class QCoreCallback;
class QNetworkCmdDispatcher;

// The network half of the dispatcher: one slot per queue, each working one
// entry at a time over a command socket of its own (socket id = slot index):
// connect, log in, send the item, finish when it has ended, then take the
// next entry of its queue. Every call runs on the network thread.
class QNetworkCmdDispatcherPlugin final : public IfNetworkPlugin, public IfCmdSocketObserver
{
public:
    // Frame types of the raw and relay logins.
    static constexpr int RelayLoginFrame = 0;
    static constexpr int RawLoginFrame = 20;
    static constexpr int RawLoginReplyFrame = 21;
    static constexpr int RawLoginSize = 60;
    static constexpr int RawLoginFieldSize = 30;
    static constexpr int RawLoginReplyResultOffset = 28;

    QNetworkCmdDispatcherPlugin(IfApp *app, QNetworkCmdDispatcher *dispatcher);
    ~QNetworkCmdDispatcherPlugin() override;

    // IfNetworkPlugin
    const char *name() override { return "NetworkCmdDispatcherPlugin"; }
    bool init(IfTaskScheduler *scheduler, IfNetworkSocketFactory *sockets,
              IfNetworkServerFactory *servers) override;
    void start() override;
    void stop() override;
    void exit() override;

    // IfCmdSocketObserver
    void onCommand(int socketId, const QString &objectName, IfCmd *cmd) override;
    void onFrame(int socketId, int type, const char *data, int length) override;
    void onMessage(int socketId, const QString &objectName, IfMsg *msg) override;
    void onStateChanged(int socketId, int state) override;

    // The 60-byte raw login record: user and password in Latin-1, at most 29
    // characters each, zero-terminated and zero-padded.
    static QByteArray rawLoginRecord(const QString &user, const QString &password);
    // The 792-byte relay login record for a composite host name.
    static QByteArray relayLoginRecord(const QString &host, const QString &user,
                                       const QString &password);

private:
    struct Slot
    {
        QIfPtr<IfCmdSocket> socket; // null while the slot is idle
        QNetworkCmdEntry entry;
        bool itemSent = false;
    };

    bool isBusy(int slot) const;
    void onQueueChanged(IfUnknownObject *object, qint64 queue);
    void onItemChanged(int slot);
    void startSlot(int slot);
    void sendLogin(int slot);
    void sendItem(int slot);
    void refuseLogin(int slot);
    void finishSlot(int slot);
    void log(int slot, const QString &text);

    QVector<Slot> m_slots;
    IfApp *m_app;
    IfNetworkSocketFactory *m_sockets = nullptr;
    QNetworkCmdDispatcher *m_dispatcher;
    std::unique_ptr<QCoreCallback> m_callbacks;
};
