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
