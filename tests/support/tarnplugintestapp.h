#pragma once

// A core application with the recorder plug-in built in under an owner name,
// for tests that drive the plug-in through core objects and commands.

#include "core/assembly/qapp.h"
#include "core/app/qifptr.h"
#include "core/messaging/ifmsg.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class IfObjectProxy;
class QPluginCoreDeviceTarn;
class QTarnConnectionManager;

class TarnPluginTestApp
{
public:
    // Log and settings under `folder`; `extraArgs` are more "-key value" options.
    TarnPluginTestApp(const QString &folder, const QString &ownerName = QStringLiteral("kiv"),
                      const QStringList &extraArgs = {});
    ~TarnPluginTestApp();

    QApp *app() const { return m_app.get(); }
    QPluginCoreDeviceTarn *plugin() const { return m_plugin; }
    QTarnConnectionManager *manager() const;

    // Starts the core; then opens a connection profile, which starts the
    // network plug-ins.
    void init();
    bool connectProfile(const QString &name = QStringLiteral("test"));
    bool disconnectProfile();
    void exit();

    QIfPtr<IfObjectProxy> object(const QString &name) const;

    // A new command of interface IfX made by the IO manager (null when the
    // type is not registered).
    template<class IfX> QIfPtr<IfX> create() const
    {
        IfMsgBase *out = nullptr;
        if (!createItem(IfX::IID, &out))
            return {};
        auto result = QIfPtr<IfX>::query(out);
        out->release();
        return result;
    }

    // Sends the command to the named object and waits for it; answers its
    // result code (0 when it did not finish within `timeoutMs`).
    int execute(const QString &objectName, IfCmd *cmd, unsigned timeoutMs = 5000) const;
    // The same for the recorder connection manager's object.
    int executeOnManager(IfCmd *cmd, unsigned timeoutMs = 5000) const;

    // Runs `work` on the network thread and waits for it.
    void onNetworkThread(const std::function<void()> &work) const;

    // The core log lines' texts written so far (in memory).
    QStringList logMessages() const;

private:
    bool createItem(const GUID &iid, IfMsgBase **out) const;

    std::unique_ptr<QApp> m_app;
    QPluginCoreDeviceTarn *m_plugin = nullptr; // owned by the plug-in manager
    QString m_objectName;
    bool m_exited = false;
};
