/*
 * Decides which folder holds the laboratory's data and where the programs are found. An override
 * set by use or setPathForTesting, shared under one mutex, takes precedence over the executables'
 * folder. find chooses the folder at start-up from a command-line option, the layout of the
 * executables' folder, the remembered setting or the default. remember stores a choice in an INI
 * file under the user's config location.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

namespace {
QMutex mutex;
QString overridePath;
// A test's folder stands for a folder laid out with the programs in it.
bool testing = false;

QString executablesFolder()
{
    {
        QMutexLocker lock(&mutex);
        // In a test, the override also stands for the executables' folder.
        if (testing)
            return overridePath;
    }
    return QCoreApplication::applicationDirPath();
}

QString settingsFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("velmar/velmar.ini"));
}

bool sameFolder(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    // Canonical paths resolve links but are empty for missing folders; in that case cleaned paths
    // are compared, so "a/./b" equals "a/b".
    return !ca.isEmpty() ? ca == QFileInfo(b).canonicalFilePath() : QDir::cleanPath(a) == QDir::cleanPath(b);
}
} // namespace

QString ProgramFolder::path()
{
    {
        QMutexLocker lock(&mutex);
        // An empty override means none, so use("") returns to the executables' folder.
        if (!overridePath.isEmpty())
            return overridePath;
    }
    return executablesFolder();
}

QString ProgramFolder::file(const QString& name)
{
    return QDir(path()).filePath(name);
}

void ProgramFolder::use(const QString& folder)
{
    QMutexLocker lock(&mutex);
    overridePath = folder;
}

void ProgramFolder::setPathForTesting(const QString& folder)
{
    QMutexLocker lock(&mutex);
    overridePath = folder;
    // Passing an empty folder also ends test mode.
    testing = !folder.isEmpty();
}

bool ProgramFolder::installed()
{
    // An installation is recognised by a desktop file under ../share/applications beside the
    // executables.
    return QFileInfo::exists(executablesFolder() + QStringLiteral("/../share/applications/velmar.desktop"));
}

QString ProgramFolder::find(const QString& option)
{
    // The option is made absolute against the current working folder.
    if (!option.isEmpty())
        return QDir(option).absolutePath();
    // A folder laid out with the executables in it is the folder of those executables.
    if (!installed() || QFileInfo::exists(QDir(executablesFolder()).filePath(QStringLiteral("Zirevor902.mdb"))))
        return executablesFolder();
    const QString recorded = setting();
    // An empty or missing setting falls back to the default folder in the user's data location.
    return recorded.isEmpty() ? defaultFolder() : recorded;
}

QString ProgramFolder::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("velmar"));
}

QString ProgramFolder::setting()
{
    return QSettings(settingsFile(), QSettings::IniFormat).value(QStringLiteral("Folder")).toString();
}

bool ProgramFolder::remember(const QString& folder, QString* error)
{
    QSettings s(settingsFile(), QSettings::IniFormat);
    s.setValue(QStringLiteral("Folder"), QDir(folder).absolutePath());
    // sync writes at once, so status reports a failed write here rather than later.
    s.sync();
    if (s.status() == QSettings::NoError)
        return true;
    if (error)
        *error = QStringLiteral("cannot write %1").arg(s.fileName());
    return false;
}

QString ProgramFolder::executable(const QString& name)
{
    const QString inFolder = file(name);
    // The search order is the program folder, then the executables' folder, then PATH only when
    // those two folders differ.
    if (QFileInfo(inFolder).isExecutable())
        return inFolder;
    const QString beside = QDir(executablesFolder()).filePath(name);
    if (QFileInfo(beside).isExecutable())
        return beside;
    // A laid-out folder holds its own programs: one missing there is missing, not taken
    // from an installation.
    const QString onPath = sameFolder(path(), executablesFolder()) ? QString() : QStandardPaths::findExecutable(name);
    // Not found: the name in the program folder, so the failure names it.
    return onPath.isEmpty() ? inFolder : onPath;
}

QStringList ProgramFolder::arguments(const QString& program)
{
    const QString folder = path();
    // A program in the program folder itself needs no --folder; any other program is told the
    // folder explicitly.
    if (sameFolder(folder, QFileInfo(program).absolutePath()))
        return {};
    return {QStringLiteral("--folder"), folder};
}
