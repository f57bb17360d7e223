/*
 * Leads from the triggered signal to the application's exitApplication, with a question in
 * between. exitApp asks through m_confirm, by default the static askToClose. The open box is held
 * in one pointer shared by the callers, so a second request finds it instead of opening another.
 */
#include "client/views/qkivexitappaction.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/kivshellinterface.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMessageBox>

namespace {
// The question being asked; null while none is open.
QPointer<QMessageBox> &openQuestion()
{
    static QPointer<QMessageBox> question;
    return question;
}
} // namespace

QKivExitAppAction::QKivExitAppAction(KivInterface *application, const QString &name,
                                     const QContextData &params, QObject *parent)
    : QAction(parent), m_application(application), m_confirm(&QKivExitAppAction::askToClose)
{
    Q_UNUSED(name);
    Q_UNUSED(params);
    setText(tr("Exit application"));
    if (IconManagerInterface *icons = application ? application->icons() : nullptr)
        setIcon(icons->icon(QStringLiteral("close"), IconManagerInterface::Plain));
    setEnabled(true);
    connect(this, &QAction::triggered, this, &QKivExitAppAction::exitApp);
}

QKivExitAppAction::~QKivExitAppAction() = default;

bool QKivExitAppAction::bringQuestionForward()
{
    QMessageBox *open = openQuestion();
    if (!open)
        return false;
    open->raise();
    open->activateWindow();
    return true;
}

bool QKivExitAppAction::askToClose()
{
    // exec runs an event loop of its own, so a second request can arrive while the first still
    // waits there.
    if (bringQuestionForward())
        return false;
    QMessageBox box(QMessageBox::Question, QStringLiteral("KIV"), tr("Close the application?"),
                    QMessageBox::Ok | QMessageBox::Cancel, nullptr,
                    Qt::Dialog | Qt::WindowStaysOnTopHint);
    // Cleared by the box itself when it goes, however exec returns.
    openQuestion() = &box;
    return box.exec() == QMessageBox::Ok;
}

void QKivExitAppAction::exitApp()
{
    // The cast gives null for a null application too, so the later tests of kiv cover both cases.
    auto *kiv = dynamic_cast<KivShellInterface *>(m_application);
    // Already closing: nothing to ask.
    if (kiv && kiv->isExiting())
        return;
    // An empty function given to setConfirmation counts as a refusal; calling it would throw.
    if (!m_confirm || !m_confirm())
        return;
    if (kiv)
        kiv->exitApplication();
}
