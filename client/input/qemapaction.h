#pragma once

#include "client/base/qcontextdata.h"

#include <QtGui/QAction>

class KivInterface;

// Shows an e-map (the action name is its element id) in the window of its "window" parameter, else
// in the current window. GUI thread only.
class QEmapAction : public QAction
{
    Q_OBJECT

public:
    QEmapAction(KivInterface *application, const QString &name, const QContextData &params,
                QObject *parent);

    QString emapId() const { return m_id; }
    QString window() const { return m_window; }

public slots:
    void showEmap();

private:
    KivInterface *m_application; // not owned
    QString m_id;
    QString m_window;
};
