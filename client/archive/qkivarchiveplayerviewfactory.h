/*
 * Describes a view factory that keeps an application pointer and a flag mask, answers capability
 * questions from that mask and makes archive player views on request.
 */
#pragma once

#include "client/app/viewmanagerinterface.h"

class KivInterface;

// View factory of "ArchPlayerView": makes a QKivArchivePlayerView.
class QKivArchivePlayerViewFactory : public ViewFactoryInterface
{
public:
    explicit QKivArchivePlayerViewFactory(KivInterface *app, uint flags = 0)
        : m_app(app), m_flags(flags)
    { }

    // Each asked bit must be set: a mask of 6 accepts 2 or 6 but refuses 3.
    bool hasFlags(uint flags) const override { return (m_flags & flags) == flags; }
    QViewWidget *createView(QWidget *parent, const QString &id,
                            LocalSettingsInterface *localSettings,
                            GlobalSettingsInterface *globalSettings,
                            const QContextData &context) override;

private:
    KivInterface *m_app; // not owned
    uint m_flags;
};
