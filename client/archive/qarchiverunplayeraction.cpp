/*
 * Builds the path of the player program once, in the constructor, and starts that program when the
 * action is triggered.
 */
#include "client/archive/qarchiverunplayeraction.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

QArchiveRunPlayerAction::QArchiveRunPlayerAction(KivInterface *app, QObject *parent,
                                                 const QString &directory)
    : QAction(parent)
{
    const QString dir = directory.isEmpty() ? QCoreApplication::applicationDirPath() : directory;
    m_path = dir + QLatin1Char('/') + QLatin1String(ProgramName);
    if (IconManagerInterface *icons = app ? app->icons() : nullptr)
        setIcon(icons->icon(QStringLiteral("archive"), IconManagerInterface::Plain));
    setText(tr("Browse archive from path ..."));
    // Checked only here: a program installed later leaves the action disabled until a new one is
    // made. runPlayer() itself does not check.
    setEnabled(QFileInfo(m_path).isFile());
    // A trigger drops the result of runPlayer(); only a direct caller learns of a failed start.
    connect(this, &QAction::triggered, this, &QArchiveRunPlayerAction::runPlayer);
}

bool QArchiveRunPlayerAction::runPlayer()
{
    // The program itself, no shell: the path is never parsed as a command line.
    return QProcess::startDetached(m_path, QStringList());
}
