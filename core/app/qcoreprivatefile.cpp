#include "core/app/qcoreprivatefile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr mode_t FolderMode = 0700;
constexpr mode_t FileMode = 0600;

enum class Kind { Folder, File };

bool isKind(const struct stat &st, Kind kind)
{
    return kind == Kind::Folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

// Closes a descriptor and keeps errno.
void closeKeepingErrno(int fd)
{
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

// Opens the entry `name` of the folder `dirFd` (AT_FDCWD for a path) as a
// folder or a regular file and gives it `mode`, never through a link in its
// place. The descriptor, or -1 with errno set: ENOENT when missing, ELOOP for
// a link, EINVAL for an entry of another kind.
int openPrivate(int dirFd, const char *name, Kind kind, mode_t mode)
{
    struct stat st {};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    if (!isKind(st, kind)) {
        errno = S_ISLNK(st.st_mode) ? ELOOP : EINVAL;
        return -1;
    }
    const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK
                      | (kind == Kind::Folder ? O_DIRECTORY : 0);
    int fd = ::openat(dirFd, name, flags);
    if (fd < 0 && errno == EACCES) {
        // Not even readable by its owner: the mode is set on the entry
        // itself first (refused for a link), then it opens.
        if (::fchmodat(dirFd, name, mode, AT_SYMLINK_NOFOLLOW) != 0)
            return -1;
        fd = ::openat(dirFd, name, flags);
    }
    if (fd < 0)
        return -1;
    // The entry may have been replaced between the two looks.
    if (::fstat(fd, &st) != 0 || !isKind(st, kind)
        || ((st.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0)) {
        closeKeepingErrno(fd);
        return -1;
    }
    return fd;
}

// The names in an open folder, without "." and "..".
std::vector<QByteArray> entryNames(int dirFd)
{
    std::vector<QByteArray> names;
    const int own = ::dup(dirFd);
    if (own < 0)
        return names;
    DIR *dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

// Tightens the matching files and the subfolders (down to `depth`) of an open
// folder. Links and other kinds of entries are left alone, and so is an entry
// that vanishes meanwhile.
bool tightenIn(int dirFd, const QStringList &nameFilters, int depth)
{
    bool ok = true;
    for (const QByteArray &name : entryNames(dirFd)) {
        struct stat st {};
        if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth == 0)
                continue;
            const int fd = openPrivate(dirFd, name.constData(), Kind::Folder, FolderMode);
            if (fd < 0) {
                ok = ok && errno == ENOENT;
                continue;
            }
            ok = tightenIn(fd, nameFilters, depth - (depth > 0)) && ok;
            ::close(fd);
        } else if (S_ISREG(st.st_mode)
                   && (nameFilters.isEmpty()
                       || QDir::match(nameFilters, QFile::decodeName(name)))) {
            const int fd = openPrivate(dirFd, name.constData(), Kind::File, FileMode);
            if (fd < 0)
                ok = ok && errno == ENOENT;
            else
                ::close(fd);
        }
    }
    return ok;
}

// Makes a missing folder private, or, when `tightenExisting`, tightens an
// existing one; an existing link is left as it is.
bool makeFolder(const QByteArray &path, bool tightenExisting)
{
    if (::mkdir(path.constData(), FolderMode) != 0) {
        if (errno != EEXIST)
            return false;
        struct stat st {};
        if (!tightenExisting
            || (::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode)))
            return true;
    }
    // Made here, and so private whatever the umask; or ours to tighten.
    const int fd = openPrivate(AT_FDCWD, path.constData(), Kind::Folder, FolderMode);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

bool QCorePrivateFile::prepare(const QString &filePath, const QString &root)
{
    if (filePath.isEmpty())
        return false;
    const QString file = QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
    const QString folder = QFileInfo(file).path();
    QString top = root.isEmpty() ? folder : QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    if (top != folder && !folder.startsWith(top + QLatin1Char('/')))
        top = folder;

    // Folders below the top are ours; the top and what lies above it are only
    // made when missing, since a person may have named them.
    QStringList below;
    for (QString at = folder; at != top; at = QFileInfo(at).path())
        below.prepend(at);
    QStringList above;
    for (QString at = top; !QFileInfo::exists(at) && at != QLatin1String("/") && !at.isEmpty();
         at = QFileInfo(at).path())
        above.prepend(at);
    for (const QString &path : std::as_const(above)) {
        if (!makeFolder(QFile::encodeName(path), false))
            return false;
    }
    for (const QString &path : std::as_const(below)) {
        if (!makeFolder(QFile::encodeName(path), true))
            return false;
    }

    const int fd = ::open(QFile::encodeName(file).constData(),
                          O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, FileMode);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd, FileMode) == 0;
    ::close(fd);
    return ok;
}

bool QCorePrivateFile::tighten(const QString &folder, const QStringList &nameFilters, int depth,
                               bool includeFolder)
{
    if (folder.isEmpty())
        return true;
    const QByteArray path = QFile::encodeName(QFileInfo(folder).absoluteFilePath());
    // A folder that is not ours to change may still be a link to the real one.
    const int fd = includeFolder
                       ? openPrivate(AT_FDCWD, path.constData(), Kind::Folder, FolderMode)
                       : ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    const bool ok = tightenIn(fd, nameFilters, depth);
    ::close(fd);
    return ok;
}

bool QCorePrivateFile::tightenFile(const QString &filePath)
{
    if (filePath.isEmpty())
        return true;
    const int fd = openPrivate(AT_FDCWD, QFile::encodeName(filePath).constData(), Kind::File,
                               FileMode);
    if (fd < 0)
        return errno == ENOENT;
    ::close(fd);
    return true;
}
