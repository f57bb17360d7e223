#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariant>

// Context of a view, a window, a layout tile or an action: text keys to
// values. Keys in use: "window" (window name), "winnum" (window number),
// "archmode" (0 live, 1 archive), "archnum" (archive player number).
using QContextData = QHash<QString, QVariant>;
