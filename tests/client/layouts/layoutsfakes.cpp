/*
 * Reads a stored value straight from an INI file, as "group/key", bypassing the settings manager.
 */
#include "layoutsfakes.h"

#include <QtCore/QSettings>

namespace layoutsdata {

QVariant Environment::storedIn(const QString &file, const QString &group, const QString &key)
{
    QSettings ini(file, QSettings::IniFormat);
    return ini.value(group + QLatin1Char('/') + key);
}

} // namespace layoutsdata
