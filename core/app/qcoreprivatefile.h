#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// Settings files hold recorder passwords and the administrator digest, logs
// hold recorder addresses and login names: they and their folders are kept for
// their owner alone (files 0600, folders 0700), whatever the process umask.
//
// Only what the program made or owns is changed: a folder a person named
// (a settings or log path given as an option) keeps its mode, and so does
// everything in it that is not the program's. Modes are never changed through
// a symbolic link: a link met where a folder or file of ours should be is
// left as it is, and so is what it points to.
class QCorePrivateFile
{
public:
    // Makes `filePath` ready for a private write: creates every missing folder
    // on its path with mode 0700, tightens every existing folder below `root`
    // down to the file's folder to 0700, and creates the file empty with mode
    // 0600 or tightens it. `root` itself (the file's folder when `root` is
    // empty or not above it) and the folders above it keep their mode unless
    // this call creates them. A file written afterwards through QSettings keeps
    // the mode. False when a folder or the file cannot be made or tightened.
    static bool prepare(const QString &filePath, const QString &root = {});

    // Tightens what already exists, creating nothing: `folder` itself to 0700
    // when `includeFolder` is set, every file in it whose name matches one of
    // `nameFilters` (all files when empty) to 0600, and its subfolders with
    // the same files down to `depth` levels (0: none, -1: all). Made for the
    // start of the program, when files of older runs may still be readable by
    // others. True when `folder` is missing; false when something could not be
    // tightened, or when `folder` is a link and `includeFolder` is set.
    static bool tighten(const QString &folder, const QStringList &nameFilters = {},
                        int depth = -1, bool includeFolder = true);

    // Tightens one existing file to 0600 (true when it is missing, false when
    // it is a link or no regular file).
    static bool tightenFile(const QString &filePath);
};
