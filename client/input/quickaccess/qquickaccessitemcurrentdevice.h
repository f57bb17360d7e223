#pragma once

#include "client/base/quickaccessmanagerinterface.h"

class KivInterface;

// Quick access "quickcurrentdevice": the connected devices; choosing one makes it the current
// device. GUI thread only.
class QQuickAccessItemCurrentDevice : public QuickAccessItemInterface
{
public:
    explicit QQuickAccessItemCurrentDevice(KivInterface *application) : m_application(application)
    { }

    QString title() override;
    QString iconName() override;
    void fillItems(QDomNode node) override;
    bool invoke(int n) override;

private:
    KivInterface *m_application; // not owned
};
