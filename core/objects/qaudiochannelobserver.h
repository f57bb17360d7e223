#pragma once

#include "core/app/qcorecallback.h"
#include "core/app/qifptr.h"
#include "core/media/ifmediaobjectasync.h"
#include "core/objects/ifaudiochannel.h"
#include "core/objects/qaudiochannelobserverhandler.h"
#include "core/objects/qobjectproxyobserver.h"

#include <memory>
#include <type_traits>

class IfApp;
class IfFrame;

// The provider of one audio channel: coded blocks go to the channel and,
// while somebody listens to decoded audio, through an asynchronous decoder
// on the CPU thread pool to the channel's decoded listeners. Changes of the
// channel's listeners reach the plug-in's handler on the scheduler's thread.
//
// Threading as QObjectProxyObserver.
class QAudioChannelObserver : public QObjectProxyObserver
{
public:
    QAudioChannelObserver(IfTaskScheduler *scheduler, IfApp *app, const QString &name,
                          int observerId);
    ~QAudioChannelObserver() override;

    // Needs an audio channel; builds the decoder.
    bool attachService(IfObjectProxyService *service) override;
    bool detach() override;

    // Delivers a coded block and has it decoded while the channel has decoded
    // listeners or `force` is set; nothing while detached.
    void pushFrame(IfFrame *frame, bool force);
    bool hasListeners();
    void setName(const QString &name);

    // Installs member(observerId) of `owner` as the listener handler; only
    // the first setting counts (false when one is set already).
    template <class T, class C>
        requires std::is_base_of_v<C, T>
    bool setListenerHandler(T *owner, void (C::*member)(int))
    {
        if (m_listenerHandler)
            return false;
        m_listenerHandler = std::make_unique<QAudioChannelObserverHandler<C>>(owner, member);
        return true;
    }

    // The decoder (no new reference); null while detached.
    IfMediaObjectAsync *decoder() const { return m_decoder.get(); }

private:
    void onListenersChanged(IfUnknownObject *channel, qint64 value);

    IfApp *const m_app; // not counted
    QIfPtr<IfAudioChannelService> m_audio;
    QIfPtr<IfMediaObjectAsync> m_decoder;
    std::unique_ptr<IfAudioChannelObserverHandler> m_listenerHandler;
    QCoreCallback m_callbacks;
};
