#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// Plays the decoded audio of one core audio channel on the chosen output
// device.
//
// Threading: GUI thread only. Lifetime: owned by the application object; null
// through KivInterface::audio() while absent.
class AudioPlayerInterface
{
public:
    virtual ~AudioPlayerInterface() = default;

    // Stored only; playback does not use it.
    virtual void setValue(int value) = 0;
    // While muted nothing is written to the device.
    virtual void setMuted(bool muted) = 0;
    // Plays the audio channel of that core object name; an unknown name
    // leaves the player silent.
    virtual void setChannel(const QString &id) = 0;
};

#define AudioPlayerInterface_iid "com.tesmo.Kiv.AudioPlayerInterface/1.0"
Q_DECLARE_INTERFACE(AudioPlayerInterface, AudioPlayerInterface_iid)
