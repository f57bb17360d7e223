#include "core/app/qcoreprivatefile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr mode_t FolderMode = 0700;
constexpr mode_t FileMode = 0600;

bool makeFolder(const QByteArray &path)
{
    if (::mkdir(path.constData(), FolderMode) == 0 || errno == EEXIST)
        return ::chmod(path.constData(), FolderMode) == 0;
    return false;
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

    // Missing folders above the top are made private too; existing ones there
    // are not ours to change.
    QStringList chain;
    for (QString at = folder;; at = QFileInfo(at).path()) {
        chain.prepend(at);
        if (at == top || at == QLatin1String("/") || at.isEmpty())
            break;
    }
    for (QString at = QFileInfo(top).path(); !QFileInfo::exists(at);
         at = QFileInfo(at).path())
        chain.prepend(at);
    for (const QString &path : std::as_const(chain)) {
        if (!makeFolder(QFile::encodeName(path)))
            return false;
    }

    const int fd = ::open(QFile::encodeName(file).constData(),
                          O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, FileMode);
    if (fd < 0)
        return false;
    const bool ok = ::fchmod(fd, FileMode) == 0;
    ::close(fd);
    return ok;
}

bool QCorePrivateFile::tighten(const QString &folder, const QStringList &nameFilters, int depth)
{
    const QFileInfo top(folder);
    if (folder.isEmpty() || !top.exists())
        return true;
    if (!top.isDir()) // the folder named may be a link; links below it are not followed
        return false;
    bool ok = ::chmod(QFile::encodeName(top.absoluteFilePath()).constData(), FolderMode) == 0;
    const QFileInfoList entries = QDir(top.absoluteFilePath())
                                      .entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden
                                                     | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink())
            continue;
        if (entry.isDir()) {
            if (depth != 0)
                ok = tighten(entry.absoluteFilePath(), nameFilters, depth - (depth > 0)) && ok;
        } else if (entry.isFile()
                   && (nameFilters.isEmpty() || QDir::match(nameFilters, entry.fileName()))) {
            ok = ::chmod(QFile::encodeName(entry.absoluteFilePath()).constData(), FileMode) == 0
                 && ok;
        }
    }
    return ok;
}
