#pragma once

#include "client/base/qviewwidget.h"

class QGridLayoutView;

// The "WindowMainView" as the view registry hands it out: a client view that
// holds one QGridLayoutView filling it. The grid view is an OpenGL widget and
// cannot be a QViewWidget itself; the host keeps the settings objects, the
// grid view does the work. GUI thread only.
class QGridLayoutViewHost : public QViewWidget
{
    Q_OBJECT

public:
    QGridLayoutViewHost(KivInterface *application, const QString &id,
                        LocalSettingsInterface *localSettings,
                        GlobalSettingsInterface *globalSettings, const QContextData &context,
                        QWidget *parent = nullptr);

    QGridLayoutView *gridView() const { return m_view; }

private:
    QGridLayoutView *m_view;
};
