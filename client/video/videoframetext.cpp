/*
 * Extracts zero-terminated UTF-16 text from a frame's bytes, bounded by the frame's size.
 */
#include "client/video/videoframetext.h"

#include "core/app/ifframe.h"

#include <cstring>

QString videoFrameText(IfFrame *frame)
{
    if (!frame || !frame->meta() || frame->meta()->format() != FrameFormat::Text || !frame->data())
        return QString();
    // A trailing odd byte is ignored: 7 bytes hold 3 units.
    const int units = qMax(frame->size(), 0) / 2;
    const quint8 *bytes = frame->data();
    QString text;
    text.reserve(units);
    for (int i = 0; i < units; ++i) {
        char16_t unit;
        // Copying avoids relying on the data being aligned for 16-bit reads.
        std::memcpy(&unit, bytes + 2 * i, 2);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}
