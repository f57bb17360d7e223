#pragma once

#include "client/base/qviewwidget.h"

class QLogView;

// The "LogView" as the view registry hands it out: a client view holding one
// application log window that fills it. The log window is a text editor and
// cannot be a QViewWidget itself; the host keeps the settings objects, the
// log window does the work. GUI thread only.
class QLogViewHost : public QViewWidget
{
    Q_OBJECT

public:
    QLogViewHost(KivInterface *application, const QString &id,
                 LocalSettingsInterface *localSettings, GlobalSettingsInterface *globalSettings,
                 const QContextData &context, QWidget *parent = nullptr);

    QLogView *logView() const { return m_view; }

private:
    QLogView *m_view;
};
