#pragma once

#include "core/objects/ifoutput.h"
#include "core/objects/qobjectproxybase.h"

#include <atomic>

class IfApp;

// Output (relay): state and name.
class QOutput final : public QObjectProxyBase<IfOutput, IfOutputService>
{
public:
    QOutput(IfApp *app, const QString &objectName);

    // IfOutput
    QString name() override;
    bool isActive() override;
    IfNotify *stateNotify() override { return &m_stateNotify; }
    IfNotify *nameNotify() override { return &m_nameNotify; }

    // IfOutputService
    void setName(const QString &name) override;
    // Stores without comparing and fires the state notifier on every call.
    void setState(bool active) override;

private:
    // Read and written without the proxy lock.
    std::atomic<bool> m_active{false};
    QString m_name;
    QNotify m_stateNotify;
    QNotify m_nameNotify;
};
