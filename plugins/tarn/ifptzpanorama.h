#pragma once

// PTZ panoramas: a dome camera sweeps a grid of pan and tilt positions and the
// pictures are blended into one image.

#include <QtCore/QtGlobal>
#include <QtGui/QImage>

// One camera channel's panorama: runs a creation and keeps the last finished
// panorama. The recorder connection owns one per channel and drives it from
// its handlers.
//
// Threading: the network thread only. Lifetime: single owner, deleted through
// the virtual destructor.
class IfPtzPanoramaCreatorObserver
{
public:
    virtual ~IfPtzPanoramaCreatorObserver() = default;

    // Starts a sweep over `columns` pan by `rows` tilt positions into a
    // panorama of width x height pixels. Called only while isFinished().
    virtual void startCreation(int columns, int rows, int width, int height) = 0;
    // True while no creation runs.
    virtual bool isFinished() = 0;
    // The panorama scaled to fit width x height with its aspect ratio kept;
    // a null image while there is none.
    virtual QImage panoramaImage(int width, int height) = 0;
};

// Blends scaled camera pictures (planar YUV 4:2:0) into an RGB mosaic of a
// fixed size with feathered edges: samples near the middle of a picture weigh
// most, so overlapping pictures fade into each other.
//
// One thread at a time. Single owner, deleted through the virtual destructor.
class IfPtzPanoramaCreator
{
public:
    virtual ~IfPtzPanoramaCreator() = default;

    // Blends one picture of width x height pixels (height even) with its top
    // left corner at panorama column x and row y; columns wrap around the
    // panorama's width, rows below its last row are left out.
    virtual void addFrame(const quint8 *y, const quint8 *u, const quint8 *v, int yStride,
                          int uvStride, int width, int height, int x, int yPos)
        = 0;
    // Bytes of the image in 32-bit ARGB: width x height x 4.
    virtual int imageSize() = 0;
    // Writes the image as 32-bit ARGB pixels (bytes blue, green, red, 255)
    // in row order, whole pixels only while they fit into `length`; answers
    // the bytes written.
    virtual int copyImage(quint8 *destination, int length) = 0;
};
