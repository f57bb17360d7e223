#pragma once

#include "client/app/qinputdevicecontextchangeaction.h"
#include "client/base/qactionfactory.h"

// The grouped action factory "InputDeviceContextChangeAction": one action
// per input context the operator switches to (PTZ, view, zoom), named
// "InputDeviceContextChangeAction." + the context name. Creates the action
// for the whole name.
class QInputDeviceContextChangeActionFactory
    : public QActionFactory<QInputDeviceContextChangeAction>
{
public:
    using QActionFactory<QInputDeviceContextChangeAction>::QActionFactory;

    bool isGroup() const override { return true; }
    void appendItems(QDomNode node) override;
};
