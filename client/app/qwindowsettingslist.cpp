/*
 * Moves the startup window records between memory and the local settings. load() and save() share
 * the record group names and must agree on the keys. Each settings object obtained is owned here
 * and released at the end of its scope.
 */
#include "client/app/qwindowsettingslist.h"

#include "client/base/settingsinterface.h"

#include <memory>

namespace {

// Counted from 0: the first record is "window0".
QString recordGroup(qsizetype index)
{
    return QStringLiteral("window") + QString::number(index);
}

} // namespace

void QWindowSettingsList::load(SettingsManagerInterface *settings, const QString &group)
{
    // Cleared before the check, so a call without settings leaves an empty list.
    clear();
    if (!settings)
        return;
    const std::unique_ptr<LocalSettingsInterface> store(settings->localSettings(group));
    // A damaged file never gives the list a negative size.
    const int count = qMax(0, store->value(QStringLiteral("count"), 0).toInt());
    // Growing from empty gives default records, so `flag`, which is not read, is false.
    resize(count);
    for (int i = 0; i < count; ++i) {
        const std::unique_ptr<LocalSettingsInterface> record(store->childSettings(recordGroup(i)));
        QWindowSettings &w = (*this)[i];
        w.enabled = record->value(QStringLiteral("enabled"), false).toBool();
        w.locked = record->value(QStringLiteral("locked"), false).toBool();
        w.monitor = record->value(QStringLiteral("monitor"), 0).toInt();
        w.title = record->value(QStringLiteral("title"), QString()).toString();
    }
}

void QWindowSettingsList::save(SettingsManagerInterface *settings, const QString &group) const
{
    if (!settings)
        return;
    const std::unique_ptr<LocalSettingsInterface> store(settings->localSettings(group));
    store->setValue(QStringLiteral("count"), int(size()));
    // After shrinking from 3 records to 1, "window1" and "window2" remain, but the count of 1
    // keeps load() from reading them.
    for (qsizetype i = 0; i < size(); ++i) {
        const std::unique_ptr<LocalSettingsInterface> record(store->childSettings(recordGroup(i)));
        const QWindowSettings &w = at(i);
        record->setValue(QStringLiteral("enabled"), w.enabled);
        record->setValue(QStringLiteral("locked"), w.locked);
        record->setValue(QStringLiteral("monitor"), w.monitor);
        record->setValue(QStringLiteral("title"), w.title);
    }
}
