#pragma once

#include "client/base/actionmanagerinterface.h"

class KivInterface;

// The action factory of one action class T, whose constructor takes
// (application, action name, params, parent). A single-action factory lists
// nothing itself; grouped factories derive from it and list their actions.
// Owned by the action registry once registered. GUI thread only.
template <class T>
class QActionFactory : public ActionFactoryInterface
{
public:
    QActionFactory(KivInterface *application, uint flags) : m_application(application), m_flags(flags)
    {
    }

    bool hasFlags(uint flags) const override { return (m_flags & flags) == flags; }
    QAction *createAction(QObject *parent, const QString &name, const QContextData &params) override
    {
        return new T(m_application, name, params, parent);
    }
    bool isGroup() const override { return false; }
    void appendItems(QDomNode) override {}

    KivInterface *application() const { return m_application; }
    uint flags() const { return m_flags; }

private:
    KivInterface *const m_application; // not owned
    const uint m_flags;
};
