/*
 * Offers a menu action that brings the log window to the front through QApplicationWindows.
 * Whether a trigger does anything is settled once, in the constructor.
 */
#include "client/input/qlogviewaction.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/input/qapplicationwindows.h"

#include <QtWidgets/QWidget>

QLogViewAction::QLogViewAction(KivInterface *application, const QString &, const QContextData &,
                               QObject *parent)
    : QAction(parent), m_application(application)
{
    setText(tr("Application logs"));
    if (IconManagerInterface *icons = m_application ? m_application->icons() : nullptr)
        setIcon(icons->icon(QStringLiteral("log"), 0));
    setEnabled(true);
    // An embedded log view is shown by its owner, not by this action.
    QWidget *log = QApplicationWindows::window(m_application, "logView");
    // If the log view is embedded, or not found at this moment, the trigger stays unconnected for
    // the life of the action.
    if (log && log->windowFlags().testFlag(Qt::Window))
        connect(this, &QAction::triggered, this, &QLogViewAction::showLogView);
}

void QLogViewAction::showLogView()
{
    QApplicationWindows::showNormalAndActivate(m_application, "logView");
}
