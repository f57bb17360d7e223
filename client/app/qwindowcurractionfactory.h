#pragma once

#include "client/app/qwindowcurraction.h"
#include "client/base/qactionfactory.h"

// The grouped action factory "current": one action "current." + window name
// per window whose object exists, which makes that window the current one.
// Creates the action for the whole name.
class QWindowCurrActionFactory : public QActionFactory<QWindowCurrAction>
{
public:
    using QActionFactory<QWindowCurrAction>::QActionFactory;

    bool isGroup() const override { return true; }
    void appendItems(QDomNode node) override;
};
