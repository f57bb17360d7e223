#pragma once

#include "core/app/ifsettings.h"

#include <QtCore/QSettings>

class QCoreSettingsManager;

// One group of core settings on an ini file (IfSettings), made by
// QCoreSettingsManager. The QSettings group is the whole dotted name.
//
// Bound to the profile current when it was made: isValid() asks the manager
// on every call, so closing the profile invalidates every object at once.
// Release at 0 deletes the object, which writes pending changes to the file.
//
// Has no lock of its own: one thread at a time. The object belongs to no
// thread's event loop, so it may be released on any thread; pending changes
// are written by sync() and on destruction.
class QCoreSettings final : public QSettings, public QUnknownObject<IfSettings>
{
public:
    QCoreSettings(QCoreSettingsManager *manager, const QString &fileName, const QString &profile,
                  const QString &group);
    ~QCoreSettings() override;

    bool isValid() override;
    QString group() override;
    QStringList childGroups() override;
    bool childSettings(const QString &name, IfSettings **out) override;
    void removeGroup(const QString &name) override;
    void removeAll() override;
    void setValue(const QString &key, const QVariant &value) override;
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) override;
    void setValues(const QHash<QString, QVariant> &values) override;
    QHash<QString, QVariant> values() override;
    void sync() override;

private:
    void prepareWrite();
    // Removes every top-level section equal to `target` or below it.
    void removeSections(const QString &target);

    const QString m_profile;   // null: made while no profile was current
    const QString m_filePath;
    QCoreSettingsManager *const m_manager;
    bool m_prepared = false; // the file and its folders were made private
};
