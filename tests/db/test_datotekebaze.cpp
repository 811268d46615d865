// Velmar's own file operations: opening the working database, the drain of Buffer.mdb at
// shutdown, the rotating backups and the handler of uncaught errors.
#include "Cp1250.h"
#include "BazaPodesavanja.h"
#include "DbConnection.h"
#include "DbPostgres.h"
#include "DbQuery.h"
#include "DbTransaction.h"
#include "ProgramFolder.h"
#include "RegionalFormat.h"
#include "Schema.h"
#include "TestSupport.h"
#include "database/UDMBuffer.h"
#include "database/UDatotekeBaze.h"
#include "database/UDataModule.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {
// Tests DatotekeBaze's file operations in a temporary folder. These are opening and checking the
// working database, NapraviBekap's numbered copies in Backup with the counter kept in
// BrBekapa.txt, DrainBuffer's emptying of Buffer.mdb and its replacement by the empty template
// from Prazne, and AppException's logs and snapshot in Greska. The helpers build databases from
// Schema, read and write raw bytes, and run SQL on the cached Db::connection found by file name.
// Dialogs are captured with ScriptedDialogs or DialogHandler so their texts can be compared. The
// Writer thread commits batches while a backup runs, to show that the copy holds only whole
// transactions.
const QString kZirevor = QStringLiteral("Zirevor902.mdb");
const QString kBuffer = QStringLiteral("Buffer.mdb");

// Copies and replaced files must end up readable and writable by the owner only; tests mask the
// permissions with kAnyone so that other flags do not matter.
const auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const auto kAnyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                     QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                     QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// A missing or unreadable file reads as an empty array, which tests compare like any other
// content.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Prepares sql on the cached connection for fileName, binds values in order and runs it through
// Db::exec.
bool exec(const QString& fileName, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(Db::connection(fileName));
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    return Db::exec(q);
}

// Returns the first column of the first row, or an invalid QVariant when the query fails or
// returns no rows.
QVariant scalar(const QString& fileName, const QString& sql)
{
    QSqlQuery q(Db::connection(fileName));
    if (!q.exec(sql) || !q.next())
        return {};
    return q.value(0);
}

// The patient id is chosen by the caller, so a backup copy can be traced back to the run that made
// it.
void workingDatabase(const TestFolder& folder, const QString& patient = "P1")
{
    folder.createDatabase(kZirevor, int(Schema::File::Zirevor902));
    QVERIFY(exec(kZirevor, "INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssIme) VALUES (?, 'Ana')", {patient}));
}

// The rows get codes 'poruka 1' to 'poruka n' in insertion order.
void bufferWithRows(const TestFolder& folder, int n)
{
    folder.createDatabase(kBuffer, int(Schema::File::Buffer));
    for (int i = 1; i <= n; ++i)
        QVERIFY(exec(kBuffer, "INSERT INTO Buffer (BUF_DssCode) VALUES (?)", {QString("poruka %1").arg(i)}));
}

// Prazne holding an empty Buffer database: the template that replaces a drained Buffer.mdb.
void emptyTemplate(const TestFolder& folder)
{
    QVERIFY(QDir(folder.path()).mkdir("Prazne"));
    folder.createDatabase("Prazne/Buffer.mdb", int(Schema::File::Buffer));
}

// Updates every row of tblPrijemBuffer, so a test that needs another workstation's row adds it
// after this call.
void setWatermark(qint64 value)
{
    QVERIFY(exec(kZirevor, "UPDATE tblPrijemBuffer SET PRB_CdiBufferZadnji = ?", {value}));
}

// Reads only the row with PRB_Cdi 1; a missing row gives an invalid value, which reads as 0.
qint64 watermark()
{
    return scalar(kZirevor, "SELECT PRB_CdiBufferZadnji FROM tblPrijemBuffer WHERE PRB_Cdi = 1").toLongLong();
}

// Each line is followed by CRLF, the line end of the log files.
QString crlf(const QStringList& lines)
{
    QString out;
    for (const QString& l : lines)
        out += l + "\r\n";
    return out;
}

// Writes batches of 10 rows, one transaction each, until told to stop.
class Writer : public QThread
{
public:
    // The number of the last batch committed, so batches 1 to committed hold 10 rows each in the
    // database.
    std::atomic<int> committed{0};
    // Checked only between batches, so a batch in progress is finished before the loop ends.
    std::atomic<bool> stop{false};
    // Holds the first error's text, and run returns on it; empty only if every batch succeeded,
    // and read only after wait().
    QString failure;

protected:
    void run() override
    {
        QSqlDatabase db = Db::connection(kZirevor);
        for (int batch = 1; !stop; ++batch) {
            // Each batch has its own transaction, so any reader sees either all 10 of its rows or
            // none.
            Db::Transaction transaction(db);
            if (!transaction.active()) {
                failure = transaction.error();
                return;
            }
            QSqlQuery q = Db::prepare(db, "INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssIme) VALUES (?, 'serija')");
            for (int i = 0; i < 10; ++i) {
                // The ids 'batch-i' are unique, which the backup test checks with count(DISTINCT).
                q.addBindValue(QString("%1-%2").arg(batch).arg(i));
                if (!q.exec()) {
                    failure = q.lastError().text();
                    return;
                }
            }
            // The statement is reset before commit.
            q.finish();
            if (!transaction.commit()) {
                failure = transaction.error();
                return;
            }
            committed = batch;
        }
    }
};
} // namespace

class TestDatotekeBaze : public QObject
{
    Q_OBJECT
private slots:
    void openingChecksTheWorkingDatabase_data();
    void openingChecksTheWorkingDatabase();
    void openingShowsEachFailureAndGoesOn_data();
    void openingShowsEachFailureAndGoesOn();

    void backupNumbering_data();
    void backupNumbering();
    void backupsRotateFrom99To1();
    void backupOnAServerIsAPgDumpAndRotates();
    void backupWhileAnotherThreadWrites();
    void backupWhileAListKeepsItsStatementOpen();
    void failedBackupKeepsTheCounter_data();
    void failedBackupKeepsTheCounter();

    void drainTakesRowsOneStepAtATimeThenReplaces();
    void drainWithoutPrazneWarnsAndKeepsBuffer();
    void drainWithoutTemplateWarnsAndKeepsBuffer();
    void drainRemovesStaleCompanions();
    void drainOfAMissingBufferPutsTheTemplateInPlace_data();
    void drainOfAMissingBufferPutsTheTemplateInPlace();
    void drainOfAnUnreadableBufferFails();
    void drainKeepsBufferWhenWatermarkCannotBeReset();

    void appExceptionCreatesFolderAppendsAndSnapshots();
    void appExceptionKeepsEarlierLines();
    void appExceptionInsideItsOwnDialogOnlyAddsItsLine();
    void appExceptionWithoutFolderStillWarns();
    void shortDateHasAFourDigitYear();
};

void TestDatotekeBaze::openingChecksTheWorkingDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("expected");
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("not a database") << "garbage" << false;
    QTest::newRow("database of another program") << "foreign" << false;
    QTest::newRow("intermediate store under the working name") << "buffer" << false;
    QTest::newRow("empty file") << "empty" << false;
    QTest::newRow("working database") << "ours" << true;
}

void TestDatotekeBaze::openingChecksTheWorkingDatabase()
{
    QFETCH(QString, kind);
    QFETCH(bool, expected);
    TestFolder folder;
    const QString path = folder.file(kZirevor);
    // 'garbage' is text that is not a database; 'foreign' is a database with a tblPacijenti but
    // without this schema; 'buffer' is a valid database of the wrong kind.
    if (kind == "garbage")
        writeBytes(path, QByteArray("Standard Jet DB").repeated(100));
    else if (kind == "empty")
        writeBytes(path, QByteArray());
    else if (kind == "foreign")
        queryValue(path, "CREATE TABLE tblPacijenti (x)");
    else if (kind == "buffer")
        QVERIFY(Schema::createFile(path, Schema::File::Buffer));
    else if (kind == "ours")
        folder.createDatabase(kZirevor, int(Schema::File::Zirevor902));
    const QByteArray before = readBytes(path);

    // Only the real working database opens; every other kind returns false.
    QCOMPARE(DatotekeBaze::OtvoriKonekciju(), expected);
    // A missing file stays missing, so opening must not create it.
    QCOMPARE(QFile::exists(path), kind != "missing");
    // Files that are not databases are left exactly as they were, byte for byte.
    if (kind == "missing" || kind == "garbage" || kind == "empty")
        QCOMPARE(readBytes(path), before);
    if (expected) {
        // On success, a list query on the opened connection must run.
        QSqlQuery q = DataModule1->ADODSPacijenti();
        QVERIFY(Db::exec(q));
    }
    // Closed in every row, so the next row starts without a cached connection.
    Db::close(kZirevor);
}

void TestDatotekeBaze::openingShowsEachFailureAndGoesOn_data()
{
    QTest::addColumn<bool>("database");
    QTest::addColumn<bool>("prikaz");
    QTest::addColumn<bool>("rezultati");
    QTest::addColumn<QStringList>("messages");
    const QString konekcija = "Ne mogu da otvorim konekciju ka bazi!";
    const QString prikaz = "Ne mogu da otvorim ADOQPrikazRezultataPoPacijentima!";
    const QString rezultati = "Ne mogu da otvorim ADOQRezultati!";
    QTest::newRow("all open") << true << true << true << QStringList();
    QTest::newRow("no database, lists fail") << false << false << false << QStringList{konekcija, prikaz, rezultati};
    QTest::newRow("no database, lists open") << false << true << true << QStringList{konekcija};
    QTest::newRow("results fail") << true << true << false << QStringList{rezultati};
    QTest::newRow("list fails, results open") << true << false << true << QStringList{prikaz};
}

void TestDatotekeBaze::openingShowsEachFailureAndGoesOn()
{
    QFETCH(bool, database);
    QFETCH(bool, prikaz);
    QFETCH(bool, rezultati);
    QFETCH(QStringList, messages);
    TestFolder folder;
    ScriptedDialogs dialogs;
    if (database)
        folder.createDatabase(kZirevor, int(Schema::File::Zirevor902));
    QStringList calls;
    // Both openers are called in this order whatever the connection did, and each one that returns
    // false adds its own message after the connection's message.
    const QStringList shown = DatotekeBaze::OtvoriBazu([&] { calls << "prikaz"; return prikaz; },
                                                       [&] { calls << "rezultati"; return rezultati; });
    QCOMPARE(calls, (QStringList{"prikaz", "rezultati"}));
    QCOMPARE(shown, messages);
    // The same messages are returned and also shown as dialogs, in the same order.
    QCOMPARE(dialogs.texts(), messages);
    for (const YUDlg::Request& r : dialogs.shown)
        QCOMPARE(r.type, YUDlg::Request::Plain);
    // A missing working database is not created by the attempt.
    QCOMPARE(QFile::exists(folder.file(kZirevor)), database);
    Db::close(kZirevor);
}

void TestDatotekeBaze::backupNumbering_data()
{
    QTest::addColumn<QByteArray>("counter"); // null: no BrBekapa.txt
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("counterAfter");
    QTest::addColumn<bool>("logged");
    QTest::newRow("no counter file") << QByteArray() << 1 << QByteArray("2\r\n") << false;
    QTest::newRow("7") << QByteArray("7\r\n") << 7 << QByteArray("8\r\n") << false;
    QTest::newRow("42 without line end") << QByteArray("42") << 42 << QByteArray("43\r\n") << false;
    QTest::newRow("blanks around") << QByteArray(" 13 \r\n") << 13 << QByteArray("14\r\n") << false;
    QTest::newRow("only the first line") << QByteArray("5\r\n77\r\n") << 5 << QByteArray("6\r\n") << false;
    QTest::newRow("99") << QByteArray("99\r\n") << 99 << QByteArray("100\r\n") << false;
    // 99 gives copy 99 and writes 100, and 100 then starts over at 1, so the copies rotate through
    // 1 to 99.
    QTest::newRow("100 starts again") << QByteArray("100\r\n") << 1 << QByteArray("2\r\n") << false;
    // Values above 99, such as 150, also give 1, with no log line.
    QTest::newRow("150 read as 1") << QByteArray("150\r\n") << 1 << QByteArray("2\r\n") << false;
    // Text, an empty file, zero and negative values fall back to 1 and write a line to the backup
    // error log.
    QTest::newRow("not a number") << QByteArray("abc\r\n") << 1 << QByteArray("2\r\n") << true;
    QTest::newRow("empty file") << QByteArray("") << 1 << QByteArray("2\r\n") << true;
    QTest::newRow("zero") << QByteArray("0\r\n") << 1 << QByteArray("2\r\n") << true;
    QTest::newRow("negative") << QByteArray("-4\r\n") << 1 << QByteArray("2\r\n") << true;
}

void TestDatotekeBaze::backupNumbering()
{
    QFETCH(QByteArray, counter);
    QFETCH(int, number);
    QFETCH(QByteArray, counterAfter);
    QFETCH(bool, logged);
    TestFolder folder;
    // The patient id carries the expected number, so the copy's content can be matched to this
    // run.
    workingDatabase(folder, "broj-" + QString::number(number));
    if (!counter.isNull())
        writeBytes(folder.file("BrBekapa.txt"), counter);
    // Backup does not exist yet, so NapraviBekap has to create it.
    QVERIFY(!QFileInfo::exists(folder.file("Backup")));

    DatotekeBaze::NapraviBekap();

    QVERIFY(QFileInfo(folder.file("Backup")).isDir());
    const QString name = QString("Zirevor902%1.mdb").arg(number);
    // Exactly one file, named from the number read; a counter of 7 gives Zirevor9027.mdb.
    QCOMPARE(QDir(folder.file("Backup")).entryList(QDir::Files), QStringList{name});
    const QString backup = folder.file("Backup/" + name);
    // The copy is a complete database: it passes integrity_check, carries the latest schema
    // version and holds the patient.
    QCOMPARE(queryValue(backup, "PRAGMA integrity_check").toString(), QString("ok"));
    QCOMPARE(queryValue(backup, "PRAGMA user_version").toInt(), Schema::latestVersion(Schema::File::Zirevor902));
    QCOMPARE(queryValue(backup, "SELECT PAC_CosIdentNo FROM tblPacijenti").toString(), "broj-" + QString::number(number));
    QCOMPARE(QFile::permissions(backup) & kAnyone, kOwnerOnly);
    // The counter is written back as the number plus one with CRLF, even after 99, which gives
    // 100.
    QCOMPARE(readBytes(folder.file("BrBekapa.txt")), counterAfter);
    QCOMPARE(QFile::exists(folder.file(DatotekeBaze::greskaBekapFile())), logged);
    if (logged)
        QCOMPARE(readBytes(folder.file(DatotekeBaze::greskaBekapFile())),
                 QByteArray("NapraviBekap: BrBekapa.txt ne sadrzi broj\r\n"));
    Db::close(kZirevor);
}

void TestDatotekeBaze::backupsRotateFrom99To1()
{
    TestFolder folder;
    workingDatabase(folder);
    // Starting from 98, three backups use the numbers 98, 99 and then 1 again.
    writeBytes(folder.file("BrBekapa.txt"), "98\r\n");
    QVERIFY(QDir(folder.path()).mkdir("Backup"));
    // The oldest copy, from a hundred runs ago, is the one overwritten.
    writeBytes(folder.file("Backup/Zirevor9021.mdb"), "stara kopija");
    const QList<QPair<QString, QByteArray>> expected = {
        {"Zirevor90298.mdb", "99\r\n"}, {"Zirevor90299.mdb", "100\r\n"}, {"Zirevor9021.mdb", "2\r\n"}};
    // Each pass checks the new counter and that the copy named for that number holds the single
    // patient, so the old number 1 was overwritten.
    for (const auto& [file, counter] : expected) {
        DatotekeBaze::NapraviBekap();
        QCOMPARE(readBytes(folder.file("BrBekapa.txt")), counter);
        QCOMPARE(queryValue(folder.file("Backup/" + file), "SELECT count(*) FROM tblPacijenti").toInt(), 1);
    }
    // Only three files remain, because rotation reuses names instead of adding new ones.
    QCOMPARE(QDir(folder.file("Backup")).entryList(QDir::Files),
             (QStringList{"Zirevor9021.mdb", "Zirevor90298.mdb", "Zirevor90299.mdb"}));
    QVERIFY(!QFile::exists(folder.file(DatotekeBaze::greskaBekapFile())));
    Db::close(kZirevor);
}

void TestDatotekeBaze::backupOnAServerIsAPgDumpAndRotates()
{
    // Runs only when LABHOST_PG_INI names settings for a PostgreSQL server.
    const Baza::Procitano test = Baza::Procitaj(qEnvironmentVariable("LABHOST_PG_INI"));
    if (!test.podesavanja || test.podesavanja->motor != Baza::Motor::PostgreSQL)
        QSKIP("no PostgreSQL server (LABHOST_PG_INI)");
    Baza::Podesavanja server = *test.podesavanja;
    // A database named after the process id, dropped first in case an earlier run left it behind.
    server.baza = QStringLiteral("labhost_bekap_%1").arg(QCoreApplication::applicationPid());
    {
        QSqlQuery q(Db::postgres(*test.podesavanja, QStringLiteral("public")));
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(server.baza));
        QVERIFY2(q.exec(QStringLiteral("CREATE DATABASE %1").arg(server.baza)), qPrintable(Db::describeFailure(q)));
    }
    TestFolder folder;
    // From here Db::connection(kZirevor) goes to the server; the guard switches back to local
    // files and drops the test database even if a check fails.
    Db::useServer(server);
    const auto vrati = qScopeGuard([&] {
        Db::closePostgres();
        Db::useServer(std::nullopt);
        QSqlQuery q(Db::postgres(*test.podesavanja, QStringLiteral("public")));
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(server.baza));
    });
    const QSqlDatabase db = Db::connection(kZirevor);
    // Creates the schema on the server before the single patient is inserted.
    QVERIFY(Schema::preparePostgres(db, Schema::File::Zirevor902));
    Db::run(db, QString(), QStringLiteral("INSERT INTO tblPacijenti (PAC_CosIdentNo) VALUES ('P1')"));
    writeBytes(folder.file("BrBekapa.txt"), "98\r\n");
    // On a server the copies are .dump files, numbered and rotated like the .mdb ones.
    const QList<QPair<QString, QByteArray>> expected = {
        {"Zirevor90298.dump", "99\r\n"}, {"Zirevor90299.dump", "100\r\n"}, {"Zirevor9021.dump", "2\r\n"}};
    for (const auto& [file, counter] : expected) {
        DatotekeBaze::NapraviBekap();
        QCOMPARE(readBytes(folder.file("BrBekapa.txt")), counter);
        // pg_dump's own format, which pg_restore reads back with the patients' table in it.
        QVERIFY(readBytes(folder.file("Backup/" + file)).startsWith("PGDMP"));
        QProcess list;
        // Runs pg_restore -l from the highest installed PostgreSQL bin directory, passing the
        // dump's path as the script's $1.
        list.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("\"$(ls -d /usr/lib/postgresql/*/bin | sort -V "
                                                                                  "| tail -1)/pg_restore\" -l \"$1\""),
                                             QStringLiteral("pg_restore"), folder.file("Backup/" + file)});
        QVERIFY(list.waitForFinished(60000));
        // The listing must include the table data of tblpacijenti in schema zirevor902; PostgreSQL
        // folds unquoted names to lower case.
        QVERIFY2(list.readAllStandardOutput().contains("TABLE DATA zirevor902 tblpacijenti"), qPrintable(file));
    }
    QCOMPARE(QDir(folder.file("Backup")).entryList(QDir::Files),
             (QStringList{"Zirevor9021.dump", "Zirevor90298.dump", "Zirevor90299.dump"}));
    QVERIFY(!QFile::exists(folder.file(DatotekeBaze::greskaBekapFile())));
}

void TestDatotekeBaze::backupWhileAnotherThreadWrites()
{
    TestFolder folder;
    folder.createDatabase(kZirevor, int(Schema::File::Zirevor902));
    Writer writer;
    writer.start();
    // Waits for at least five batches, or for the writer to stop early on a failure, which the
    // check below reports.
    QTRY_VERIFY_WITH_TIMEOUT(writer.committed >= 5 || writer.isFinished(), 60000);
    // The committed counts read just before and just after the backup bound how many batches the
    // copy may hold.
    const int committedBefore = writer.committed;
    DatotekeBaze::NapraviBekap();
    const int committedAfter = writer.committed;
    writer.stop = true;
    QVERIFY(writer.wait(60000));
    QVERIFY2(writer.failure.isEmpty(), qPrintable(writer.failure));
    QVERIFY(committedAfter >= committedBefore);

    const QString backup = folder.file("Backup/Zirevor9021.mdb");
    QCOMPARE(queryValue(backup, "PRAGMA integrity_check").toString(), QString("ok"));
    const int rows = queryValue(backup, "SELECT count(*) FROM tblPacijenti").toInt();
    // Whole transactions only, at least those committed before the backup started, and
    // none that began after it ended.
    QCOMPARE(rows % 10, 0);
    QVERIFY2(rows / 10 >= committedBefore, qPrintable(QString("%1 rows, %2 batches before").arg(rows).arg(committedBefore)));
    // The +1 allows for a batch whose commit reached the file before the writer updated committed.
    QVERIFY(rows / 10 <= committedAfter + 1);
    // The number of distinct ids equals the row count, so no row was copied twice.
    QCOMPARE(queryValue(backup, "SELECT count(DISTINCT PAC_CosIdentNo) FROM tblPacijenti").toInt(), rows);
    // There was no counter file, so this was backup 1 and the counter now reads 2.
    QCOMPARE(readBytes(folder.file("BrBekapa.txt")), QByteArray("2\r\n"));
}

void TestDatotekeBaze::backupWhileAListKeepsItsStatementOpen()
{
    TestFolder folder;
    workingDatabase(folder);
    for (int i = 0; i < 50; ++i)
        QVERIFY(exec(kZirevor, "INSERT INTO tblPacijenti (PAC_CosIdentNo) VALUES (?)", {QString::number(i)}));
    QSqlQuery list = DataModule1->ADODSPacijenti();
    QVERIFY(Db::exec(list));
    QVERIFY(list.next()); // the statement stays in progress, as a grid's list does
    DatotekeBaze::NapraviBekap();
    // All 51 rows (the helper's patient plus the 50 added here) are in the copy, although a read
    // statement is still in progress on the same connection.
    QCOMPARE(queryValue(folder.file("Backup/Zirevor9021.mdb"), "SELECT count(*) FROM tblPacijenti").toInt(), 51);
    // The open list can still be read after the backup.
    QVERIFY(list.next());
    list.finish();
    Db::close(kZirevor);
}

void TestDatotekeBaze::failedBackupKeepsTheCounter_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("log");
    QTest::newRow("no working database") << "missing" << QByteArray("NapraviBekap: Zirevor9025.mdb nije snimljen\r\n");
    QTest::newRow("working database is not a database")
        << "garbage" << QByteArray("NapraviBekap: Zirevor9025.mdb nije snimljen\r\n");
    QTest::newRow("Backup is a file") << "backup-file" << QByteArray("NapraviBekap: folder Backup nije napravljen\r\n");
}

void TestDatotekeBaze::failedBackupKeepsTheCounter()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, log);
    TestFolder folder;
    // Counter 5, which every failure must leave unchanged; the expected log lines name the copy
    // from it.
    writeBytes(folder.file("BrBekapa.txt"), "5\r\n");
    if (kind == "garbage")
        writeBytes(folder.file(kZirevor), QByteArray(4096, 'x'));
    // A plain file called Backup stops the folder from being created.
    if (kind == "backup-file")
        writeBytes(folder.file("Backup"), "x");
    else
        QVERIFY(QDir(folder.path()).mkdir("Backup"));
    // Only the backup-file case has a real working database; 'garbage' has 4096 bytes that are not
    // a database and 'missing' has none.
    if (kind != "garbage" && kind != "missing")
        workingDatabase(folder);

    DatotekeBaze::NapraviBekap();

    QCOMPARE(readBytes(folder.file("BrBekapa.txt")), QByteArray("5\r\n"));
    QCOMPARE(readBytes(folder.file(DatotekeBaze::greskaBekapFile())), log);
    QCOMPARE(QFile::exists(folder.file(kZirevor)), kind != "missing");
    if (kind != "backup-file")
        QCOMPARE(QDir(folder.file("Backup")).entryList(QDir::Files | QDir::Hidden), QStringList());
    Db::close(kZirevor);
}

void TestDatotekeBaze::drainTakesRowsOneStepAtATimeThenReplaces()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    workingDatabase(folder);
    bufferWithRows(folder, 2);
    emptyTemplate(folder);
    setWatermark(2);
    // Another workstation's watermark (its own buffer) is not this drain's to reset.
    QVERIFY(exec(kZirevor, "INSERT INTO tblPrijemBuffer (PRB_Cdi, PRB_CdiBufferZadnji) VALUES (2, 9)"));
    QStringList taken;
    // One polling pass: reads the first row of Buffer, records its code and deletes it by id.
    const auto pollingStep = [&] {
        QSqlQuery q = DMBuffer->ADOQBuffer();
        QVERIFY(Db::exec(q) && q.next());
        taken << q.value(1).toString();
        QSqlQuery del = DMBuffer->ADOQDeleteBUF();
        del.bindValue(":BUF_CdiBuffer", q.value(0));
        // The select is finished before the delete runs on the same store.
        q.finish();
        QVERIFY(Db::exec(del));
    };
    bool done = false;
    // The first call takes exactly one row, returns false and leaves the watermark alone.
    done = DatotekeBaze::DrainBuffer(pollingStep);
    QVERIFY(!done);
    QCOMPARE(taken, QStringList{"poruka 1"});
    QCOMPARE(watermark(), 2);
    // At most five more calls; done turns true once the buffer is empty and has been replaced.
    for (int i = 0; i < 5 && !done; ++i)
        done = DatotekeBaze::DrainBuffer(pollingStep);
    QVERIFY(done);
    QCOMPARE(taken, (QStringList{"poruka 1", "poruka 2"}));
    // Buffer.mdb is now a byte copy of the template, with owner-only permissions, and only this
    // workstation's watermark is reset to 0.
    QCOMPARE(readBytes(folder.file(kBuffer)), readBytes(folder.file("Prazne/Buffer.mdb")));
    QCOMPARE(QFile::permissions(folder.file(kBuffer)) & kAnyone, kOwnerOnly);
    QCOMPARE(watermark(), 0);
    // The other workstation's row keeps its 9.
    QCOMPARE(scalar(kZirevor, "SELECT PRB_CdiBufferZadnji FROM tblPrijemBuffer WHERE PRB_Cdi = 2").toInt(), 9);
    QVERIFY(dialogs.shown.isEmpty());
    // The next run numbers its rows from 1 again.
    QVERIFY(exec(kBuffer, "INSERT INTO Buffer (BUF_DssCode) VALUES ('nova')"));
    QCOMPARE(scalar(kBuffer, "SELECT BUF_CdiBuffer FROM Buffer").toInt(), 1);
    // No Buffer.mdb.* companion file remains.
    QVERIFY(QDir(folder.path()).entryList({"Buffer.mdb.*"}, QDir::Files | QDir::Hidden).isEmpty());
    Db::close(kBuffer);
    Db::close(kZirevor);
}

void TestDatotekeBaze::drainWithoutPrazneWarnsAndKeepsBuffer()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    workingDatabase(folder);
    bufferWithRows(folder, 1);
    // The buffer is emptied after row 1 has been numbered, and closed so the file stays stable for
    // the byte comparison.
    QVERIFY(exec(kBuffer, "DELETE FROM Buffer"));
    Db::close(kBuffer);
    setWatermark(1);
    const QByteArray before = readBytes(folder.file(kBuffer));
    bool done = false;
    int steps = 0;
    // Without Prazne the drain finishes at once: no step runs, one warning with only OK is shown,
    // and the file and the watermark are kept.
    done = DatotekeBaze::DrainBuffer([&] { ++steps; });
    QVERIFY(done);
    QCOMPARE(steps, 0);
    QCOMPARE(dialogs.texts(), QStringList{"Ne postoji folder Prazne! Moguće su greške!"});
    QCOMPARE(dialogs.shown[0].kind, mtWarning);
    QCOMPARE(dialogs.shown[0].buttons, TMsgDlgButtons(mbOK));
    QCOMPARE(readBytes(folder.file(kBuffer)), before);
    // The kept file goes on numbering above the watermark.
    QCOMPARE(watermark(), 1);
    QVERIFY(exec(kBuffer, "INSERT INTO Buffer (BUF_DssCode) VALUES ('nova')"));
    // The deleted row's id 1 is not used again, so the new row gets 2.
    QCOMPARE(scalar(kBuffer, "SELECT BUF_CdiBuffer FROM Buffer").toInt(), 2);
    Db::close(kBuffer);
    Db::close(kZirevor);
}

void TestDatotekeBaze::drainWithoutTemplateWarnsAndKeepsBuffer()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    workingDatabase(folder);
    bufferWithRows(folder, 0);
    Db::close(kBuffer);
    QVERIFY(QDir(folder.path()).mkdir("Prazne"));
    const QByteArray before = readBytes(folder.file(kBuffer));
    bool done = false;
    // The step must never run, because the buffer has no rows.
    done = DatotekeBaze::DrainBuffer([] { QFAIL("no row to take"); });
    QVERIFY(done);
    QCOMPARE(dialogs.texts(), QStringList{"U folderu prazne ne postoji Buffer.mdb! Moguće su greške!"});
    QCOMPARE(dialogs.shown[0].kind, mtWarning);
    QCOMPARE(readBytes(folder.file(kBuffer)), before);
    Db::close(kZirevor);
}

void TestDatotekeBaze::drainRemovesStaleCompanions()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    workingDatabase(folder);
    bufferWithRows(folder, 3);
    QVERIFY(exec(kBuffer, "DELETE FROM Buffer"));
    emptyTemplate(folder);
    // A connection that is not this thread's (as a terminated receiver leaves it) keeps
    // the write-ahead log and the shared-memory file of the old store.
    {
        // A second named connection writes and deletes, which leaves -wal and -shm files beside
        // Buffer.mdb while it stays open.
        QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "receiver");
        holder.setDatabaseName(folder.file(kBuffer));
        QVERIFY(holder.open());
        QSqlQuery q(holder);
        QVERIFY(q.exec("INSERT INTO Buffer (BUF_DssCode) VALUES ('x')"));
        QVERIFY(q.exec("DELETE FROM Buffer"));
    }
    QVERIFY(QFile::exists(folder.file("Buffer.mdb-wal")));
    QVERIFY(QFile::exists(folder.file("Buffer.mdb-shm")));
    // An old rollback journal as well.
    writeBytes(folder.file("Buffer.mdb-journal"), "stari dnevnik");

    bool done = false;
    // The drain removes all three companions, and the new file passes integrity_check with no
    // rows.
    done = DatotekeBaze::DrainBuffer([] { QFAIL("no row to take"); });
    QVERIFY(done);
    QVERIFY(!QFile::exists(folder.file("Buffer.mdb-wal")));
    QVERIFY(!QFile::exists(folder.file("Buffer.mdb-shm")));
    QVERIFY(!QFile::exists(folder.file("Buffer.mdb-journal")));
    QCOMPARE(readBytes(folder.file(kBuffer)), readBytes(folder.file("Prazne/Buffer.mdb")));
    QCOMPARE(queryValue(folder.file(kBuffer), "PRAGMA integrity_check").toString(), QString("ok"));
    QCOMPARE(queryValue(folder.file(kBuffer), "SELECT count(*) FROM Buffer").toInt(), 0);
    // The receiver connection is closed only after the checks, so the drain ran while it was still
    // open.
    QSqlDatabase::database("receiver").close();
    QSqlDatabase::removeDatabase("receiver");
    Db::close(kZirevor);
}

void TestDatotekeBaze::drainOfAMissingBufferPutsTheTemplateInPlace_data()
{
    QTest::addColumn<bool>("emptyFile");
    QTest::newRow("no file") << false;
    QTest::newRow("empty file") << true;
}

void TestDatotekeBaze::drainOfAMissingBufferPutsTheTemplateInPlace()
{
    QFETCH(bool, emptyFile);
    TestFolder folder;
    ScriptedDialogs dialogs;
    workingDatabase(folder);
    emptyTemplate(folder);
    // An empty file is treated like a missing one: the template is put in place with no warning.
    if (emptyFile)
        writeBytes(folder.file(kBuffer), QByteArray());
    bool done = false;
    done = DatotekeBaze::DrainBuffer([] { QFAIL("no row to take"); });
    QVERIFY(done);
    QCOMPARE(readBytes(folder.file(kBuffer)), readBytes(folder.file("Prazne/Buffer.mdb")));
    QVERIFY(dialogs.shown.isEmpty());
    Db::close(kZirevor);
}

void TestDatotekeBaze::drainOfAnUnreadableBufferFails()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    workingDatabase(folder);
    emptyTemplate(folder);
    // 8192 bytes that are not a database.
    const QByteArray garbage(8192, 'g');
    writeBytes(folder.file(kBuffer), garbage);
    bool done = false;
    int steps = 0;
    // The drain throws GreskaBuffera before any step runs, so done keeps false and the file is
    // untouched.
    QVERIFY_THROWS_EXCEPTION(DatotekeBaze::GreskaBuffera, done = DatotekeBaze::DrainBuffer([&] { ++steps; }));
    QVERIFY(!done);
    QCOMPARE(steps, 0);
    QCOMPARE(readBytes(folder.file(kBuffer)), garbage);
    Db::close(kBuffer);
    Db::close(kZirevor);
}

void TestDatotekeBaze::drainKeepsBufferWhenWatermarkCannotBeReset()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    // There is no working database here, so tblPrijemBuffer cannot be reset.
    bufferWithRows(folder, 0);
    Db::close(kBuffer);
    emptyTemplate(folder);
    const QByteArray before = readBytes(folder.file(kBuffer));
    bool done = false;
    done = DatotekeBaze::DrainBuffer([] { QFAIL("no row to take"); });
    // The drain still returns true, but it keeps the buffer, creates no working database and
    // writes one line to its error file.
    QVERIFY(done);
    QCOMPARE(readBytes(folder.file(kBuffer)), before);
    QVERIFY(!QFile::exists(folder.file(kZirevor)));
    QCOMPARE(readBytes(folder.file(DatotekeBaze::greskaDrainFile())), QByteArray("DrainBuffer: tblPrijemBuffer\r\n"));
}

void TestDatotekeBaze::appExceptionCreatesFolderAppendsAndSnapshots()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    workingDatabase(folder, "snimak");
    const QDate day = QDate::currentDate();
    // The second argument is the communication log that goes into Protok.txt.
    DatotekeBaze::AppException(QString::fromUtf8("Prva greška"),
                               QString::fromUtf8("10:00:00:000 Primam: [STX]1\n10:00:00:001 Šaljem: [STX]>[ETX]\n"));
    // The first error creates Greska and copies the working database into it.
    QVERIFY(QFileInfo(folder.file("Greska")).isDir());
    QCOMPARE(queryValue(folder.file("Greska/Zirevor902.mdb"), "SELECT PAC_CosIdentNo FROM tblPacijenti").toString(),
             QString("snimak"));
    // The patient is changed, so the second error's snapshot can be told apart from the first.
    QVERIFY(exec(kZirevor, "UPDATE tblPacijenti SET PAC_CosIdentNo = 'posle'"));
    DatotekeBaze::AppException("Druga", "11:00:00:000 Primam: [ETX]");
    // The expected lines carry the date; if midnight passed during the test the comparison would
    // not hold, so the test is skipped.
    if (QDate::currentDate() != day)
        QSKIP("the day changed during the test");
    const QString d = kratakDatum(day);
    QCOMPARE(readBytes(folder.file("Greska/Greska.txt")),
             Cp1250::fromUnicode(crlf({d + QString::fromUtf8(" Prva greška"), d + " Druga"})));
    QVERIFY(readBytes(folder.file("Greska/Greska.txt")).contains("Prva gre\x9A" "ka\r\n"));
    // For each error, Protok.txt gets the date, an empty line, and then the log's lines.
    QCOMPARE(readBytes(folder.file("Greska/Protok.txt")),
             Cp1250::fromUnicode(crlf({d, "", "10:00:00:000 Primam: [STX]1",
                                       QString::fromUtf8("10:00:00:001 Šaljem: [STX]>[ETX]"), d, "",
                                       "11:00:00:000 Primam: [ETX]"})));
    QVERIFY(readBytes(folder.file("Greska/Protok.txt")).contains("\x8A" "aljem"));
    // The snapshot is the working database as it was at the last error.
    QCOMPARE(queryValue(folder.file("Greska/Zirevor902.mdb"), "SELECT PAC_CosIdentNo FROM tblPacijenti").toString(),
             QString("posle"));
    QCOMPARE(QFile::permissions(folder.file("Greska/Zirevor902.mdb")) & kAnyone, kOwnerOnly);
    const QString tail = "\"\rMolim vas zapišite je, kontaktirajte Vilora, i izađite iz programa i ponovo uđite.";
    QCOMPARE(dialogs.texts(), (QStringList{QString::fromUtf8("Došlo je do greške: \"Prva greška") + tail,
                                           "Došlo je do greške: \"Druga" + tail}));
    // Each error is shown as a warning Message with only OK.
    for (const YUDlg::Request& r : dialogs.shown) {
        QCOMPARE(r.type, YUDlg::Request::Message);
        QCOMPARE(r.kind, mtWarning);
        QCOMPARE(r.buttons, TMsgDlgButtons(mbOK));
    }
    Db::close(kZirevor);
}

void TestDatotekeBaze::appExceptionKeepsEarlierLines()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    workingDatabase(folder);
    QVERIFY(QDir(folder.path()).mkdir("Greska"));
    // The earlier lines are raw Cp1250 bytes and must come through unchanged.
    writeBytes(folder.file("Greska/Greska.txt"), "1.1.2020 stara gre\x9Aka\r\n");
    writeBytes(folder.file("Greska/Protok.txt"), "1.1.2020\r\n\r\nstari protok\r\n");
    DatotekeBaze::AppException("nova", "");
    const QByteArray greska = readBytes(folder.file("Greska/Greska.txt"));
    QVERIFY(greska.startsWith("1.1.2020 stara gre\x9Aka\r\n"));
    QVERIFY(greska.endsWith(" nova\r\n"));
    // Exactly two lines: the old one and the new one.
    QCOMPARE(greska.count("\r\n"), 2);
    QVERIFY(readBytes(folder.file("Greska/Protok.txt")).startsWith("1.1.2020\r\n\r\nstari protok\r\n"));
    Db::close(kZirevor);
}

void TestDatotekeBaze::appExceptionInsideItsOwnDialogOnlyAddsItsLine()
{
    TestFolder folder;
    workingDatabase(folder);
    QStringList shown;
    {
        // The handler raises a second error while the first error's dialog is still open.
        DialogHandler handler([&](const YUDlg::Request& r) {
            shown << r.text;
            if (shown.size() == 1)
                DatotekeBaze::AppException("unutra", "");
            return int(mrOk);
        });
        DatotekeBaze::AppException("spolja", "");
    }
    // Only one dialog: the nested error adds its log line but shows nothing.
    QCOMPARE(shown.size(), 1);
    const QByteArray greska = readBytes(folder.file("Greska/Greska.txt"));
    QCOMPARE(greska.count("\r\n"), 2);
    QVERIFY(greska.contains(" spolja\r\n"));
    QVERIFY(greska.contains(" unutra\r\n"));
    // The handler is ready for the next error.
    ScriptedDialogs dialogs;
    DatotekeBaze::AppException("kasnije", "");
    QCOMPARE(dialogs.shown.size(), 1);
    Db::close(kZirevor);
}

void TestDatotekeBaze::appExceptionWithoutFolderStillWarns()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    // A file named Greska blocks the folder.
    writeBytes(folder.file("Greska"), "nije folder");
    DatotekeBaze::AppException("bez foldera", "log");
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY(dialogs.shown[0].text.contains("bez foldera"));
    // The blocking file is left alone and no working database is created, but the warning is still
    // shown.
    QCOMPARE(readBytes(folder.file("Greska")), QByteArray("nije folder"));
    QVERIFY(!QFile::exists(folder.file(kZirevor)));
}

void TestDatotekeBaze::shortDateHasAFourDigitYear()
{
    // kratakDatum follows the system short format, but the year must come out with four digits and
    // parse back through kratkiFormatDatuma.
    const QString text = kratakDatum(QDate(2005, 3, 7));
    QVERIFY2(text.contains("2005"), qPrintable(text));
    QCOMPARE(QLocale::system().toDate(text, kratkiFormatDatuma()), QDate(2005, 3, 7));
    QCOMPARE(kratakDatum(QDate(1999, 12, 31)).count("1999"), 1);
}

QTEST_GUILESS_MAIN(TestDatotekeBaze)
#include "test_datotekebaze.moc"
