#pragma once
// Shared fixtures of the test programs.
#include "YUDlg.h"

#include <QList>
#include <QFileDevice>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

// A temporary program folder that is also the current folder (where databases open)
// for the life of the object.
class TestFolder
{
public:
    TestFolder();
    ~TestFolder();
    QString path() const { return dir.path(); }
    QString file(const QString& name) const;
    // Creates a fresh database file of the given schema in the folder; for a test run
    // against PostgreSQL (LABHOST_TEST_MOTOR=postgres) the working day and the archive
    // are fresh schemas on the server instead.
    void createDatabase(const QString& name, int schemaFile) const;
    // Whether this run keeps the working day and the archive on the server.
    static bool onServer();
    // On such a run: a fresh schema of `name` (the working day or the archive) on the
    // server, and true; false on any other run.
    static bool createOnServer(const QString& name, int schemaFile);

private:
    QTemporaryDir dir;
    QString previousCurrent;
};

// Answers every dialog from a script and records what was shown.
class ScriptedDialogs
{
public:
    ScriptedDialogs();
    ~ScriptedDialogs();
    // Answers given in order; when the script runs out, the dialog's cancel choice.
    void answer(int result) { answers << result; }
    QList<YUDlg::Request> shown;
    QStringList texts() const;

private:
    QList<int> answers;
};

// Answers every dialog with `handler` for the life of the object (a test that needs to see
// where or when a dialog is asked); afterwards an unscripted dialog fails the test again.
class DialogHandler
{
public:
    explicit DialogHandler(YUDlg::Handler handler);
    ~DialogHandler();
};

// While it lives, every write into a regular file fails in the kernel as on a full disk
// (the process may write files of 0 bytes at most, and SIGXFSZ is ignored): the writers
// meet a real failed write(), with no hook in their code. A tmpfs mounted full needs
// privileges a test cannot count on.
class FullDisk
{
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    unsigned long long previousLimit = 0;
    void (*previousHandler)(int) = nullptr;
};

// Folder of the built programs (Zelvan, analyser-sim, ...).
QString binDir();
// Runs `program` and waits up to a minute: its exit code; -100 when it did not start or end
// in time, -101 when it crashed. `izlaz` gets what it wrote, standard output then error.
int runProgram(const QString& program, const QStringList& args, QString* izlaz = nullptr);
// The text of a PDF as pdftotext -layout reads it (poppler-utils); a message saying so when
// it cannot be read.
QString pdfText(const QString& pdf);
// The state letter of a process (/proc/PID/stat: 'T' stopped, 'Z' ended and not yet
// reaped); '?' when there is no such process.
char stanjeProcesa(long long pid);
// tests/fixtures of the source tree: one folder per area, one folder per case.
QString fixturesDir();
// Writes `bytes` to `path` (replacing it) and gives it the mode `permissions`; a failure
// fails the calling test.
void writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions);

// Runs `sql` on the database file at `path` through a connection of its own (not the
// per-thread one) and gives the first column of the first row; invalid when none.
QVariant queryValue(const QString& path, const QString& sql);
