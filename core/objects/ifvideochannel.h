#pragma once

#include "core/objects/ifobjectproxy.h"

#include <QtCore/QMap>
#include <QtCore/QSize>
#include <QtCore/QString>

class IfFrame;
class IfVideoStream;

// Client face of a camera's video channel. Threading and lifetime as
// IfObjectProxy.
//
// The state values are plain storage for the device plug-in; each getter
// returns the value of the setter named beside it:
//   cameraType  <- IfVideoChannelService::setStateBitA (notifier cameraTypeNotify)
//   stateBitA   <- IfVideoChannelService::setStateValid
//   stateValid  <- IfVideoChannelService::setCameraType
//   stateBitB   <- IfVideoChannelService::setStateBitB (notifier stateBitBNotify)
class IfVideoChannel : public IfObjectProxy
{
public:
    using Base = IfObjectProxy;
    static constexpr GUID IID = "{83973517-390F-486E-B196-6A3AE917E666}"_guid;

    // Empty for an unknown preset number.
    virtual QString presetName(int number) = 0;
    virtual QMap<int, QString> presetNames() = 0;
    virtual QString name() = 0;
    // How many streams the device feeds: 1 to 3.
    virtual int streamCount() = 0;
    // The stream of that index (0 to 3) without a reference; null above 3.
    virtual IfVideoStream *stream(unsigned index) = 0;
    virtual int stateValid() = 0;
    virtual int cameraType() = 0;
    virtual IfNotify *cameraTypeNotify() = 0;
    virtual int stateBitA() = 0;
    virtual bool stateBitB() = 0;
    virtual IfNotify *stateBitBNotify() = 0;
};

// Service face of a video channel, used by its provider. Indexes above 3 are
// ignored or answered with false or an invalid size.
class IfVideoChannelService : public IfObjectProxyService
{
public:
    using Base = IfObjectProxyService;
    static constexpr GUID IID = "{8147126C-B894-4243-B182-11574C9284FF}"_guid;

    // Fires (channel, stream index) when a stream's requested size changes.
    virtual IfNotify *sizeRequestNotify() = 0;
    // Fires (channel, stream index) when a stream gains its first subscriber
    // of a kind or loses its last one.
    virtual IfNotify *demandNotify() = 0;
    virtual void setName(const QString &name) = 0;
    // Clamped to 1..3; false (and nothing changed) while a provider is attached.
    virtual bool setStreamCount(int count) = 0;
    virtual bool hasDecodedSubscribers(unsigned index) = 0;
    virtual bool hasCodedSubscribers(unsigned index) = 0;
    virtual bool hasSubscribers(unsigned index) = 0;
    virtual QSize requestedSize(unsigned index) = 0;
    // Makes the picture the stream's last picture and fires its frame notifier.
    virtual void setDecodedFrame(unsigned index, IfFrame *picture) = 0;
    // Fires the stream's coded-frame notifier and counts the frame.
    virtual void setCodedFrame(unsigned index, IfFrame *frame) = 0;
    virtual void setCameraType(int value) = 0;
    virtual void setStateBitA(int value) = 0;
    virtual void setStateValid(int value) = 0;
    virtual void setStateBitB(bool value) = 0;
    virtual void setStreamFlag(unsigned index, bool flag) = 0;
    virtual void setPresetName(int number, const QString &text) = 0;
    virtual void removePresetName(int number) = 0;
};
