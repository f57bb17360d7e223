#pragma once

class IfFrame;
class QImage;
class QWidget;

// Moves a top-level widget so that its frame is no longer cut by the edge of
// its screen (the full screen, not the available area): a widget cut at the
// top or left moves down or right by the hidden amount, one cut at the bottom
// or right moves up or left by it. GUI thread only.
void keepWidgetOnScreen(QWidget *widget);

// Fills an existing 24-bit RGB image (QImage::Format_RGB888) from a decoded
// planar YUV 4:2:0 picture of the same size. False, with the image untouched,
// for a null frame, another frame format, another image format or a size
// mismatch.
bool frameToImage(IfFrame *frame, QImage &image);
