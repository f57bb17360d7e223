#pragma once

#include "client/base/qcontextdata.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>

class KivInterface;
class QQuickAccessManager;

// Opens the quick access pop-up for one item. The name is "QuickAccessAction."
// followed by the item id; the text and icon are the item's. Without the
// manager ("QuickAccessManager" in the plug-in registry) or the item, the
// action has no text or icon and does nothing. GUI thread only.
class QQuickAccessAction : public QAction
{
    Q_OBJECT

public:
    QQuickAccessAction(KivInterface *application, const QString &name, const QContextData &params,
                       QObject *parent);

    QString itemId() const { return m_itemId; }

protected slots:
    void invoke();

private:
    QString m_itemId;
    QContextData m_params;
    KivInterface *m_application; // not owned
    QPointer<QQuickAccessManager> m_manager;
};
