#pragma once

#include "client/base/quickaccessmanagerinterface.h"

class KivInterface;

// Quick access "monitors": the application windows; choosing one minimizes it, or shows a minimized
// one again and activates it. GUI thread only.
class QQuickAccessItemMonitors : public QuickAccessItemInterface
{
public:
    explicit QQuickAccessItemMonitors(KivInterface *application) : m_application(application) { }

    QString title() override;
    QString iconName() override;
    void fillItems(QDomNode node) override;
    bool invoke(int n) override;

private:
    KivInterface *m_application; // not owned
};
