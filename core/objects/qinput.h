#pragma once

#include "core/objects/ifinput.h"
#include "core/objects/qobjectproxybase.h"

class IfApp;

// Alarm input: state, alarm acknowledgement and name.
class QInput final : public QObjectProxyBase<IfInput, IfInputService>
{
public:
    QInput(IfApp *app, const QString &objectName);

    // IfInput
    QString name() override;
    bool isActive() override;
    IfNotify *stateNotify() override { return &m_stateNotify; }
    bool isAlarmCommitted() override;
    IfNotify *alarmNotify() override { return &m_alarmNotify; }
    void commitAlarm() override;
    IfNotify *nameNotify() override { return &m_nameNotify; }

    // IfInputService
    void setName(const QString &name) override;
    // An activation clears the committed flag and fires the alarm notifier.
    void setState(bool active) override;

private:
    bool m_active = false;
    bool m_alarmCommitted = true; // an input never active counts as committed
    QString m_name;
    QNotify m_stateNotify;
    QNotify m_alarmNotify;
    QNotify m_nameNotify;
};
