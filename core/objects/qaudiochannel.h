#pragma once

#include "core/objects/ifaudiochannel.h"
#include "core/objects/qobjectproxybase.h"

#include <atomic>

class IfApp;

// Audio channel: coded and decoded audio frames from the provider to the
// listeners, and the listener counts that tell the provider to start and stop
// the device's audio stream. The channel lock guards the counts and the name;
// the frame path takes no lock.
class QAudioChannel final : public QObjectProxyBase<IfAudioChannel, IfAudioChannelService>
{
public:
    QAudioChannel(IfApp *app, const QString &objectName);

    // IfAudioChannel
    QString name() override;
    IfNotify *nameNotify() override { return &m_nameNotify; }
    bool addDecodedListener() override;
    bool addCodedListener() override;
    bool removeDecodedListener() override;
    bool removeCodedListener() override;
    void audioFormat(int *audioParam, int *sampleCount) override;
    IfNotify *codedNotify() override { return &m_codedNotify; }
    IfNotify *decodedNotify() override { return &m_decodedNotify; }

    // IfAudioChannelService
    void setName(const QString &name) override;
    bool hasDecodedListeners() override;
    bool hasCodedListeners() override;
    bool hasListeners() override;
    void setDecodedFrame(IfFrame *frame) override;
    void setCodedFrame(IfFrame *frame) override;
    IfNotify *listenerNotify() override { return &m_listenerNotify; }

private:
    bool addListener(int &count);
    bool removeListener(int &count);
    void passFrame(IfFrame *frame, QNotify &notifier);

    int m_decodedListeners = 0;
    int m_codedListeners = 0;
    std::atomic<int> m_audioParam{0};
    std::atomic<int> m_sampleCount{0};
    QString m_name;
    QMutex m_channelLock;
    QNotify m_codedNotify;
    QNotify m_decodedNotify;
    QNotify m_nameNotify;
    QNotify m_listenerNotify;
};
