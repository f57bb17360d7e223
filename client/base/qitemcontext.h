#pragma once

#include "client/base/qcontextdata.h"

#include <QtCore/QString>

// The context of a window, view, layout area or action: a base inherited from
// the owner plus local overrides. A key read from the override wins over the
// base; removing a key from the override lets the base show through again,
// which is how "use the default" is expressed. A plain value; copies share
// their hashes implicitly. Not thread-safe itself.
class QItemContext
{
public:
    QItemContext() = default;
    explicit QItemContext(const QContextData &base) : m_base(base) {}

    QContextData base() const { return m_base; }
    QContextData overrideData() const { return m_override; }
    void setBase(const QContextData &data) { m_base = data; }
    void setOverride(const QContextData &data) { m_override = data; }

    // The base with every override entry put over it.
    QContextData flatten() const;

    // "window" as text; empty when absent.
    QString window() const;
    // "archmode" / "archnum" as integers; -1 when absent.
    int archMode() const;
    int archNumber() const;

    // Setters touch the override only: an empty name or -1 removes the key.
    void setWindow(const QString &name);
    void setWinNumber(int number);
    void setArchMode(int mode);
    void setArchNumber(int number);

    // The id of the stream object to show for a device object id: with
    // "archmode" 0 its live object, with "archmode" 1 the object of archive
    // player "archnum", otherwise the id as parsed. A text that is no valid
    // object key comes back unchanged.
    QString streamObjectId(const QString &objectId) const;

    friend bool operator==(const QItemContext &, const QItemContext &) = default;

private:
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;
    void setOrRemove(const QString &key, const QVariant &value, bool remove);

    QContextData m_base;
    QContextData m_override;
};
