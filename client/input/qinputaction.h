#pragma once

#include "client/base/qcontextdata.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>

#include <memory>

class IfInput;
class KivInterface;
class QCoreCallback;

// The action of one alarm input (named by its object key). Its icon shows the
// input: blinking on and off while active, off once the alarm is committed,
// the third variant while an alarm waits to be committed or the input is not
// connected. Triggering commits a waiting alarm once the input is inactive
// again. The input's notifications arrive on the GUI thread through the
// GUI-thread scheduler. An input not found at construction leaves the action
// disabled for good. GUI thread only.
class QInputAction : public QAction
{
    Q_OBJECT

public:
    static constexpr int BlinkIntervalMs = 500;

    QInputAction(KivInterface *application, const QString &name, const QContextData &params,
                 QObject *parent);
    ~QInputAction() override;

    QString objectKey() const { return m_object; }
    QTimer *blinkTimer() { return &m_timer; }

public slots:
    void onStateChanged();
    void onCommittedChanged();
    void onConfigChanged();
    void onConnectionChanged();
    void onTriggered();
    void onIconChanged(const QString &object);
    void onTimer();

private:
    void showState(int state);

    KivInterface *m_application; // not owned
    QString m_object;
    IfInput *m_input = nullptr; // one reference held; null when not found
    std::unique_ptr<QCoreCallback> m_callbacks;
    QTimer m_timer;
    int m_counter = 0;
};
