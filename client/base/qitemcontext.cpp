/*
 * Resolves context keys by looking in the override first and the base second: the typed getters go
 * through value(), and the setters through setOrRemove(), which leaves the base untouched.
 * streamObjectId() applies the resolved archive mode and number to a parsed object key.
 */
#include "client/base/qitemcontext.h"

#include "core/objects/qobjectkey.h"

namespace {
const QString WindowKey = QStringLiteral("window");
const QString WinNumberKey = QStringLiteral("winnum");
const QString ArchModeKey = QStringLiteral("archmode");
const QString ArchNumberKey = QStringLiteral("archnum");
} // namespace

QContextData QItemContext::flatten() const
{
    QContextData result = m_base;
    for (auto it = m_override.cbegin(); it != m_override.cend(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

QVariant QItemContext::value(const QString &key, const QVariant &defaultValue) const
{
    // Presence decides, not validity: an override entry that holds an invalid QVariant still hides
    // the base value.
    auto it = m_override.constFind(key);
    if (it != m_override.cend())
        return it.value();
    it = m_base.constFind(key);
    if (it != m_base.cend())
        return it.value();
    return defaultValue;
}

QString QItemContext::window() const
{
    return value(WindowKey, QString()).toString();
}

int QItemContext::archMode() const
{
    bool ok = false;
    // toInt() gives 0 for text that is no number, and 0 means live, so such a value is turned into
    // -1 through ok.
    const int mode = value(ArchModeKey, -1).toInt(&ok);
    return ok ? mode : -1;
}

int QItemContext::archNumber() const
{
    bool ok = false;
    const int number = value(ArchNumberKey, -1).toInt(&ok);
    return ok ? number : -1;
}

void QItemContext::setOrRemove(const QString &key, const QVariant &value, bool remove)
{
    if (remove)
        m_override.remove(key);
    else
        m_override.insert(key, value);
}

void QItemContext::setWindow(const QString &name)
{
    setOrRemove(WindowKey, name, name.isEmpty());
}

void QItemContext::setWinNumber(int number)
{
    setOrRemove(WinNumberKey, number, number == -1);
}

void QItemContext::setArchMode(int mode)
{
    setOrRemove(ArchModeKey, mode, mode == -1);
}

void QItemContext::setArchNumber(int number)
{
    // With 3 in the base and 5 in the override archNumber() gives 5; after setArchNumber(-1) it
    // gives 3 again.
    setOrRemove(ArchNumberKey, number, number == -1);
}

QString QItemContext::streamObjectId(const QString &objectId) const
{
    QObjectKey key;
    if (!key.fromString(objectId))
        return objectId;
    switch (archMode()) {
    case 0:
        key.archive = false;
        // Cleared as well, so an id that named an archive player does not carry its number into
        // the live id.
        key.player = 0;
        break;
    case 1:
        key.archive = true;
        // Without a number the key's own player stays (0 for a live key).
        if (archNumber() >= 0)
            key.player = archNumber();
        break;
    default:
        break;
    }
    return key.toString();
}
