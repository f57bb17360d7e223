#pragma once

#include <QtCore/QString>

// The record of one window to open at start-up.
struct QWindowSettings
{
    // Copied with the record, never stored.
    bool flag = false;
    bool enabled = false;
    bool locked = false;
    QString title;
    int monitor = 0;
};
