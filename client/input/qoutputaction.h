#pragma once

#include "client/base/qcontextdata.h"
#include "client/input/qdeviceobjectaction.h"

class IfOutput;

// The action of one output (named by its object key): the icon shows it on
// or off, or the third variant while it is not connected; triggering asks the
// recorder to switch it over ("SetOutput" with the opposite of its state). The
// icon changes only when the output reports its new state. An output not
// found at construction leaves the action disabled for good. GUI thread only.
class QOutputAction : public QDeviceObjectAction
{
    Q_OBJECT

public:
    QOutputAction(KivInterface *application, const QString &name, const QContextData &params,
                  QObject *parent);

public slots:
    void onStateChanged() override;
    void onConfigChanged();
    void onTriggered();

private:
    IfOutput *m_output; // held by the base; null when not found
};
