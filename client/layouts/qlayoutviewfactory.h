#pragma once

#include "client/app/viewmanagerinterface.h"

class KivInterface;

// View factory of a layouts view whose constructor takes the six view
// arguments (application, id, local settings, global settings, context,
// parent). The client registers one per view id: "GridLayoutManager" (flags
// 9), "LayoutsToolBar" (flags 0) and "WindowMainView" (a QGridLayoutViewHost).
template <class View>
class QLayoutViewFactory : public ViewFactoryInterface
{
public:
    explicit QLayoutViewFactory(KivInterface *application, uint flags = 0)
        : m_application(application), m_flags(flags)
    {
    }

    bool hasFlags(uint flags) const override { return (m_flags & flags) == flags; }
    QViewWidget *createView(QWidget *parent, const QString &id, LocalSettingsInterface *localSettings,
                            GlobalSettingsInterface *globalSettings,
                            const QContextData &context) override
    {
        return new View(m_application, id, localSettings, globalSettings, context, parent);
    }

private:
    KivInterface *m_application; // not owned
    uint m_flags;
};
