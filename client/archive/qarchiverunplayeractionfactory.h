/*
 * Offers the run-player action through the common factory interface, as a single action that adds
 * no items to a list.
 */
#pragma once

#include "client/base/actionmanagerinterface.h"

class KivInterface;

// Action factory of "ArchiveRunPlayer": makes a QArchiveRunPlayerAction.
class QArchiveRunPlayerActionFactory : public ActionFactoryInterface
{
public:
    explicit QArchiveRunPlayerActionFactory(KivInterface *app, uint flags = 0)
        : m_app(app), m_flags(flags)
    { }

    // True only if all asked bits are set: with m_flags 5, asking for 4 succeeds and asking for 6
    // fails.
    bool hasFlags(uint flags) const override { return (m_flags & flags) == flags; }
    QAction *createAction(QObject *parent, const QString &name,
                          const QContextData &params) override;
    bool isGroup() const override { return false; }
    void appendItems(QDomNode) override { }

private:
    KivInterface *m_app; // not owned
    uint m_flags;
};
