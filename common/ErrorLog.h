#pragma once
// Error log files: one-line records of failed steps, in code page 1250 with CR LF,
// so that the laboratory's Windows tools and staff read them as they always have.
#include <QString>
#include <QStringList>

namespace ErrorLog {
// The largest log read back; a log is never a reason to fill the memory.
inline constexpr qint64 kLogMax = 16 * 1024 * 1024;
// Creates or replaces `fileName` in the program folder with `lines` (possibly none).
// Returns false when the file could not be written (and says so on the standard error);
// a failed log never throws.
bool write(const QString& fileName, const QStringList& lines = {});
// Writes `lines` to an absolute or relative path, replacing the file.
bool writeFile(const QString& path, const QStringList& lines);
// Adds `lines` to the end of `path`; a file that cannot be read (not a regular file, larger
// than kLogMax) is left as it is and false returned.
bool appendFile(const QString& path, const QStringList& lines);
// Reads a file written by writeFile back into lines (empty when missing or refused).
QStringList readFile(const QString& path);
} // namespace ErrorLog
