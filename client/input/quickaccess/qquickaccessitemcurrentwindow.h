#pragma once

#include "client/base/quickaccessmanagerinterface.h"

class KivInterface;

// Quick access "quickcurrent": the application windows; choosing one makes it the current window.
// GUI thread only.
class QQuickAccessItemCurrentWindow : public QuickAccessItemInterface
{
public:
    explicit QQuickAccessItemCurrentWindow(KivInterface *application) : m_application(application)
    { }

    QString title() override;
    QString iconName() override;
    void fillItems(QDomNode node) override;
    bool invoke(int n) override;

private:
    KivInterface *m_application; // not owned
};
