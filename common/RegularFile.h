#pragma once
// Files the programs read by a fixed name in their folder. People, backup tools and other
// programs put things there: a link is never followed, a pipe or a device never blocks,
// and nothing larger than the file can reasonably be is read.
#include <QByteArray>
#include <QString>

namespace RegularFile {

struct Contents {
    enum class State { Read, Missing, Refused };
    State state = State::Missing;
    QByteArray bytes;
    // Refused: why, naming the file; never any of its content.
    QString error;

    bool read() const { return state == State::Read; }
};

// Bounds for the kinds of files read; a larger file is refused before it is read.
inline constexpr qint64 kSettingsMax = 64 * 1024;
inline constexpr qint64 kListMax = 256 * 1024;

// The content of `path` when it is a regular file of at most `maxBytes` bytes.
Contents read(const QString& path, qint64 maxBytes);

// Adds `bytes` to the end of `path`, creating it when missing; a link, a pipe, a device or a
// folder in its place is refused. False with the reason, naming the file, in `error`.
bool append(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Writes all of `bytes` to `fd`, each write checked; false with errno set when one failed
// (a write that took nothing counts as a full disk).
bool writeAll(int fd, const QByteArray& bytes);

// Whether anything at all stands at `path`, a dangling link included.
bool exists(const QString& path);

// Why `path` may not be replaced by a writer: empty when it is missing or a regular file.
QString notRegular(const QString& path);

// A short printable excerpt of an offending value for a message: control and non-ASCII
// bytes become '?', and at most `maxChars` characters are kept.
QString excerpt(const QByteArray& value, int maxChars = 32);

} // namespace RegularFile
