/*
 * Looks up the key of a chosen entry in the base class's last fill and sets it as the current
 * item's video channel; a number outside that fill changes nothing.
 */
#include "client/input/quickaccess/qquickaccessitemcurrentcamera.h"

#include "client/base/currentiteminterface.h"
#include "client/base/kivinterface.h"

QString QQuickAccessItemCurrentCamera::title()
{
    return QObject::tr("Set current camera");
}

QString QQuickAccessItemCurrentCamera::iconName()
{
    return QStringLiteral("video");
}

bool QQuickAccessItemCurrentCamera::invoke(int n)
{
    const QString key = keyAt(n);
    CurrentItemInterface *current = m_application ? m_application->current() : nullptr;
    if (key.isEmpty() || !current)
        return false;
    current->setVideoChannel(key);
    return true;
}
