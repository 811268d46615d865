/*
 * Implements the shared test fixtures: a temporary program folder that is also the current folder,
 * optional creation of the working day and the archive as schemas on a throwaway PostgreSQL
 * server, dialog handlers that either follow a script or fail the test, helpers that run programs
 * and read files or databases, and a file-size limit that makes writes fail. The server settings
 * are read and the test database created once per process, on the first call of testServer().
 * Dialog handling is process-wide: a startup function installs the failing handler, and each
 * ScriptedDialogs or DialogHandler replaces it while alive and reinstalls it when destroyed.
 */
#include "TestSupport.h"

#include "DbConnection.h"
#include "DbPostgres.h"
#include "ProgramFolder.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

TestFolder::TestFolder()
{
    // The previous folder is saved before the change so the destructor can go back to it.
    previousCurrent = QDir::currentPath();
    QDir::setCurrent(dir.path());
    ProgramFolder::setPathForTesting(dir.path());
}

TestFolder::~TestFolder()
{
    // Undoes the constructor's steps in reverse order.
    ProgramFolder::setPathForTesting(QString());
    QDir::setCurrent(previousCurrent);
}

QString TestFolder::file(const QString& name) const
{
    return QDir(dir.path()).filePath(name);
}

namespace {
// Under LABHOST_TEST_MOTOR=postgres the working day and the archive live on the throwaway
// server (LABHOST_PG_INI), in a database of this test program's own.
std::optional<Baza::Podesavanja> testServer()
{
    // The lambda runs only on the first call; later calls return the same result, so the database
    // is dropped and created once per process.
    static const std::optional<Baza::Podesavanja> server = [] () -> std::optional<Baza::Podesavanja> {
        if (qEnvironmentVariable("LABHOST_TEST_MOTOR") != QLatin1String("postgres"))
            return std::nullopt;
        const Baza::Procitano p = Baza::Procitaj(qEnvironmentVariable("LABHOST_PG_INI"));
        if (!p.podesavanja || p.podesavanja->motor != Baza::Motor::PostgreSQL)
            qFatal("LABHOST_TEST_MOTOR=postgres needs a server in LABHOST_PG_INI: %s", qPrintable(p.greska));
        Baza::Podesavanja own = *p.podesavanja;
        // Named by process id, e.g. pid 4242 gives labhost_t4242, so test programs running at once
        // on one server do not share a database.
        own.baza = QStringLiteral("labhost_t%1").arg(QCoreApplication::applicationPid());
        QSqlQuery q(Db::postgres(*p.podesavanja, QStringLiteral("public")));
        if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(own.baza)) ||
            !q.exec(QStringLiteral("CREATE DATABASE %1").arg(own.baza)))
            qFatal("cannot create the test database: %s", qPrintable(Db::describeFailure(q)));
        Db::closePostgres();
        return own;
    }();
    return server;
}
} // namespace

bool TestFolder::onServer()
{
    return testServer().has_value();
}

void TestFolder::createDatabase(const QString& name, int schemaFile) const
{
    if (createOnServer(name, schemaFile))
        return;
    const Schema::Result r = Schema::createFile(file(name), static_cast<Schema::File>(schemaFile));
    if (!r)
        qFatal("cannot create %s: %s", qPrintable(name), qPrintable(r.error));
}

bool TestFolder::createOnServer(const QString& name, int schemaFile)
{
    const auto file_ = static_cast<Schema::File>(schemaFile);
    // The buffer schema never goes to the server; it falls through to a file even on a server run.
    if (const auto server = testServer(); server && file_ != Schema::File::Buffer) {
        Db::useServer(server);
        // Fresh, as a new file is.
        Db::close(name);
        QSqlQuery drop(Db::postgres(*server, QStringLiteral("public")));
        // CASCADE removes the schema's tables and everything depending on them before
        // preparePostgres builds it again.
        if (!drop.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(Schema::postgresSchema(file_))))
            qFatal("%s", qPrintable(Db::describeFailure(drop)));
        const Schema::Result r = Schema::preparePostgres(Db::connection(name), file_);
        if (!r)
            qFatal("cannot create %s on the server: %s", qPrintable(name), qPrintable(r.error));
        return true;
    }
    return false;
}

namespace {
// Outside a ScriptedDialogs a dialog is something the test did not expect: it fails the test
// loudly instead of being answered and logged.
void unscriptedDialog(const YUDlg::Request& r)
{
    QTest::qFail(qPrintable(QStringLiteral("a dialog the test did not script: ") + r.text), __FILE__, __LINE__);
}

void failOnUnscriptedDialogs()
{
    YUDlg::setHandler([](const YUDlg::Request& r) {
        unscriptedDialog(r);
        const int cancel = YUDlg::cancelButton(r.buttons);
        // The test is already failed, but an answer is still returned so the code under test can
        // go on: OK for a plain message, otherwise the cancel button, or mrCancel when there is
        // none.
        return r.type == YUDlg::Request::Plain ? int(mrOk) : cancel < 0 ? int(mrCancel) : YUDlg::buttonResult(cancel);
    });
}
Q_COREAPP_STARTUP_FUNCTION(failOnUnscriptedDialogs)
} // namespace

ScriptedDialogs::ScriptedDialogs()
{
    YUDlg::setHandler([this](const YUDlg::Request& r) {
        // Every request is recorded, including those answered by default.
        shown << r;
        // Scripted answers are used first, in order; once they run out, the same defaults as the
        // failing handler apply, without failing.
        if (!answers.isEmpty())
            return answers.takeFirst();
        if (r.type == YUDlg::Request::Plain)
            return int(mrOk);
        const int cancel = YUDlg::cancelButton(r.buttons);
        return cancel < 0 ? int(mrCancel) : YUDlg::buttonResult(cancel);
    });
}

ScriptedDialogs::~ScriptedDialogs()
{
    failOnUnscriptedDialogs();
}

DialogHandler::DialogHandler(YUDlg::Handler handler)
{
    YUDlg::setHandler(std::move(handler));
}

DialogHandler::~DialogHandler()
{
    failOnUnscriptedDialogs();
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const auto& r : shown)
        out << r.text;
    return out;
}

QString binDir()
{
    return qEnvironmentVariable("LABHOST_BIN");
}

int runProgram(const QString& program, const QStringList& args, QString* izlaz)
{
    QProcess p;
    p.start(program, args);
    // False both when the program cannot start and on timeout; the output is then not collected.
    if (!p.waitForFinished(60000))
        return -100;
    if (izlaz)
        *izlaz = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    // A crash gives -101 whatever the exit code.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -101;
}

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                          QStringLiteral("-")});
    // On failure the message takes the text's place, so a test comparing text fails showing the
    // reason.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("pdftotext failed (poppler-utils is needed): ") + QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

char stanjeProcesa(long long pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray s = f.readAll();
    // The command name is in parentheses and may hold ')' or spaces itself, so the state is taken
    // two characters after the last ')': "12 (a) b) S 1" gives 'S'.
    const qsizetype i = s.lastIndexOf(')');
    return i < 0 || i + 2 >= s.size() ? '?' : s[i + 2];
}

QString fixturesDir()
{
    return QStringLiteral(LABHOST_FIXTURES);
}

void writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QVERIFY(f.write(bytes) == bytes.size());
    f.close();
    QVERIFY(f.setPermissions(permissions));
}

QVariant queryValue(const QString& path, const QString& sql)
{
    const QString name = QStringLiteral("queryValue");
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

FullDisk::FullDisk()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        qFatal("getrlimit: %s", std::strerror(errno));
    previousLimit = limit.rlim_cur;
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = 0;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        qFatal("setrlimit: %s", std::strerror(errno));
}

FullDisk::~FullDisk()
{
    rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(previousLimit);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        qFatal("setrlimit: %s", std::strerror(errno));
    std::signal(SIGXFSZ, previousHandler);
}
