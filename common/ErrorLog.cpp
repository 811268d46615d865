#include "ErrorLog.h"

#include "AtomicFile.h"
#include "Cp1250.h"
#include "ProgramFolder.h"

#include <QFile>

bool ErrorLog::writeFile(const QString& path, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += Cp1250::fromUnicode(line);
        bytes += "\r\n";
    }
    return AtomicFile::write(path, bytes);
}

bool ErrorLog::write(const QString& fileName, const QStringList& lines)
{
    return writeFile(ProgramFolder::file(fileName), lines);
}

QStringList ErrorLog::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = Cp1250::toUnicode(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
