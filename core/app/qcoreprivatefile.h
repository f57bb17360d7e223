#pragma once

#include <QtCore/QString>

// Settings files hold recorder passwords and the administrator digest: they and
// their folders are kept for their owner alone (files 0600, folders 0700),
// whatever the process umask.
class QCorePrivateFile
{
public:
    // Makes `filePath` ready for a private write: creates every missing folder
    // on its path with mode 0700, tightens its folder and every folder between
    // it and `root` (root included; only its own folder when root is empty or
    // not above it) to 0700, and creates the file empty with mode 0600 or
    // tightens it. A file written afterwards through QSettings keeps the mode.
    // False when a folder or the file cannot be made or tightened.
    static bool prepare(const QString &filePath, const QString &root = {});
};
