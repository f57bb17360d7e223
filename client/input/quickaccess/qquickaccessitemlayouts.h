#pragma once

#include "client/base/quickaccessmanagerinterface.h"

#include <QtCore/QMap>

class KivInterface;

// Quick access "layouts": every element of the recorder layout tree in tree
// order (recorders and layout groups as well as layouts); choosing one makes
// its object id the current window's view. GUI thread only.
class QQuickAccessItemLayouts : public QuickAccessItemInterface
{
public:
    explicit QQuickAccessItemLayouts(KivInterface *application) : m_application(application) { }

    QString title() override;
    QString iconName() override;
    void fillItems(QDomNode node) override;
    bool invoke(int n) override;

private:
    KivInterface *m_application; // not owned
    QMap<int, QString> m_objects; // entry index -> object id, of the last fill
};
