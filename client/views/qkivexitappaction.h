#pragma once

#include "client/base/qcontextdata.h"

#include <QtGui/QAction>

#include <functional>

class KivInterface;

// "Exit application": asks "Close the application?" and, on OK, has the
// application close all its windows. GUI thread only.
class QKivExitAppAction : public QAction
{
    Q_OBJECT

public:
    // Asks the operator; true means close. The default is the modal question
    // box; tests and embedding hosts may replace it.
    using Confirmation = std::function<bool()>;

    QKivExitAppAction(KivInterface *application, const QString &name, const QContextData &params,
                      QObject *parent = nullptr);
    ~QKivExitAppAction() override;

    void setConfirmation(Confirmation confirmation) { m_confirm = std::move(confirmation); }
    // The modal question box (OK and Cancel; only OK confirms).
    static bool askToClose();

public slots:
    void exitApp();

private:
    KivInterface *m_application;
    Confirmation m_confirm;
};
