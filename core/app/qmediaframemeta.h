/*
 * Holds a frame's descriptive values as plain fields behind virtual accessors, together with a
 * fixed array of extension pointers. The setters store what they are given without checking it;
 * only the extension calls check their index, through isSlot.
 */
#pragma once

#include "core/app/ifframe.h"
#include "core/app/qifptr.h"

#include <array>

// The metadata embedded in a media frame. Not counted, not locked: it is
// written by the frame's producer before the frame is handed on, and reset by
// the pool when the frame comes back.
class QMediaFrameMeta final : public QUnknownInterface<IfFrameMeta>
{
public:
    void setExtraFlag(bool flag) override { m_extraFlag = flag; }
    void setChannel(int channel) override { m_channel = channel; }
    void setTime(qint64 time) override { m_time = time; }
    void setFormat(int format) override { m_format = format; }
    void setKeyFrame(quint8 kind) override { m_keyFrame = kind; }
    void setCodec(int codec) override { m_codec = codec; }
    void setWidth(int width) override { m_width = width; }
    void setHeight(int height) override { m_height = height; }
    void setSampleCount(int samples) override { m_sampleCount = samples; }
    void setAudioParam(int param) override { m_audioParam = param; }

    bool extraFlag() override { return m_extraFlag; }
    qint64 time() override { return m_time; }
    int channel() override { return m_channel; }
    int format() override { return m_format; }
    quint8 keyFrame() override { return m_keyFrame; }
    int codec() override { return m_codec; }
    int width() override { return m_width; }
    int height() override { return m_height; }
    int audioParam() override { return m_audioParam; }
    int sampleCount() override { return m_sampleCount; }

    int extensionCount() override { return ExtensionCount; }
    void setExtension(int index, IfUnknownObject *extension) override;
    bool queryExtension(int index, const GUID &iid, void **out) override;
    void reset() override;
    bool copyFrom(IfFrameMeta *other) override;

private:
    // Guards the array index: a negative int would turn into a huge unsigned subscript.
    static bool isSlot(int index) { return index >= 0 && index < ExtensionCount; }

    // These initial values match what reset() assigns, so new and recycled frames start alike. A
    // field added here must also be added to reset() and copyFrom().
    bool m_extraFlag = false;
    int m_channel = 0;
    qint64 m_time = 0;
    int m_format = 0;
    quint8 m_keyFrame = 0;
    int m_codec = 0;
    int m_audioParam = 0;
    // Samples, not bytes: allocateAudio reserves two bytes for each.
    int m_sampleCount = 0;
    // For pictures, the visible size without the border; allocateText sets both to 0.
    int m_width = 0;
    int m_height = 0;
    // An empty slot is a null pointer, and queryExtension answers false for it.
    std::array<QIfPtr<IfUnknownObject>, ExtensionCount> m_extensions;
};
