#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>

namespace {
QMutex mutex;
QString overridePath;
} // namespace

QString ProgramFolder::path()
{
    {
        QMutexLocker lock(&mutex);
        if (!overridePath.isEmpty())
            return overridePath;
    }
    return QCoreApplication::applicationDirPath();
}

QString ProgramFolder::file(const QString& name)
{
    return QDir(path()).filePath(name);
}

void ProgramFolder::setPathForTesting(const QString& folder)
{
    QMutexLocker lock(&mutex);
    overridePath = folder;
}
