#pragma once

#include "client/base/viewmanagerinterface.h"

class KivInterface;

// The view factory of one view class T, whose constructor takes (application,
// view id, local settings, global settings, context, parent widget); the new
// view adopts both settings objects. Owned by the view registry once
// registered. GUI thread only.
template <class T>
class QViewFactory : public ViewFactoryInterface
{
public:
    QViewFactory(KivInterface *application, uint flags) : m_application(application), m_flags(flags)
    {
    }

    bool hasFlags(uint flags) const override { return (m_flags & flags) == flags; }
    QViewWidget *createView(QWidget *parent, const QString &id,
                            LocalSettingsInterface *localSettings,
                            GlobalSettingsInterface *globalSettings,
                            const QContextData &context) override
    {
        return new T(m_application, id, localSettings, globalSettings, context, parent);
    }

    KivInterface *application() const { return m_application; }
    uint flags() const { return m_flags; }

private:
    KivInterface *const m_application; // not owned
    const uint m_flags;
};
