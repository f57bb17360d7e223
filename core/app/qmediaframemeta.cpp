/*
 * Implements the parts of the frame metadata that deal with extension slots, plus clearing and
 * copying the whole record. reset returns every field to its initial value so that a recycled
 * frame carries nothing over, and copyFrom reads the source through its interface only.
 */
#include "core/app/qmediaframemeta.h"

#include <utility>

void QMediaFrameMeta::setExtension(int index, IfUnknownObject *extension)
{
    if (isSlot(index))
        m_extensions[index].reset(extension);
}

bool QMediaFrameMeta::queryExtension(int index, const GUID &iid, void **out)
{
    // A refusal here leaves `*out` unwritten, so callers must initialise it themselves, as
    // copyFrom does.
    if (!isSlot(index) || !out || m_extensions[index].isNull())
        return false;
    return m_extensions[index]->queryInterface(iid, out);
}

void QMediaFrameMeta::reset()
{
    m_extraFlag = false;
    m_channel = 0;
    m_time = 0;
    m_format = 0;
    m_keyFrame = 0;
    m_codec = 0;
    m_audioParam = 0;
    m_sampleCount = 0;
    m_width = 0;
    m_height = 0;
    for (QIfPtr<IfUnknownObject> &extension : m_extensions) {
        if (!extension.isNull()) {
            // Moved out first: the extension's destructor may look at this metadata.
            QIfPtr<IfUnknownObject> old = std::move(extension);
        }
    }
}

bool QMediaFrameMeta::copyFrom(IfFrameMeta *other)
{
    if (!other)
        return false;
    m_extraFlag = other->extraFlag();
    m_channel = other->channel();
    m_time = other->time();
    m_format = other->format();
    m_keyFrame = other->keyFrame();
    m_codec = other->codec();
    m_audioParam = other->audioParam();
    m_sampleCount = other->sampleCount();
    m_width = other->width();
    m_height = other->height();
    for (int i = 0; i < ExtensionCount; ++i) {
        void *ext = nullptr;
        // Only extensions that answer IfFrameMetaEx are carried over; for others the slot ends up
        // empty, dropping what it held.
        if (!other->queryExtension(i, IfFrameMetaEx::IID, &ext))
            ext = nullptr;
        // The query's reference is adopted; the slot then holds it.
        m_extensions[i] = QIfPtr<IfUnknownObject>::adopt(static_cast<IfFrameMetaEx *>(ext));
    }
    return true;
}
