#include "core/app/qcoreprivatefile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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

// The errno of an entry that is not of the kind wanted: ELOOP for a link,
// ENOTDIR where a folder is wanted, EISDIR for a folder where a file is, and
// EINVAL for anything else (a device, a pipe, a socket).
int wrongKind(const struct stat &st, Kind kind)
{
    if (S_ISLNK(st.st_mode))
        return ELOOP;
    if (kind == Kind::Folder)
        return ENOTDIR;
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}

// Closes a descriptor and keeps errno.
void closeKeepingErrno(int fd)
{
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

// Closes a descriptor and reports `error`, whatever close left in errno.
int closeWithError(int fd, int error)
{
    ::close(fd);
    errno = error;
    return -1;
}

std::atomic<QCorePrivateFile::BeforeOpenHook> beforeOpen {nullptr};

// Opens the entry `name` of the folder `dirFd` (AT_FDCWD for a path) as a
// folder or a regular file and gives it `mode`, never through a link in its
// place. The descriptor, or -1 with errno set for every failure: ENOENT when
// missing, and for an entry of another kind (also one that replaced the entry
// looked at) as wrongKind says.
int openPrivate(int dirFd, const char *name, Kind kind, mode_t mode)
{
    struct stat st {};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    if (!isKind(st, kind)) {
        errno = wrongKind(st, kind);
        return -1;
    }
    if (const QCorePrivateFile::BeforeOpenHook hook = beforeOpen.load())
        hook(dirFd, name);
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
    // The entry may have been replaced between the two looks: errno then
    // still holds what an earlier call left, which a caller must not read
    // as the entry having vanished.
    if (::fstat(fd, &st) != 0) {
        closeKeepingErrno(fd);
        return -1;
    }
    if (!isKind(st, kind))
        return closeWithError(fd, wrongKind(st, kind));
    if ((st.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0) {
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

// Makes the folders of `file` (absolute and clean) as prepare describes.
bool makeFolders(const QString &file, const QString &root)
{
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
    return true;
}

// What is at `path`, never following a link: 1 for a regular file of one
// name, 0 when nothing is there, -1 with errno set for anything else (ELOOP
// for a symbolic link, EMLINK for a file with other names) or a failed look.
int checkFile(const QByteArray &path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return errno == ENOENT ? 0 : -1;
    if (!S_ISREG(st.st_mode)) {
        errno = wrongKind(st, Kind::File);
        return -1;
    }
    if (st.st_nlink > 1) {
        errno = EMLINK;
        return -1;
    }
    return 1;
}

// Opens or creates (mode 0600) the regular file `file` with `flags`, never
// through a link, and gives it mode 0600. With `singleName` a file with other
// names is refused (EMLINK). The descriptor, or -1 with errno set.
int openRegular(const QString &file, int flags, bool singleName)
{
    // O_NOFOLLOW refuses a link in the file's place, a dangling one too (it
    // is not created through); O_NONBLOCK keeps a pipe put there from
    // blocking the open.
    const int fd = ::open(QFile::encodeName(file).constData(),
                          flags | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, FileMode);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        closeKeepingErrno(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode))
        return closeWithError(fd, wrongKind(st, Kind::File));
    if (singleName && st.st_nlink > 1)
        return closeWithError(fd, EMLINK);
    if ((st.st_mode & 07777) != FileMode && ::fchmod(fd, FileMode) != 0) {
        closeKeepingErrno(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool QCorePrivateFile::prepare(const QString &filePath, const QString &root)
{
    if (filePath.isEmpty())
        return false;
    const QString file = QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
    if (!makeFolders(file, root))
        return false;
    const int fd = openRegular(file, O_WRONLY, false);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

int QCorePrivateFile::openForAppend(const QString &filePath, bool truncate)
{
    if (filePath.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    const QString file = QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
    if (!makeFolders(file, {}))
        return -1;
    const int fd = openRegular(file, O_WRONLY | O_APPEND, true);
    if (fd < 0)
        return -1;
    // Emptied only now that the file is known to be ours.
    const int flags = ::fcntl(fd, F_GETFL);
    if ((truncate && ::ftruncate(fd, 0) != 0) || flags < 0
        || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        closeKeepingErrno(fd);
        return -1;
    }
    return fd;
}

bool QCorePrivateFile::isForeignEntry(const QString &filePath)
{
    if (filePath.isEmpty())
        return false;
    struct stat st {};
    return ::lstat(QFile::encodeName(filePath).constData(), &st) == 0
           && (!S_ISREG(st.st_mode) || st.st_nlink > 1);
}

bool QCorePrivateFile::removeFile(const QString &filePath)
{
    const QByteArray path = QFile::encodeName(filePath);
    const int state = checkFile(path);
    if (state <= 0)
        return state == 0;
    // unlink never follows a link: an entry swapped in meanwhile goes, not
    // what it points to.
    return ::unlink(path.constData()) == 0 || errno == ENOENT;
}

bool QCorePrivateFile::renameFile(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    const int state = checkFile(source);
    if (state <= 0)
        return state == 0;
    if (checkFile(target) < 0)
        return false;
    // rename acts on the two entries, never on what a link points to.
    return ::rename(source.constData(), target.constData()) == 0;
}

void QCorePrivateFile::setBeforeOpenHook(BeforeOpenHook hook)
{
    beforeOpen.store(hook);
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
