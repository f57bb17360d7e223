#pragma once

#include "client/base/windowstateinterface.h"

class QWindowManager;

// The state of one window (see WindowStateInterface). Made by the window
// manager the first time the window's state is asked for.
class QWindowState : public QObject, public WindowStateInterface
{
    Q_OBJECT
    Q_INTERFACES(WindowStateInterface)
    Q_PROPERTY(QString view READ view)

public:
    // `manager` may be null; it is told of view changes.
    QWindowState(QWindowManager *manager, const QString &windowName, QObject *parent = nullptr);
    ~QWindowState() override;

    QString view() const override;
    QContextData contextData() const override;
    // Replaces the window's context.
    void setContextData(const QContextData &data);
    // Forgets the current view without any signal (the connection went down).
    void reset();

    QString windowName() const { return m_windowName; }

public slots:
    void setView(const QString &view) override;

signals:
    void currentViewChanged(const QString &view);

private:
    QString m_view;
    QString m_windowName;
    QContextData m_context;
    QWindowManager *m_manager;
};
