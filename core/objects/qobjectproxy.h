#pragma once

#include "core/objects/qobjectproxybase.h"

class IfApp;

// The plain proxy of a named service object ("object", "scheduler", "tarn",
// "serial", "app"): commands go to its provider, messages come back.
class QObjectProxy final : public QObjectProxyBase<IfObjectProxy, IfObjectProxyService>
{
public:
    QObjectProxy(IfApp *app, const QString &objectName);
};
