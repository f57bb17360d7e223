#pragma once

#include "client/base/qcontextdata.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>

class KivInterface;

// Minimises a window or restores and activates it. The window is named by
// the whole action name and taken as registered at construction; the action
// is disabled when it had no object then. GUI thread only.
class QWindowShowAction : public QAction
{
    Q_OBJECT

public:
    QWindowShowAction(KivInterface *application, const QString &name, const QContextData &params,
                      QObject *parent = nullptr);
    ~QWindowShowAction() override;

    QString windowName() const { return m_window; }

public slots:
    void showWindow();

private:
    KivInterface *m_application;
    QString m_icon;
    QString m_text;
    QString m_window;
    QPointer<QObject> m_object;
};
