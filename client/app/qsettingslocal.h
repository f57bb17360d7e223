#pragma once

#include "client/base/settingsinterface.h"

#include <QtCore/QSettings>

// A group of the workstation's "kiv.ini" (ini format, fallbacks off). The
// empty group name stands for the top level of the file. Writes are not
// subject to any protocol. GUI thread only; the creator owns the object.
class QSettingsLocal : public QSettings, public LocalSettingsInterface
{
    Q_OBJECT
    Q_INTERFACES(SettingsInterface LocalSettingsInterface)

public:
    QSettingsLocal(const QString &fileName, const QString &group, QObject *parent = nullptr);
    ~QSettingsLocal() override;

    // SettingsInterface
    void setParent(QObject *parent) override;
    void removeGroup(const QString &name) override;
    void setValue(const QString &key, const QVariant &value) override;
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const override;
    void setValues(const QHash<QString, QVariant> &values) override;
    QHash<QString, QVariant> values() const override;

    // LocalSettingsInterface
    LocalSettingsInterface *childSettings(const QString &name) override;

private:
    void prepareWrite();

    const QString m_group;
    bool m_prepared = false;
};
