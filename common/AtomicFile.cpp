#include "AtomicFile.h"

#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}
} // namespace

bool AtomicFile::write(const QString& path, const QByteArray& content, QString* error)
{
    // The file itself is replaced, never what a link points to, nor a pipe or a device.
    if (const QString why = RegularFile::notRegular(path); !why.isEmpty())
        return fail(error, why);
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    const bool hadOld = ::lstat(target.constData(), &old) == 0;

    const QFileInfo info(path);
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
                                 QString::number(QRandomGenerator::global()->generate(), 36));
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(error, qt_error_string(errno));

    const auto abandon = [&](int e) {
        ::close(fd);
        ::unlink(temp.constData());
        return fail(error, qt_error_string(e));
    };
    // Who may read the file stays as it was.
    if (hadOld && ::fchmod(fd, old.st_mode & 07777) != 0)
        return abandon(errno);
    // Every step checked by hand: QSaveFile::commit() reports success after a write that a
    // full disk refused, and the file it leaves is empty.
    if (!RegularFile::writeAll(fd, content) || ::fsync(fd) != 0)
        return abandon(errno);
    struct stat written {};
    if (::fstat(fd, &written) != 0)
        return abandon(errno);
    if (written.st_size != content.size())
        return abandon(ENOSPC);
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(temp.constData());
        return fail(error, qt_error_string(e));
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int e = errno;
        ::unlink(temp.constData());
        return fail(error, qt_error_string(e));
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
