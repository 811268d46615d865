// Versions of the database files: a new file is at this build's version, a laboratory's
// file of the first version is upgraded in place with every row kept, a file of a newer
// version is refused untouched, and scripts are split by SQLite itself.
#include "DbConnection.h"
#include "Schema.h"
#include "TestSupport.h"

#include <QSqlQuery>
#include <QtTest>

namespace {
// A file as the first release made it: the creation script alone, version 1.
void createFirstVersion(const QString& path, Schema::File file)
{
    // An empty file is created first, then opened through the QSQLITE driver under its own
    // connection name.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("first"));
    db.setDatabaseName(path);
    QVERIFY(db.open());
    // Runs the file's creation script alone, with none of the later upgrade steps.
    const Schema::Result r = Schema::execScript(db, Schema::script(file));
    QVERIFY2(r.ok, qPrintable(r.error));
    // user_version 1 marks the file as the first version, which is the number upgradeFile starts
    // from.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 1"));
    db.close();
    // The handle must be released before removeDatabase, otherwise Qt reports the connection as
    // still in use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("first"));
}
} // namespace

// Each test builds its files in a fresh TestFolder. Old files come from createFirstVersion, and
// values are read through queryValue on a path.
class TestSchemaUpgrade : public QObject
{
    Q_OBJECT
private slots:
    void newFileIsAtThisVersion_data();
    void newFileIsAtThisVersion();
    void firstVersionUpgradedInPlaceKeepsEveryRow();
    void rowsOfAnOldFileCountAsAnalyserOne_data();
    void rowsOfAnOldFileCountAsAnalyserOne();
    void newerFileIsRefusedUntouched();
    void scriptSplitBySqlite();
    void failedStatementNamesItself();
};

void TestSchemaUpgrade::newFileIsAtThisVersion_data()
{
    QTest::addColumn<int>("file");
    QTest::newRow("Zirevor902.mdb") << int(Schema::File::Zirevor902);
    QTest::newRow("Buffer.mdb") << int(Schema::File::Buffer);
    QTest::newRow("Arhiva.mdb") << int(Schema::File::Arhiva);
}

void TestSchemaUpgrade::newFileIsAtThisVersion()
{
    QFETCH(int, file);
    TestFolder folder;
    const auto f = Schema::File(file);
    folder.createDatabase(Schema::fileName(f), file);
    // A newly created file carries the latest version for its kind, which is at least the
    // program's kVersion.
    QCOMPARE(queryValue(folder.file(Schema::fileName(f)), QStringLiteral("PRAGMA user_version")).toInt(),
             Schema::latestVersion(f));
    QVERIFY(Schema::latestVersion(f) >= Schema::kVersion);
}

void TestSchemaUpgrade::firstVersionUpgradedInPlaceKeepsEveryRow()
{
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("Zirevor902.mdb"));
    createFirstVersion(path, Schema::File::Zirevor902);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Fifty patients with a non-ASCII surname, so both the row count and the UTF-8 text can be
        // checked after the upgrade.
        for (int i = 0; i < 50; ++i)
            QVERIFY(q.exec(QStringLiteral("INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssPrezime) "
                                          "VALUES ('%1', 'Đurić')").arg(i)));
        // The query and the connection are closed before removeDatabase, so no open handle is left
        // on the file while upgradeFile runs.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rows"));

    // The upgrade works on the file at its path, in place.
    const Schema::Result r = Schema::upgradeFile(path, Schema::File::Zirevor902);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(queryValue(path, QStringLiteral("PRAGMA user_version")).toInt(), Schema::latestVersion(Schema::File::Zirevor902));
    // All 50 rows must still match the accented surname exactly.
    QCOMPARE(queryValue(path, QStringLiteral("SELECT count(*) FROM tblPacijenti WHERE PAC_DssPrezime = 'Đurić'")).toInt(), 50);
    // A second open finds nothing to do.
    QVERIFY(Schema::upgradeFile(path, Schema::File::Zirevor902).ok);
}

void TestSchemaUpgrade::rowsOfAnOldFileCountAsAnalyserOne_data()
{
    QTest::addColumn<int>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("analyser");
    QTest::newRow("Buffer.mdb") << int(Schema::File::Buffer) << "Buffer" << "BUF_DssCode" << "BUF_OpiAnalizator";
    QTest::newRow("Zirevor902.mdb headers") << int(Schema::File::Zirevor902) << "tblZaglavljeRezultataTestova"
                                            << "ZRT_CosIdentNo" << "ZRT_OpiAnalizator";
    QTest::newRow("Zirevor902.mdb held duplicates") << int(Schema::File::Zirevor902) << "tblDupliraniIdentNoZaglavlje"
                                                    << "DIZ_CosIdentNo" << "DIZ_OpiAnalizator";
    QTest::newRow("Zirevor902.mdb held empty idents") << int(Schema::File::Zirevor902) << "tblPrazanIdentNoZaglavlje"
                                                      << "PIZ_CosIdentNo" << "PIZ_OpiAnalizator";
    QTest::newRow("Arhiva.mdb") << int(Schema::File::Arhiva) << "ArhivaZRT" << "ZRT_CosIdentNo" << "ZRT_OpiAnalizator";
}

// A folder of the time of one analyser: its rows came from analyser 1, and once upgraded the
// file takes rows of another analyser beside them.
void TestSchemaUpgrade::rowsOfAnOldFileCountAsAnalyserOne()
{
    QFETCH(int, file);
    QFETCH(QString, table);
    QFETCH(QString, text);
    QFETCH(QString, analyser);
    TestFolder folder;
    const auto f = Schema::File(file);
    const QString path = folder.file(Schema::fileName(f));
    createFirstVersion(path, f);
    // Rows written before the upgrade name only the text column.
    for (const char* staro : {"stari 1", "stari 2"})
        queryValue(path, QStringLiteral("INSERT INTO %1 (%2) VALUES ('%3')").arg(table, text, QLatin1String(staro)));

    const Schema::Result r = Schema::upgradeFile(path, f);
    QVERIFY2(r.ok, qPrintable(r.error));
    // After the upgrade, both old rows read 1 in the analyser column.
    QCOMPARE(queryValue(path, QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = 1").arg(table, analyser)).toInt(), 2);
    // A row inserted with analyser 2 keeps 2, beside the old rows.
    queryValue(path, QStringLiteral("INSERT INTO %1 (%2, %3) VALUES ('novi', 2)").arg(table, text, analyser));
    QCOMPARE(queryValue(path, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 'novi'").arg(analyser, table, text)).toInt(), 2);
    QCOMPARE(queryValue(path, QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 3);
}

void TestSchemaUpgrade::newerFileIsRefusedUntouched()
{
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("Arhiva.mdb"));
    folder.createDatabase(QStringLiteral("Arhiva.mdb"), int(Schema::File::Arhiva));
    // One past the newest version this build knows for the file.
    const int newer = Schema::latestVersion(Schema::File::Arhiva) + 1;
    queryValue(path, QStringLiteral("PRAGMA user_version = %1").arg(newer));
    const Schema::Result r = Schema::upgradeFile(path, Schema::File::Arhiva);
    QVERIFY(!r.ok);
    // The refusal must state the file's version number and contain the phrase "noviji program".
    QVERIFY2(r.error.contains(QString::number(newer)) && r.error.contains(QStringLiteral("noviji program")),
             qPrintable(r.error));
    // The version is left as it was, showing the refused file was not written.
    QCOMPARE(queryValue(path, QStringLiteral("PRAGMA user_version")).toInt(), newer);
}

void TestSchemaUpgrade::scriptSplitBySqlite()
{
    TestFolder folder;
    folder.createDatabase(QStringLiteral("Buffer.mdb"), int(Schema::File::Buffer));
    QSqlDatabase db = Db::connection(QStringLiteral("Buffer.mdb"));
    // Semicolons appear in a comment, inside a trigger body and inside a string literal, and the
    // script ends in blanks. Splitting by SQLite's own parser keeps each statement whole, where
    // splitting on every ';' would break all three.
    const Schema::Result r = Schema::execScript(db, QStringLiteral(
        "-- a comment; with a semicolon\n"
        "CREATE TABLE t (a TEXT);\n"
        "CREATE TRIGGER tr AFTER INSERT ON t BEGIN UPDATE t SET a = a || ';x'; END;\n"
        "INSERT INTO t VALUES ('1;2');  "));
    QVERIFY2(r.ok, qPrintable(r.error));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT a FROM t")) && q.next());
    // '1;2' plus the ';x' appended by the trigger gives '1;2;x'. That proves the literal stayed
    // intact and the trigger ran as a single statement.
    QCOMPARE(q.value(0).toString(), QStringLiteral("1;2;x"));
    q.finish();
    Db::close(QStringLiteral("Buffer.mdb"));
}

void TestSchemaUpgrade::failedStatementNamesItself()
{
    TestFolder folder;
    folder.createDatabase(QStringLiteral("Buffer.mdb"), int(Schema::File::Buffer));
    QSqlDatabase db = Db::connection(QStringLiteral("Buffer.mdb"));
    // The first statement succeeds and the second refers to a table that does not exist.
    const Schema::Result r = Schema::execScript(db, QStringLiteral("CREATE TABLE u (a); INSERT INTO nowhere VALUES (1);"));
    QVERIFY(!r.ok);
    // The error text must name the failing statement, shown here by the table name it mentions.
    QVERIFY2(r.error.contains(QStringLiteral("nowhere")), qPrintable(r.error));
    Db::close(QStringLiteral("Buffer.mdb"));
}

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "test_schema_upgrade.moc"
