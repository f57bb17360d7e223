#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// The operator's current device, video channel and audio channel, as core
// object names.
//
// Threading: GUI thread only. Lifetime: owned by the application object.
class CurrentItemInterface
{
public:
    virtual ~CurrentItemInterface() = default;

    // An empty id is ignored.
    virtual void setDevice(const QString &id) = 0;
    virtual QString device() = 0;
    // The empty id clears the channel.
    virtual void setVideoChannel(const QString &id) = 0;
    virtual QString videoChannel() = 0;
    virtual void setAudioChannel(const QString &id) = 0;
    virtual QString audioChannel() = 0;
};

#define CurrentItemInterface_iid "com.tesmo.Kiv.CurrentItemInterface/1.0"
Q_DECLARE_INTERFACE(CurrentItemInterface, CurrentItemInterface_iid)
