#pragma once

#include "core/app/qcoretask.h"
#include "core/objects/ifdoor.h"
#include "core/objects/qobjectproxybase.h"

class IfApp;

// Door: four values, a value list, a name and a description for the device
// plug-in. Every setValue3 re-arms a fall-back that sets value3 back to 47
// after FallbackDelayMs, and that fall-back re-arms itself, so value3Notify
// fires periodically for as long as the door exists once value3 was set.
class QDoor final : public QObjectProxyBase<IfDoor, IfDoorService>
{
public:
    static constexpr qint64 FallbackDelayMs = 5000;
    static constexpr int DefaultValue1 = 10;
    static constexpr int DefaultValue2 = 20;
    static constexpr int DefaultValue3 = 47;
    static constexpr int DefaultValue4 = 0;

    // The fall-back runs on the core task scheduler (IfApp::taskScheduler);
    // without an application it never runs. `fallbackDelayMs` is for tests.
    QDoor(IfApp *app, const QString &objectName, qint64 fallbackDelayMs = FallbackDelayMs);

    // IfDoor
    QString name() override;
    QString description() override;
    int value1() override;
    int value2() override;
    int value3() override;
    int value4() override;
    bool containsValue(int value) override;
    IfNotify *value1Notify() override { return &m_value1Notify; }
    IfNotify *value2Notify() override { return &m_value2Notify; }
    IfNotify *value4Notify() override { return &m_value4Notify; }
    IfNotify *infoNotify() override { return &m_infoNotify; }
    IfNotify *value3Notify() override { return &m_value3Notify; }

    // IfDoorService
    void setName(const QString &name) override;
    void setDescription(const QString &description) override;
    void setValue1(int value) override;
    void setValue3(int value) override;
    void setValue2(int value) override;
    void setValue4(int value) override;
    void setValueList(const QList<int> &values) override;

private:
    void fallBack();
    // Stores under the proxy lock, then fires the notifier.
    template <class T>
    void store(T &field, const T &value, QNotify &notifier);

    QString m_name;
    QString m_description;
    int m_value1 = DefaultValue1;
    int m_value2 = DefaultValue2;
    int m_value3 = DefaultValue3;
    int m_value4 = DefaultValue4;
    QList<int> m_values;
    QNotify m_value1Notify;
    QNotify m_value4Notify;
    QNotify m_value2Notify;
    QNotify m_infoNotify;
    QNotify m_value3Notify;
    const qint64 m_fallbackDelayMs;
    // Guarded by the proxy lock; destroyed first, which cancels a pending run.
    QCoreTask m_fallback;
};
