#pragma once
// Error log files: one-line records of failed steps, in code page 1250 with CR LF,
// so that the laboratory's Windows tools and staff read them as they always have.
#include <QString>
#include <QStringList>

namespace ErrorLog {
// Creates or replaces `fileName` in the program folder with `lines` (possibly none).
// Returns false when the file could not be written; a failed log never throws.
bool write(const QString& fileName, const QStringList& lines = {});
// Writes `lines` to an absolute or relative path, replacing the file.
bool writeFile(const QString& path, const QStringList& lines);
// Reads a file written by writeFile back into lines (empty when missing).
QStringList readFile(const QString& path);
} // namespace ErrorLog
