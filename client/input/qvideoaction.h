#pragma once

#include "client/base/qcontextdata.h"
#include "client/input/qdeviceobjectaction.h"

class IfVideoChannel;

// The action of one camera (named by its video channel's object key). The
// icon blinks while the camera reports a non-zero camera type, shows off
// while its server-state flag is set and the third variant otherwise or
// while it is not connected. Triggering shows the camera in the window named
// by the "window" parameter, else in the current window. GUI thread only.
class QVideoAction : public QDeviceObjectAction
{
    Q_OBJECT

public:
    QVideoAction(KivInterface *application, const QString &name, const QContextData &params,
                 QObject *parent);

    QString window() const { return m_window; }

public slots:
    void onStateChanged() override;
    void onConfigChanged();
    void onTriggered();

protected:
    bool isBlinking() override;

private:
    IfVideoChannel *m_channel; // held by the base; null when not found
    QString m_window;
};
