#pragma once

#include "client/base/quickaccessmanagerinterface.h"

#include <QtCore/QStringList>

class KivInterface;

// Base of the quick access items that list the current device's objects of
// one type ("video", "audio", "input", "output"): every object the device
// offers live or in its archive, by live object key, in index order.
// Subclasses say what choosing one does. GUI thread only.
class QQuickAccessItemDeviceObjects : public QuickAccessItemInterface
{
public:
    QQuickAccessItemDeviceObjects(KivInterface *application, const QString &type)
        : m_application(application), m_type(type)
    { }

    void fillItems(QDomNode node) override;

    // The object keys of the last fill.
    QStringList keys() const { return m_keys; }

protected:
    // The key of entry n; empty when n is outside the last fill.
    QString keyAt(int n) const { return n >= 0 && n < m_keys.size() ? m_keys.at(n) : QString(); }

    KivInterface *m_application; // not owned

private:
    QString m_type;
    QStringList m_keys;
};
