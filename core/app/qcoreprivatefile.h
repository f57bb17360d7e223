#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// Settings files hold recorder passwords and the administrator digest, logs
// hold recorder addresses and login names: they and their folders are kept for
// their owner alone (files 0600, folders 0700), whatever the process umask.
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

    // Tightens what already exists, creating nothing: `folder` itself to 0700,
    // every file in it whose name matches one of `nameFilters` (all files when
    // empty) to 0600, and the same in its subfolders down to `depth` levels
    // (0: none, -1: all). Symbolic links below `folder` are not followed.
    // Made for the start of the program, when files of older runs may still
    // be readable by others. True when `folder` is missing; false when
    // something could not be tightened.
    static bool tighten(const QString &folder, const QStringList &nameFilters = {},
                        int depth = -1);
};
