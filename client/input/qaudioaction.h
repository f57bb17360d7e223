#pragma once

#include "client/base/qcontextdata.h"
#include "client/input/qdeviceobjectaction.h"

class IfAudioChannel;

// The action of one audio channel (named by its object key): the icon shows
// on while it is the current audio channel, off otherwise, and the third
// variant while it is not connected. Triggering selects the channel, or
// clears the selection when it is already the current one. GUI thread only.
class QAudioAction : public QDeviceObjectAction
{
    Q_OBJECT

public:
    QAudioAction(KivInterface *application, const QString &name, const QContextData &params,
                 QObject *parent);

    // Followed through the channel's notifications.
    void onNameChanged();

public slots:
    // Whether it is the current audio channel.
    void onStateChanged() override;
    void onTriggered();

private:
    IfAudioChannel *m_channel; // held by the base; null when not found
};
