#pragma once

#include "core/objects/ifobjectproxy.h"

#include <QtCore/QString>

class IfFrame;

// Client face of an audio channel. Threading and lifetime as IfObjectProxy.
class IfAudioChannel : public IfObjectProxy
{
public:
    using Base = IfObjectProxy;
    static constexpr GUID IID = "{C08F9060-991F-48B2-90EA-E1A3F95E4559}"_guid;

    virtual QString name() = 0;
    // Fires (channel, 0) after every setName.
    virtual IfNotify *nameNotify() = 0;
    // Listener counts: the first listener of a kind and the last one leaving
    // fire the listener notifier. Counts are not clamped at 0.
    virtual bool addDecodedListener() = 0;
    virtual bool addCodedListener() = 0;
    // False when the count went to 0 or below.
    virtual bool removeDecodedListener() = 0;
    virtual bool removeCodedListener() = 0;
    // The audio parameter and sample count of the last frame (0 and 0 before
    // the first); either pointer may be null.
    virtual void audioFormat(int *audioParam, int *sampleCount) = 0;
    // Fire (frame, 0) for every coded / decoded audio frame, on the pushing thread.
    virtual IfNotify *codedNotify() = 0;
    virtual IfNotify *decodedNotify() = 0;
};

// Service face of an audio channel, used by its provider.
class IfAudioChannelService : public IfObjectProxyService
{
public:
    using Base = IfObjectProxyService;
    static constexpr GUID IID = "{EF06A8B3-7717-473B-A2AD-6B3CB8355615}"_guid;

    virtual void setName(const QString &name) = 0;
    virtual bool hasDecodedListeners() = 0;
    virtual bool hasCodedListeners() = 0;
    virtual bool hasListeners() = 0;
    // Null frames are ignored. No lock is taken.
    virtual void setDecodedFrame(IfFrame *frame) = 0;
    virtual void setCodedFrame(IfFrame *frame) = 0;
    // Fires (channel, 0) when a listener count goes from 0 to 1 or 1 to 0.
    virtual IfNotify *listenerNotify() = 0;
};
