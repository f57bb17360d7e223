#pragma once

#include "client/base/qitemcontext.h"

#include <QtGui/QAction>

class KivInterface;

// An action that shows one layout: triggered, it makes the layout the current
// view of its window (the context's "window", or the window current at that
// moment when the context names none). Its icon, text and enabled state follow
// the layout manager. Made by name (a "layout." id) through the action
// registry. GUI thread only.
class QGridLayoutAction : public QAction
{
    Q_OBJECT

public:
    QGridLayoutAction(KivInterface *application, const QString &name, const QItemContext &context,
                      QObject *parent);

    QString layout() const { return m_layout; }

public slots:
    void updateLayout();

private slots:
    void onTriggered();

private:
    KivInterface *m_application; // not owned
    QString m_layout;
    QString m_window;
    QItemContext m_context;
};
