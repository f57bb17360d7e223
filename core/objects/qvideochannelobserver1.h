#pragma once

#include "core/app/qcorecallback.h"
#include "core/app/qifptr.h"
#include "core/media/ifmediaobjectasync.h"
#include "core/objects/ifvideochannel.h"
#include "core/objects/qobjectproxyobserver.h"
#include "core/objects/qvideochannelobserverhandler.h"

#include <QtCore/QSize>

#include <array>
#include <memory>
#include <type_traits>

class IfApp;
class IfFrame;

// The provider of one video channel. While attached it feeds the channel's
// streams: every coded frame goes to the stream (coded-frame notifier,
// statistics) and, while somebody wants pictures, to the stream's
// asynchronous decoder, which runs on the CPU thread pool and sets the
// decoded picture on the stream. Size-request and demand notifications of
// the channel reach the plug-in's handlers on the scheduler's thread.
//
// Threading as QObjectProxyObserver: every operation below belongs to the
// scheduler's thread; decoding runs on the CPU pool.
class QVideoChannelObserver1 : public QObjectProxyObserver
{
public:
    static constexpr int MaxStreams = 4;

    // The application gives the frame pool and the CPU thread pool (not
    // counted). streamCount is clamped to 1..4.
    QVideoChannelObserver1(IfTaskScheduler *scheduler, IfApp *app, int streamCount,
                           const QString &name, int observerId);
    ~QVideoChannelObserver1() override;

    // Needs a video channel; sets its stream count before attaching (the
    // channel refuses it afterwards) and builds one decoder per stream.
    bool attachService(IfObjectProxyService *service) override;
    // Cancels queued items, drops queued frames, resets the channel's state
    // values and disconnects the notifications.
    bool detach() override;

    // Delivers a coded frame of the stream and has it decoded while the
    // stream has picture subscribers or `force` is set. The observer takes
    // references of its own; the caller keeps its reference. Nothing while
    // detached or for a stream index not below the stream count.
    void pushFrame(int streamIndex, IfFrame *frame, bool force);
    // Hands a coded frame that the stream delivered before to its decoder
    // again (while it has picture subscribers), not to the coded
    // subscribers, who had it: a status text restarts the decoder, and the
    // pictures from the last key picture on rebuild what the next one
    // refers to.
    void pushFrameToDecoder(int streamIndex, IfFrame *frame);
    // A status text as the picture of every stream, in order with the
    // pictures around it. A stream whose text frame cannot be had is skipped.
    void pushStatusText(const QString &text);
    void pushStreamStatusText(int streamIndex, const QString &text);

    // Whether the stream has any subscriber; false while detached.
    bool streamWanted(int streamIndex);
    // The largest size the stream's subscribers ask for; -1 by -1 while
    // detached.
    QSize requestedSize(int streamIndex);

    // Passed to the channel; nothing while detached.
    void setName(const QString &name);
    void setCameraType(int value);
    void setStateBitA(int value);
    void setStateValid(int value);
    void setStateBitB(bool value);
    void setStreamFlag(int streamIndex, bool flag);
    void setPresetName(int number, const QString &text);
    void removePresetName(int number);

    // Install member(observerId, streamIndex) of `owner` as the handler of
    // size requests or of demand changes. Only the first setting counts:
    // false when the handler is set already.
    template <class T, class C>
        requires std::is_base_of_v<C, T>
    bool setSizeRequestHandler(T *owner, void (C::*member)(int, int))
    {
        return setHandler(m_sizeRequestHandler,
                          std::make_unique<QVideoChannelObserverHandler<C>>(owner, member));
    }
    template <class T, class C>
        requires std::is_base_of_v<C, T>
    bool setDemandHandler(T *owner, void (C::*member)(int, int))
    {
        return setHandler(m_demandHandler,
                          std::make_unique<QVideoChannelObserverHandler<C>>(owner, member));
    }

    int streamCount() const { return m_streamCount; }
    // The decoder of the stream (no new reference); null while detached.
    IfMediaObjectAsync *decoder(int streamIndex) const;

private:
    static bool setHandler(std::unique_ptr<IfVideoChannelObserverHandler> &slot,
                           std::unique_ptr<IfVideoChannelObserverHandler> handler);
    void onSizeRequest(IfUnknownObject *channel, qint64 streamIndex);
    void onDemand(IfUnknownObject *channel, qint64 streamIndex);
    void detachMedia();

    IfApp *const m_app; // not counted
    const int m_streamCount;
    std::array<QIfPtr<IfMediaObjectAsync>, MaxStreams> m_decoders;
    QIfPtr<IfVideoChannelService> m_video;
    QCoreCallback m_callbacks;
    std::unique_ptr<IfVideoChannelObserverHandler> m_sizeRequestHandler;
    std::unique_ptr<IfVideoChannelObserverHandler> m_demandHandler;
};
