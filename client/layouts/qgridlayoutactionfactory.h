#pragma once

#include "client/base/actionmanagerinterface.h"

class KivInterface;

// Action factory of the category "layout": makes a QGridLayoutAction for a
// layout id. Registered with the action registry by the client application.
class QGridLayoutActionFactory : public ActionFactoryInterface
{
public:
    explicit QGridLayoutActionFactory(KivInterface *application, uint flags = 0)
        : m_application(application), m_flags(flags)
    {
    }

    bool hasFlags(uint flags) const override { return (m_flags & flags) == flags; }
    QAction *createAction(QObject *parent, const QString &name, const QContextData &params) override;
    bool isGroup() const override { return false; }
    void appendItems(QDomNode) override {}

private:
    KivInterface *m_application; // not owned
    uint m_flags;
};
