/*
 * Writes and reads error logs as CP1250 lines ending in CR LF. Writing encodes every line and
 * replaces the whole file through AtomicFile. Reading caps the size at kLogMax and splits the text
 * back into lines. Appending reads the old lines and writes them again together with the new ones.
 */
#include "ErrorLog.h"

#include "AtomicFile.h"
#include "Cp1250.h"
#include "ProgramFolder.h"

#include "RegularFile.h"

#include <QDir>
#include <QtDebug>

bool ErrorLog::writeFile(const QString& path, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += Cp1250::fromUnicode(line);
        // The last line ends in CR LF too, so readFile drops the one empty piece after the final
        // break.
        bytes += "\r\n";
    }
    QString reason;
    if (AtomicFile::write(path, bytes, &reason))
        return true;
    // The log of last resort: a failure that cannot be logged still leaves a trace.
    qWarning().noquote() << "error log" << QDir::toNativeSeparators(path) << "not written:" << reason;
    return false;
}

bool ErrorLog::write(const QString& fileName, const QStringList& lines)
{
    return writeFile(ProgramFolder::file(fileName), lines);
}

QStringList ErrorLog::readFile(const QString& path)
{
    const RegularFile::Contents file = RegularFile::read(path, kLogMax);
    if (!file.read()) {
        if (!file.error.isEmpty())
            qWarning().noquote() << file.error;
        return {};
    }
    QString text = Cp1250::toUnicode(file.bytes);
    // CR LF becomes LF before the split, so a file with bare LF endings splits the same way.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool ErrorLog::appendFile(const QString& path, const QStringList& lines)
{
    const RegularFile::Contents file = RegularFile::read(path, kLogMax);
    // Only a refused file stops the append. Any other failed read gives readFile no lines, and the
    // file is then written with just the new ones.
    if (file.state == RegularFile::Contents::State::Refused) {
        // Never replaced by its last lines: what it holds stays.
        qWarning().noquote() << file.error;
        return false;
    }
    return writeFile(path, readFile(path) + lines);
}
