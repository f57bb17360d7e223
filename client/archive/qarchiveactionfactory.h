#pragma once

#include "client/base/actionmanagerinterface.h"

class KivInterface;

// Action factory of the category "ArchiveAction": makes a QArchiveAction for
// "ArchiveAction.<name>" and lists the seven playback actions.
class QArchiveActionFactory : public ActionFactoryInterface
{
public:
    static constexpr const char *Category = "ArchiveAction";

    explicit QArchiveActionFactory(KivInterface *app, uint flags = 0) : m_app(app), m_flags(flags)
    { }

    bool hasFlags(uint flags) const override { return (m_flags & flags) == flags; }
    QAction *createAction(QObject *parent, const QString &name,
                          const QContextData &params) override;
    bool isGroup() const override { return true; }
    void appendItems(QDomNode node) override;

private:
    KivInterface *m_app; // not owned
    uint m_flags;
};
