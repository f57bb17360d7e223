#pragma once

#include "client/base/qcontextdata.h"

#include <QtCore/QObject>
#include <QtCore/QString>

// The state of one application window: the view it shows and its context.
// Owned by the window manager, one per window name. GUI thread only.
class WindowStateInterface
{
public:
    virtual ~WindowStateInterface() = default;

    // The current view name; empty when the window shows none.
    virtual QString view() const = 0;
    virtual QContextData contextData() const = 0;
    // Stores the view; on a change the window and its manager report it.
    virtual void setView(const QString &view) = 0;
};

#define WindowStateInterface_iid "com.tesmo.Kiv.WindowStateInterface/1.0"
Q_DECLARE_INTERFACE(WindowStateInterface, WindowStateInterface_iid)
