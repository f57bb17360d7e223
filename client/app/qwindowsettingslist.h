#pragma once

#include "client/app/qwindowsettings.h"

#include <QtCore/QList>

class SettingsManagerInterface;

// The startup window records, stored in a local settings group as "count"
// and one sub-group "window<i>" per record with "enabled", "locked",
// "monitor" and "title". GUI thread only.
class QWindowSettingsList : public QList<QWindowSettings>
{
public:
    virtual ~QWindowSettingsList() = default;

    // Replaces the list with the records of the group; a missing group gives
    // an empty list and missing keys their defaults.
    void load(SettingsManagerInterface *settings, const QString &group);
    // Writes the count and every record. Records beyond the count that an
    // earlier save left in the file stay there.
    void save(SettingsManagerInterface *settings, const QString &group) const;
};
