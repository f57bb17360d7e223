#pragma once

#include <QtGui/QAction>

class KivInterface;

// Starts the stand-alone archive player "KIVPlayer.exe" found beside the
// application, detached and without arguments. The action is enabled only
// when the program existed when the action was made. GUI thread only.
class QArchiveRunPlayerAction : public QAction
{
    Q_OBJECT

public:
    static constexpr const char *ProgramName = "KIVPlayer.exe";

    // `directory` holds the program; empty means the application directory.
    explicit QArchiveRunPlayerAction(KivInterface *app, QObject *parent = nullptr,
                                     const QString &directory = QString());

    QString path() const { return m_path; }

public slots:
    // Starts the program; false when it could not be started.
    bool runPlayer();

private:
    QString m_path;
};
