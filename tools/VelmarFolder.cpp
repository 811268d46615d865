#include "VelmarFolder.h"

#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
void createDatabase(const QDir& dir, const QString& name, Schema::File schema, VelmarFolder::Result& r)
{
    const QString path = dir.filePath(name);
    if (QFileInfo::exists(path)) {
        r.lines << QStringLiteral("kept %1 (it exists; a database file is never replaced)").arg(path);
        return;
    }
    QString error;
    if (Schema::createFile(path, schema, &error)) {
        r.lines << QStringLiteral("created %1").arg(path);
    } else {
        r.ok = false;
        r.lines << QStringLiteral("cannot create %1: %2").arg(path, error);
    }
}

bool copyProgram(const QString& from, const QString& to)
{
    // A copy on top of a running program fails or corrupts it; a fresh file does neither.
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(from, part))
        return false;
    QFile::setPermissions(part, QFile::permissions(from));
    QFile::remove(to);
    return QFile::rename(part, to);
}
} // namespace

QStringList VelmarFolder::programs()
{
    return {QStringLiteral("Zelvan"), QStringLiteral("Velmar"), QStringLiteral("Arhiva"),
            QStringLiteral("analyser-sim")};
}

VelmarFolder::Result VelmarFolder::layOut(const QString& folder, const QString& programsFolder)
{
    Result r;
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("Prazne"))) {
        r.ok = false;
        r.lines << QStringLiteral("cannot create %1").arg(dir.filePath(QStringLiteral("Prazne")));
        return r;
    }
    const QDir source(programsFolder);
    for (const QString& name : programs()) {
        const QString from = source.filePath(name);
        if (!QFileInfo::exists(from))
            continue;
        const QString to = dir.filePath(name);
        if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath()) {
            r.lines << QStringLiteral("%1 is already in place").arg(to);
        } else if (copyProgram(from, to)) {
            r.lines << QStringLiteral("copied %1").arg(to);
        } else {
            r.ok = false;
            r.lines << QStringLiteral("cannot copy %1 to %2").arg(from, to);
        }
    }
    createDatabase(dir, Schema::fileName(Schema::File::Buffer), Schema::File::Buffer, r);
    createDatabase(dir, QStringLiteral("Prazne/") + Schema::fileName(Schema::File::Buffer),
                   Schema::File::Buffer, r);
    createDatabase(dir, Schema::fileName(Schema::File::Zirevor902), Schema::File::Zirevor902, r);
    createDatabase(dir, Schema::fileName(Schema::File::Arhiva), Schema::File::Arhiva, r);
    return r;
}
