#pragma once

#include "client/base/quickaccessmanagerinterface.h"

class KivInterface;

// Quick access "quickcurrenttab": the main tabs of the current window when it
// is a main application window (else nothing); choosing one selects it.
// GUI thread only.
class QQuickAccessItemCurrentTab : public QuickAccessItemInterface
{
public:
    explicit QQuickAccessItemCurrentTab(KivInterface *application) : m_application(application) { }

    QString title() override;
    QString iconName() override;
    void fillItems(QDomNode node) override;
    bool invoke(int n) override;

private:
    QObject *currentWindow(QString *name) const;

    KivInterface *m_application; // not owned
};
