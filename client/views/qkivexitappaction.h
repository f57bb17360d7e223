#pragma once

#include "client/base/qcontextdata.h"

#include <QtGui/QAction>

#include <functional>

class KivInterface;

// "Exit application": asks "Close the application?" and, on OK, has the
// application close all its windows. GUI thread only.
//
// askToClose is the one place that asks this question, for this action and
// the connection screen's exit button alike: at most one question is open.
// Asked again while it is open (a key, the control, the other path), it
// brings the open question forward and answers false; the open question's
// own answer decides.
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
    // The modal question box (OK and Cancel; only OK confirms). While one is
    // open: brings it forward and returns false at once.
    static bool askToClose();
    // Brings the open question forward; false when none is open.
    static bool bringQuestionForward();

public slots:
    void exitApp();

private:
    KivInterface *m_application;
    Confirmation m_confirm;
};
