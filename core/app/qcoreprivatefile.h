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

    // Opens `filePath` for appending, never through a link: creates it with
    // mode 0600 (its missing folders as `prepare` without a root) or opens the
    // regular file there and tightens it to 0600, emptied when `truncate` is
    // set. The descriptor (close-on-exec), or -1 with errno set: ELOOP for a
    // symbolic link in the file's place (a dangling one included: nothing is
    // created through it), EMLINK for a file with other names (a hard link),
    // EISDIR or EINVAL for another kind of entry. What is there is left as it
    // is.
    static int openForAppend(const QString &filePath, bool truncate = false);

    // Whether something is at `filePath` that openForAppend, removeFile and
    // renameFile leave alone: a symbolic link, a file with other names, a
    // folder or another kind of entry, looked at without following a link.
    // False when nothing is there, for a regular file of one name, and when
    // the entry cannot be looked at.
    static bool isForeignEntry(const QString &filePath);
    // Removes `filePath` when it is a regular file of one name. True when it
    // is gone (or was missing); false, with errno set as for openForAppend and
    // the entry left as it is, for a link or another kind.
    static bool removeFile(const QString &filePath);
    // Renames the regular file `from` to `to` when `to` is missing or a
    // regular file of one name. True when moved (or `from` was missing);
    // false, both left as they are, when either is a link or another kind.
    static bool renameFile(const QString &from, const QString &to);

    // For tests: called in the tightening between the look at an entry and
    // its opening (the folder's descriptor or AT_FDCWD, and the entry's name),
    // where another process may replace the entry. None by default.
    using BeforeOpenHook = void (*)(int dirFd, const char *name);
    static void setBeforeOpenHook(BeforeOpenHook hook);
};
