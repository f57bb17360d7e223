#include "client/config/qdvrtreecontroller.h"

#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

QDvrTreeController::QDvrTreeController(KivInterface *application, IfDvrControllerTree *controller,
                                       QObject *parent)
    : QObject(parent), m_application(application), m_controller(controller),
      m_parentWidget(qobject_cast<QWidget *>(parent))
{
}

bool QDvrTreeController::send(const QString &failure)
{
    // No command path exists on the recorder controller: the command is
    // refused as if the controller had declined it.
    if (!failure.isEmpty())
        QMessageBox::warning(m_parentWidget, tr("Warning!"), failure, QMessageBox::Ok);
    return false;
}

void QDvrTreeController::addGroup(const QString &, const QString &name)
{
    send(tr("Unable to add group: %1!").arg(name));
}

void QDvrTreeController::renameGroup(const QString &, const QString &)
{
    send(tr("Unable to change group name!"));
}

void QDvrTreeController::removeGroup(const QString &)
{
    send(tr("Unable to remove group!"));
}

bool QDvrTreeController::configureDvr(const QCentralServerConfigData &, QDvrConfigData &record)
{
    if (record.type == 1)
        return true;
    return send(tr("Unable to configure DVR!"));
}

void QDvrTreeController::addDvr(const QString &, const QDvrConfigData &)
{
    send(tr("Unable to add DVR!"));
}

void QDvrTreeController::updateDvr(const QDvrConfigData &)
{
    send(tr("Unable to update DVR!"));
}

bool QDvrTreeController::unconfigureDvr(const QDvrConfigData &)
{
    return send(QString());
}

void QDvrTreeController::removeDvr(const QString &)
{
    send(tr("Unable to remove DVR!"));
}

void QDvrTreeController::moveElement(const QString &, const QString &)
{
    send(QString());
}
