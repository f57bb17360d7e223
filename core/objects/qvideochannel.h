#pragma once

#include "core/objects/ifvideochannel.h"
#include "core/objects/qobjectproxybase.h"
#include "core/objects/qvideostream.h"

#include <QtCore/QCoreApplication>

#include <array>

class IfApp;

// A camera's video channel: the meeting point of the media path. The device
// plug-in feeds names, state values, preset names, coded frames and pictures
// through the service face; clients subscribe to one of the four streams.
// While the camera is not attached, every stream's picture is the status
// text "Camera not connected"; attaching shows "Camera connected".
//
// The proxy lock guards the name, stream count, state values and preset
// names; each stream has its own lock. The two are never held together.
class QVideoChannel final : public QObjectProxyBase<IfVideoChannel, IfVideoChannelService>
{
    Q_DECLARE_TR_FUNCTIONS(QVideoChannel)

public:
    static constexpr unsigned StreamSlots = 4;
    static constexpr int DefaultStreamCount = 3;
    static constexpr int MaxStreamCount = 3;

    // The application is used only for its frame pool (status texts).
    QVideoChannel(IfApp *app, const QString &objectName);

    // IfVideoChannel
    QString presetName(int number) override;
    QMap<int, QString> presetNames() override;
    QString name() override;
    int streamCount() override;
    IfVideoStream *stream(unsigned index) override;
    int stateValid() override;
    int cameraType() override;
    IfNotify *cameraTypeNotify() override { return &m_stateBitANotify; }
    int stateBitA() override;
    bool stateBitB() override;
    IfNotify *stateBitBNotify() override { return &m_stateBitBNotify; }

    // IfObjectProxyService: attaching shows "Camera connected"; detaching
    // resets the state values (not the camera type), the name and the stream
    // flags and shows "Camera not connected".
    bool attach(IfObjectProxyObserver *provider) override;
    bool detach() override;

    // IfVideoChannelService
    IfNotify *sizeRequestNotify() override { return &m_sizeRequestNotify; }
    IfNotify *demandNotify() override { return &m_demandNotify; }
    void setName(const QString &name) override;
    bool setStreamCount(int count) override;
    bool hasDecodedSubscribers(unsigned index) override;
    bool hasCodedSubscribers(unsigned index) override;
    bool hasSubscribers(unsigned index) override;
    QSize requestedSize(unsigned index) override;
    void setDecodedFrame(unsigned index, IfFrame *picture) override;
    void setCodedFrame(unsigned index, IfFrame *frame) override;
    void setCameraType(int value) override;
    void setStateBitA(int value) override;
    void setStateValid(int value) override;
    void setStateBitB(bool value) override;
    void setStreamFlag(unsigned index, bool flag) override;
    void setPresetName(int number, const QString &text) override;
    void removePresetName(int number) override;

    // The concrete stream (for tests and the channel's own use); null above 3.
    QVideoStream *videoStream(unsigned index);

private:
    // One text frame from the pool becomes the picture of every stream; when
    // the pool gives none, the pictures are cleared.
    void showStatus(const QString &text);

    IfApp *m_app; // not counted
    QString m_name;
    int m_streamCount = DefaultStreamCount;
    int m_stateBitA = 0;
    int m_stateValid = 0;
    int m_cameraType = 0;
    bool m_stateBitB = false;
    QNotify m_sizeRequestNotify;
    QNotify m_demandNotify;
    QNotify m_stateBitANotify;
    QNotify m_stateBitBNotify;
    std::array<QVideoStream, StreamSlots> m_streams;
    QMap<int, QString> m_presetNames;
};
