#pragma once

#include "core/app/ifplugin.h"

#include <QtCore/QString>

#include <memory>

class IfApp;
class QTarnConnectionManager;

// The built-in core plug-in that brings TARN recorder support. At init it
// makes the recorder connection manager, hands it to the network manager as a
// network plug-in and registers the recorder, then the POS message catalogue
// with the IO manager.
//
// Threading: every call comes from the core plug-in manager on the core
// task-scheduler thread. Lifetime: owned by the plug-in manager (deleteThis);
// exit deletes the connection manager, after the network thread has ended.
class QPluginCoreDeviceTarn final : public IfPlugin
{
public:
    // `ownerName` ("kiv" for the control) is the device part of the
    // connection manager's object name.
    explicit QPluginCoreDeviceTarn(const QString &ownerName);
    ~QPluginCoreDeviceTarn() override;

    QPluginCoreDeviceTarn(const QPluginCoreDeviceTarn &) = delete;
    QPluginCoreDeviceTarn &operator=(const QPluginCoreDeviceTarn &) = delete;

    bool queryInterface(const GUID &iid, void **out) override;
    void deleteThis() override;
    QString name() override;
    bool init(IfApp *app, const QString &folder) override;
    void start() override;
    void load() override;
    void save() override;
    void stop() override;
    void exit() override;

    QString ownerName() const { return m_ownerName; }
    // Null before init and after exit.
    QTarnConnectionManager *manager() const { return m_manager.get(); }

private:
    IfApp *m_app = nullptr;
    const QString m_name;
    const QString m_ownerName;
    std::unique_ptr<QTarnConnectionManager> m_manager;
};
