#pragma once

#include "client/base/currentiteminterface.h"

#include <QtCore/QObject>
#include <QtCore/QString>

class KivInterface;

// The operator's current device, video channel and audio channel (core
// object names). Every change of the connected flag clears both channels.
//
// GUI thread only; signals are emitted synchronously and only on a change.
class QCurrentItem : public QObject, public CurrentItemInterface
{
    Q_OBJECT
    Q_INTERFACES(CurrentItemInterface)
    Q_PROPERTY(QString device READ device WRITE setDevice)
    Q_PROPERTY(QString videoChannel READ videoChannel WRITE setVideoChannel)
    Q_PROPERTY(QString audioChannel READ audioChannel WRITE setAudioChannel)

public:
    // `connection` is the connection manager (its connectionStateChanged(bool)
    // is followed); may be null.
    QCurrentItem(KivInterface *app, QObject *connection, QObject *parent = nullptr);

    void setDevice(const QString &id) override;
    QString device() override { return m_device; }
    QString videoChannel() override { return m_videoChannel; }
    QString audioChannel() override { return m_audioChannel; }

public slots:
    void setVideoChannel(const QString &channel) override;
    void setAudioChannel(const QString &channel) override;

signals:
    void deviceChanged();
    void videoChannelChanged();
    void audioChannelChanged();

private slots:
    void onConnectionStateChanged(bool connected);

private:
    KivInterface *m_app; // not owned
    QString m_device;
    QString m_videoChannel;
    QString m_audioChannel;
};
