#pragma once

#include "client/base/qcontextdata.h"

#include <QtGui/QAction>

class KivInterface;

// Makes one window current. The window is named by the part of the action
// name after its first "."; the action is disabled when that window has no
// object. GUI thread only.
class QWindowCurrAction : public QAction
{
    Q_OBJECT

public:
    QWindowCurrAction(KivInterface *application, const QString &name, const QContextData &params,
                      QObject *parent = nullptr);
    ~QWindowCurrAction() override;

    QString windowName() const { return m_window; }

public slots:
    void setCurrent();

private:
    KivInterface *m_application;
    QString m_icon;
    QString m_text;
    QString m_window;
};
