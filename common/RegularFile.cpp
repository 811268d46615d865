/*
 * Reads and appends files by fixed name without following links or blocking on special files. Both
 * paths open with O_NOFOLLOW and O_NONBLOCK, then use fstat to confirm that the descriptor is a
 * regular file before any data moves. When opening fails, lstat explains the refusal by naming
 * what stands at the path. Messages show the path with native separators. exists, notRegular and
 * excerpt serve callers that report on or replace such files.
 */
#include "RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {
namespace {
QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Whatever is not a link, folder, pipe or socket is reported as a device; callers rule out regular
// files before asking.
QString kindOf(mode_t mode)
{
    if (S_ISLNK(mode))
        return QCoreApplication::translate("RegularFile", "simbolička veza");
    if (S_ISDIR(mode))
        return QCoreApplication::translate("RegularFile", "folder");
    if (S_ISFIFO(mode))
        return QCoreApplication::translate("RegularFile", "imenovana cev");
    if (S_ISSOCK(mode))
        return QCoreApplication::translate("RegularFile", "soket");
    return QCoreApplication::translate("RegularFile", "uređaj");
}

QString refusedKind(const QString& path, mode_t mode)
{
    return QCoreApplication::translate("RegularFile", "%1 nije obična datoteka (%2); ne čita se i ne menja.").arg(shown(path), kindOf(mode));
}

Contents refused(const QString& text)
{
    Contents c;
    c.state = Contents::State::Refused;
    c.error = text;
    return c;
}

Contents unreadable(const QString& path, int error)
{
    return refused(QCoreApplication::translate("RegularFile", "%1 ne može da se pročita: %2").arg(shown(path), qt_error_string(error)));
}

Contents tooLarge(const QString& path, qint64 maxBytes)
{
    return refused(QCoreApplication::translate("RegularFile", "%1 je veća od %2 bajtova; ne čita se.").arg(shown(path)).arg(maxBytes));
}
} // namespace

Contents read(const QString& path, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // Nothing at the path (ENOENT, and lstat also fails) gives the default Missing. A dangling
    // link fails to open because of O_NOFOLLOW, but lstat still sees it, so it is refused as a
    // link rather than reported missing.
    if (fd < 0) {
        const int e = errno;
        struct stat st {};
        if (e == ENOENT && ::lstat(name.constData(), &st) != 0)
            return Contents{};
        if (::lstat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
            return refused(refusedKind(path, st.st_mode));
        return unreadable(path, e);
    }
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // The descriptor is checked rather than the path, so the file checked is the file that gets
    // read.
    if (::fstat(fd, &st) != 0)
        return unreadable(path, errno);
    if (!S_ISREG(st.st_mode))
        return refused(refusedKind(path, st.st_mode));
    // The bound is checked before any buffer is allocated.
    if (st.st_size > maxBytes)
        return tooLarge(path, maxBytes);
    Contents c;
    c.state = Contents::State::Read;
    c.bytes.resize(qsizetype(st.st_size));
    qsizetype got = 0;
    // Read up to the bound and one byte more: a file that grew meanwhile is still refused.
    for (;;) {
        // With maxBytes 10 and a file of 10 bytes, the buffer fills at 10, grows to 11, and the
        // next read returns 0, so the 10 bytes are kept; if the file has grown to 11 bytes, got
        // reaches 11 and is refused.
        if (got == c.bytes.size()) {
            if (got > maxBytes)
                return tooLarge(path, maxBytes);
            c.bytes.resize(got + 1);
        }
        const ssize_t n = ::read(fd, c.bytes.data() + got, size_t(c.bytes.size() - got));
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return unreadable(path, errno);
        if (n == 0)
            break;
        got += n;
    }
    // A file that shrank during the read leaves only the bytes actually read.
    c.bytes.truncate(got);
    return c;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A partial write moves done forward and the loop writes the rest.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

bool append(const QString& path, const QByteArray& bytes, QString* error)
{
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QByteArray name = QFile::encodeName(path);
    // O_APPEND puts each write at the current end; the 0666 mode of a new file is narrowed by the
    // umask.
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                          0666);
    if (fd < 0) {
        const int e = errno;
        struct stat st {};
        if (::lstat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
            return fail(refusedKind(path, st.st_mode));
        return fail(QStringLiteral("%1: %2").arg(shown(path), qt_error_string(e)));
    }
    struct stat st {};
    // The check is repeated on the descriptor, because the path may have changed after lstat.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(refusedKind(path, st.st_mode));
    }
    if (!writeAll(fd, bytes)) {
        // errno is saved before close, which may overwrite it.
        const int e = errno;
        ::close(fd);
        return fail(QStringLiteral("%1: %2").arg(shown(path), qt_error_string(e)));
    }
    // close can report a write error that the file system put off, so its failure counts too.
    if (::close(fd) != 0)
        return fail(QStringLiteral("%1: %2").arg(shown(path), qt_error_string(errno)));
    return true;
}

bool exists(const QString& path)
{
    struct stat st {};
    // lstat does not follow the link, so a dangling link counts as present.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString notRegular(const QString& path)
{
    struct stat st {};
    // A missing path or a regular file gives an empty reason.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    return QCoreApplication::translate("RegularFile", "nije obična datoteka (%1)").arg(kindOf(st.st_mode));
}

QString excerpt(const QByteArray& value, int maxChars)
{
    QString out;
    for (const char c : value.left(maxChars)) {
        const auto u = static_cast<unsigned char>(c);
        // Only printable ASCII from 0x20 to 0x7E is kept: "a\tb" becomes "a?b", and a multi-byte
        // UTF-8 character becomes one '?' per byte, since the limit counts bytes.
        out += u >= 0x20 && u < 0x7F ? QChar(c) : QChar(u'?');
    }
    if (value.size() > maxChars)
        out += QStringLiteral("…");
    return out;
}

} // namespace RegularFile
