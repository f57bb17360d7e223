/*
 * Turns a chosen entry number into the object key that the base class remembered at its last fill,
 * and hands that key to the current item as its audio channel.
 */
#include "client/input/quickaccess/qquickaccessitemcurrentaudio.h"

#include "client/base/currentiteminterface.h"
#include "client/base/kivinterface.h"

QString QQuickAccessItemCurrentAudio::title()
{
    return QObject::tr("Set audio channel");
}

QString QQuickAccessItemCurrentAudio::iconName()
{
    return QStringLiteral("audio");
}

bool QQuickAccessItemCurrentAudio::invoke(int n)
{
    const QString key = keyAt(n);
    CurrentItemInterface *current = m_application ? m_application->current() : nullptr;
    if (key.isEmpty() || !current)
        return false;
    current->setAudioChannel(key);
    return true;
}
