#pragma once

#include "client/base/qcontextdata.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>

#include <memory>

class IfVideoChannel;
class KivInterface;
class QCoreCallback;

// The action of one camera (named by its video channel's object key). The
// icon blinks while the camera reports a non-zero camera type, shows off
// while its server-state flag is set and the third variant otherwise or
// while it is not connected. Triggering shows the camera in the window named
// by the "window" parameter, else in the current window. GUI thread only.
class QVideoAction : public QAction
{
    Q_OBJECT

public:
    static constexpr int BlinkIntervalMs = 500;

    QVideoAction(KivInterface *application, const QString &name, const QContextData &params,
                 QObject *parent);
    ~QVideoAction() override;

    QString objectKey() const { return m_object; }
    QString window() const { return m_window; }
    QTimer *blinkTimer() { return &m_timer; }

public slots:
    void onStateChanged();
    void onConfigChanged();
    void onConnectionChanged();
    void onTriggered();
    void onIconChanged(const QString &object);
    void onTimer();

private:
    void showState(int state);

    KivInterface *m_application; // not owned
    QString m_object;
    IfVideoChannel *m_channel = nullptr; // one reference held; null when not found
    std::unique_ptr<QCoreCallback> m_callbacks;
    QTimer m_timer;
    int m_counter = 0;
    QString m_window;
};
