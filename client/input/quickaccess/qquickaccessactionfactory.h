#pragma once

#include "client/base/actionmanagerinterface.h"

class KivInterface;

// The grouped action factory "QuickAccessAction": one action
// "QuickAccessAction.<item id>" per item of the quick access manager, with
// the item's title and icon. Creates QQuickAccessAction for the whole name.
class QQuickAccessActionFactory : public ActionFactoryInterface
{
public:
    explicit QQuickAccessActionFactory(KivInterface *application, uint flags = 0)
        : m_application(application), m_flags(flags)
    { }

    bool hasFlags(uint flags) const override { return (m_flags & flags) == flags; }
    QAction *createAction(QObject *parent, const QString &name,
                          const QContextData &params) override;
    bool isGroup() const override { return true; }
    // Nothing without a registered "QuickAccessManager".
    void appendItems(QDomNode node) override;

private:
    KivInterface *m_application; // not owned
    uint m_flags;
};
