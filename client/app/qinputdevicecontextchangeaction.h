#pragma once

#include "client/base/inputdevicecontextinterface.h"
#include "client/base/qcontextdata.h"

#include <QtCore/QString>
#include <QtGui/QAction>

class KivInterface;

// Switches to the input context named by the second part of the action name
// ("InputContext.ptz" -> "ptz"); its icon shows whether that context is the
// current one.
//
// GUI thread only.
class QInputDeviceContextChangeAction : public QAction
{
    Q_OBJECT

public:
    QInputDeviceContextChangeAction(KivInterface *app, const QString &name,
                                    const QContextData &params, QObject *parent);

    QString contextName() const { return m_contextName; }
    InputContext ownContext() const { return m_context; }

private slots:
    void changeContext();
    void changeIcon(InputContext context);

private:
    KivInterface *m_app; // not owned
    QString m_contextName;
    InputContext m_context = InputContext::Default;
};
