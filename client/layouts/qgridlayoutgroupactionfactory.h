#pragma once

#include "client/base/actionmanagerinterface.h"

class KivInterface;

// Action factory of the category "layoutGroup": makes a
// QGridLayoutGroupAction for a layout group id and lists its items as a copy
// of the recorder layout tree. Registered by the client application.
class QGridLayoutGroupActionFactory : public ActionFactoryInterface
{
public:
    explicit QGridLayoutGroupActionFactory(KivInterface *application, uint flags = 0)
        : m_application(application), m_flags(flags)
    {
    }

    bool hasFlags(uint flags) const override { return (m_flags & flags) == flags; }
    QAction *createAction(QObject *parent, const QString &name, const QContextData &params) override;
    bool isGroup() const override { return true; }
    void appendItems(QDomNode node) override;

private:
    KivInterface *m_application; // not owned
    uint m_flags;
};
