#include "client/views/qkivexitappaction.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/kivshellinterface.h"

#include <QtWidgets/QMessageBox>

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

bool QKivExitAppAction::askToClose()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("KIV"), tr("Close the application?"),
                    QMessageBox::Ok | QMessageBox::Cancel, nullptr,
                    Qt::Dialog | Qt::WindowStaysOnTopHint);
    return box.exec() == QMessageBox::Ok;
}

void QKivExitAppAction::exitApp()
{
    if (!m_confirm || !m_confirm())
        return;
    if (auto *kiv = dynamic_cast<KivShellInterface *>(m_application))
        kiv->exitApplication();
}
