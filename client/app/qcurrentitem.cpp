/*
 * Stores the current device and channel names; the setters compare, store and then signal, so a
 * slot reading back sees the new value and setting the same name again does nothing.
 */
#include "client/app/qcurrentitem.h"

QCurrentItem::QCurrentItem(KivInterface *app, QObject *connection, QObject *parent)
    : QObject(parent), m_app(app)
{
    // The string form of connect is needed because the sender is a plain QObject here; the bool in
    // the signature picks the overload.
    if (connection)
        QObject::connect(connection, SIGNAL(connectionStateChanged(bool)), this,
                         SLOT(onConnectionStateChanged(bool)));
}

void QCurrentItem::setDevice(const QString &id)
{
    if (id.isEmpty() || id == m_device)
        return;
    m_device = id;
    emit deviceChanged();
}

void QCurrentItem::setVideoChannel(const QString &channel)
{
    if (channel == m_videoChannel)
        return;
    m_videoChannel = channel;
    emit videoChannelChanged();
}

void QCurrentItem::setAudioChannel(const QString &channel)
{
    if (channel == m_audioChannel)
        return;
    m_audioChannel = channel;
    emit audioChannelChanged();
}

void QCurrentItem::onConnectionStateChanged(bool)
{
    // The channels of one connection mean nothing in the next; the device
    // stays (setDevice ignores the empty id).
    setVideoChannel(QString());
    setAudioChannel(QString());
    setDevice(QString());
}
