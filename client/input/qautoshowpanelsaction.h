#pragma once

#include "client/base/qcontextdata.h"

#include <QtGui/QAction>

class KivInterface;
class LocalSettingsInterface;
// Checkable switch of the automatic showing of side panels for every main application window; kept
// in the local group "AutoSchowPanels" ("autoShow", default true). GUI thread only.
class QAutoShowPanelsAction : public QAction
{
    Q_OBJECT

public:
    QAutoShowPanelsAction(KivInterface *application, const QString &name,
                          const QContextData &params, QObject *parent);
    ~QAutoShowPanelsAction() override;

public slots:
    void setAutoShowPanels(bool enabled);
    void updateWindows();

private:
    KivInterface *m_application; // not owned
    LocalSettingsInterface *m_settings = nullptr; // owned
};
