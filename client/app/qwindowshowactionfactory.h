#pragma once

#include "client/app/qwindowshowaction.h"
#include "client/base/qactionfactory.h"

// The grouped action factory "window": one action per window whose object
// exists, named by the window name, which shows that window. Creates the
// action for the whole name.
class QWindowShowActionFactory : public QActionFactory<QWindowShowAction>
{
public:
    using QActionFactory<QWindowShowAction>::QActionFactory;

    bool isGroup() const override { return true; }
    void appendItems(QDomNode node) override;
};
