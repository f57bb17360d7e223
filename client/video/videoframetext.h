#pragma once

#include <QtCore/QString>

class IfFrame;

// The status text carried by a text frame (format 21): UTF-16 code units up
// to the first zero unit, never read past the frame's used size. Empty for a
// null frame or any other format.
QString videoFrameText(IfFrame *frame);
