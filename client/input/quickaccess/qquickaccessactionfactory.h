#pragma once

#include "client/base/qactionfactory.h"
#include "client/input/quickaccess/qquickaccessaction.h"

// The grouped action factory "QuickAccessAction": one action
// "QuickAccessAction.<item id>" per item of the quick access manager, with
// the item's title and icon. Creates QQuickAccessAction for the whole name.
class QQuickAccessActionFactory : public QActionFactory<QQuickAccessAction>
{
public:
    explicit QQuickAccessActionFactory(KivInterface *application, uint flags = 0)
        : QActionFactory(application, flags)
    { }

    bool isGroup() const override { return true; }
    // Nothing without a registered "QuickAccessManager".
    void appendItems(QDomNode node) override;
};
