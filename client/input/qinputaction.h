#pragma once

#include "client/base/qcontextdata.h"
#include "client/input/qdeviceobjectaction.h"

class IfInput;

// The action of one alarm input (named by its object key). Its icon shows the
// input: blinking on and off while active, off once the alarm is committed,
// the third variant while an alarm waits to be committed or the input is not
// connected. Triggering commits a waiting alarm once the input is inactive
// again. An input not found at construction leaves the action disabled for
// good. GUI thread only.
class QInputAction : public QDeviceObjectAction
{
    Q_OBJECT

public:
    QInputAction(KivInterface *application, const QString &name, const QContextData &params,
                 QObject *parent);

public slots:
    void onStateChanged() override;
    void onCommittedChanged();
    void onConfigChanged();
    void onTriggered();

protected:
    bool isBlinking() override;

private:
    IfInput *m_input; // held by the base; null when not found
};
