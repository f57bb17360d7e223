#pragma once

#include "core/app/qifptr.h"

#include <QtCore/QtGlobal>

// What one notification of a core notifier carries to the GUI thread: the
// notifying object (referenced while queued; null when the notifier passed
// none or an uncounted object) and the notifier's value.
struct QCallbackArgs
{
    QIfPtr<IfUnknownObject> object;
    qint64 value = 0;
};
