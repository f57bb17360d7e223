/*
 * Two independent helpers: one shifts a widget back onto the screen that holds most of it, the
 * other converts a YUV 4:2:0 frame to RGB in an image the caller has allocated.
 */
#include "client/views/qviewfunctions.h"

#include "core/app/ifframe.h"
#include "core/media/mediafunctions.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

namespace {

// The screen holding the largest part of the frame; the widget's own screen
// when it overlaps none, and the primary screen as the last resort.
QScreen *screenOf(const QWidget *widget, const QRect &frame)
{
    QScreen *best = nullptr;
    qint64 bestArea = 0;
    const auto screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        const QRect common = screen->geometry() & frame;
        const qint64 area = qint64(common.width()) * common.height();
        // Strictly greater, so the first listed of two equal screens wins and one without overlap,
        // area 0, is not chosen here.
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    if (!best)
        best = widget->screen();
    return best ? best : QGuiApplication::primaryScreen();
}

} // namespace

void keepWidgetOnScreen(QWidget *widget)
{
    if (!widget)
        return;
    const QRect frame = widget->frameGeometry();
    QScreen *screen = screenOf(widget, frame);
    if (!screen)
        return;
    const QRect inside = screen->geometry() & frame;
    if (inside == frame)
        return;
    // The part cut off is the distance to move back: on a screen from x 0 to 1919, a frame 300
    // wide at 1800 has 120 inside and moves by -180 to 1620.
    const int sy = frame.top() < inside.top() ? 1 : -1;
    const int sx = frame.left() < inside.left() ? 1 : -1;
    const QPoint offset((frame.width() - inside.width()) * sx,
                        (frame.height() - inside.height()) * sy);
    widget->move(widget->pos() + offset);
}

bool frameToImage(IfFrame *frame, QImage &image)
{
    if (!frame)
        return false;
    IfFrameMeta *meta = frame->meta();
    if (!meta || meta->format() != FrameFormat::Yuv420)
        return false;
    if (image.format() != QImage::Format_RGB888)
        return false;
    if (meta->width() != image.width() || meta->height() != image.height())
        return false;
    // The row length is passed because QImage may pad its rows: 5 pixels take 15 bytes but
    // normally occupy 16.
    return frameToRgb24(frame, image.bits(), int(image.bytesPerLine()));
}
