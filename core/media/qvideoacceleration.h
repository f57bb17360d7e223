#pragma once

// The process-wide choice whether H.264 may decode in hardware. When it is
// off, decoders made or reopened afterwards decode in software even where an
// accelerator is offered. On by default: hardware is used whenever offered.
//
// Threading: safe from any thread (decoders read it on the CPU pool).
class QVideoAcceleration
{
public:
    static bool isEnabled();
    static void setEnabled(bool enabled);
    // Whether this platform offers hardware decoding at all.
    static bool isOffered();
};
