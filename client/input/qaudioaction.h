#pragma once

#include "client/base/qcontextdata.h"

#include <QtGui/QAction>

#include <memory>

class IfAudioChannel;
class KivInterface;
class QCoreCallback;

// The action of one audio channel (named by its object key): the icon shows
// on while it is the current audio channel, off otherwise, and the third
// variant while it is not connected. Triggering selects the channel, or
// clears the selection when it is already the current one. GUI thread only.
class QAudioAction : public QAction
{
    Q_OBJECT

public:
    QAudioAction(KivInterface *application, const QString &name, const QContextData &params,
                 QObject *parent);
    ~QAudioAction() override;

    QString objectKey() const { return m_object; }

    // Followed through the channel's notifications.
    void onConnectionChanged();
    void onNameChanged();

public slots:
    void onAudioChannelChanged();
    void onTriggered();
    void onIconChanged(const QString &object);

private:
    void showState(int state);

    KivInterface *m_application; // not owned
    QString m_object;
    IfAudioChannel *m_channel = nullptr; // one reference held; null when not found
    std::unique_ptr<QCoreCallback> m_callbacks;
};
