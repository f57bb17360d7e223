/*
 * Feeds one audio channel from its provider. Attaching ties together the channel, its listener
 * signal and a decoder, and detaching releases them. In between, a pushed block goes to the coded
 * side first and then, on demand, into the decoder, whose output returns to the same channel
 * through the adapter.
 */
#include "core/objects/qaudiochannelobserver.h"

#include "core/app/ifapp.h"
#include "core/media/qasyncdecoder.h"
#include "core/objects/qaudiochanneladapter.h"

QAudioChannelObserver::QAudioChannelObserver(IfTaskScheduler *scheduler, IfApp *app,
                                             const QString &name, int observerId)
    : QObjectProxyObserver(scheduler, name, observerId), m_app(app), m_callbacks(scheduler)
{}

QAudioChannelObserver::~QAudioChannelObserver()
{
    // Done here because the base destructor can no longer reach this class's override.
    QAudioChannelObserver::detach();
    // A detach that returns false skips its own clear, so the callbacks are cleared here in any
    // case.
    m_callbacks.clear();
}

bool QAudioChannelObserver::attachService(IfObjectProxyService *service)
{
    if (!service || isAttached())
        return false;
    // Queried before the base attaches, so a service that is not an audio channel leaves the
    // observer's state untouched.
    const auto audio = QIfPtr<IfAudioChannelService>::query(service);
    if (!audio || !QObjectProxyObserver::attachService(service))
        return false;

    m_callbacks.connect(audio->listenerNotify(), this, &QAudioChannelObserver::onListenersChanged);
    m_audio = audio;
    IfFrameAllocator *pool = m_app ? m_app->frameAllocator() : nullptr;
    IfTaskQueue *cpu = m_app ? m_app->cpuThreadPool() : nullptr;
    QIfPtr<IfMediaObjectAsync> adapter(new QAudioChannelAdapter(audio));
    m_decoder = new QAsyncDecoder(pool, cpu, adapter);
    return true;
}

bool QAudioChannelObserver::detach()
{
    if (!QObjectProxyObserver::detach())
        return false;
    if (m_decoder) {
        m_decoder->clear();
        m_decoder.clear();
    }
    m_callbacks.clear();
    m_audio.clear();
    return true;
}

void QAudioChannelObserver::pushFrame(IfFrame *frame, bool force)
{
    if (!frame || !m_decoder || !m_audio)
        return;
    m_audio->setCodedFrame(frame);
    if (force || m_audio->hasDecodedListeners())
        m_decoder->push(frame);
}

bool QAudioChannelObserver::hasListeners()
{
    return m_audio && m_audio->hasListeners();
}

void QAudioChannelObserver::setName(const QString &name)
{
    if (m_audio)
        m_audio->setName(name);
}

void QAudioChannelObserver::onListenersChanged(IfUnknownObject *, qint64)
{
    // The handler gets only the id, not the new state, which hasListeners answers.
    if (m_listenerHandler)
        m_listenerHandler->invoke(observerId());
}
