// The database kit on a real SQLite file: what a failed statement reports, that a named
// statement is prepared once per connection and never reads an old snapshot, and the values
// read from rows.
#include "DbConnection.h"
#include "DbQuery.h"
#include "TestSupport.h"

#include <QFile>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {
// The file name also serves as the key for Db::connection and Db::close.
const QString kFile = QStringLiteral("kit.db");
const Db::Statement kSve{"test.sve", "SELECT v FROM t ORDER BY rowid"};
const Db::Statement kUpis{"test.upis", "INSERT INTO t (v) VALUES (?)"};
// Another statement under the same name: one definition is one statement.
const Db::Statement kIstoIme{"test.upis", "SELECT count(*) FROM t"};

QSqlDatabase db()
{
    return Db::connection(kFile);
}

// Makes the file a database holding the one table of `sql`, through a connection of its own.
bool napravi(const QString& path, const QString& sql)
{
    // The setup connection lives in its own scope, so it and its query are destroyed before
    // removeDatabase. Qt warns when a connection is removed while still in use. The function also
    // serves to write from a second connection.
    bool ok = false;
    {
        QSqlDatabase setup = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        setup.setDatabaseName(path);
        ok = setup.open() && QSqlQuery(setup).exec(sql);
        setup.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    return ok;
}

// Reads the first column of every remaining row as text.
QStringList redovi(QSqlQuery& q)
{
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}
} // namespace

class TestDbQuery : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void failureCarriesStepStatementAndDatabaseWords_data();
    void failureCarriesStepStatementAndDatabaseWords();
    void valuesAreBoundInOrder();
    void namedStatementIsPreparedOncePerConnection();
    void namedStatementLeftUnreadSeesLaterWrites();
    void namedStatementOutlivesNoConnection();
    void closedConnectionIsAnErrorOfTheStep();
    void rowValues_data();
    void rowValues();
    void boundValues();

private:
    std::unique_ptr<TestFolder> folder;
};

// Every test gets a fresh folder. The empty file is created first and the table added through the
// setup connection before the kit opens it.
void TestDbQuery::init()
{
    folder = std::make_unique<TestFolder>();
    QFile f(folder->file(kFile));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(napravi(folder->file(kFile), QStringLiteral("CREATE TABLE t (v TEXT NOT NULL UNIQUE)")));
    QVERIFY(db().isOpen());
}

// Closes the kit's connection before the folder, and the file in it, is removed.
void TestDbQuery::cleanup()
{
    Db::close(kFile);
    folder.reset();
}

// One statement fails at prepare because its table is missing. The other fails at run because NULL
// is bound to a NOT NULL column.
void TestDbQuery::failureCarriesStepStatementAndDatabaseWords_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("databaseWords");
    QTest::newRow("not prepared") << QStringLiteral("SELECT v FROM nema") << QVariantList{}
                                  << QStringLiteral("no such table: nema");
    QTest::newRow("refused when run") << QStringLiteral("INSERT INTO t (v) VALUES (?)") << QVariantList{QVariant()}
                                      << QStringLiteral("NOT NULL constraint failed: t.v");
}

void TestDbQuery::failureCarriesStepStatementAndDatabaseWords()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(QString, databaseWords);
    // The kit logs a warning starting with "SQL failed: ". QtTest also fails the test if the
    // ignored message never arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQL failed: ")));
    try {
        Db::run(db(), QStringLiteral("ADOQKorak"), sql, values);
        QFAIL("the failed statement did not throw");
    } catch (const Db::Error& e) {
        QCOMPARE(e.step(), QStringLiteral("ADOQKorak"));
        QVERIFY2(e.description().contains(sql), qPrintable(e.description()));
        // The database's own text must name the cause but not repeat the SQL, which sits in the
        // description.
        QVERIFY2(e.databaseText().contains(databaseWords), qPrintable(e.databaseText()));
        QVERIFY(!e.databaseText().contains(sql));
        QCOMPARE(e.message(), QStringLiteral("ADOQKorak: ") + e.description());
    }
}

void TestDbQuery::valuesAreBoundInOrder()
{
    // The read binds its values in the opposite order and sorts descending, so a wrong binding
    // order would change the result.
    Db::run(db(), QStringLiteral("upis"), QStringLiteral("INSERT INTO t (v) VALUES (?), (?)"), {"a", "b"});
    QSqlQuery q = Db::run(db(), QStringLiteral("citanje"),
                          QStringLiteral("SELECT v FROM t WHERE v IN (?, ?) ORDER BY v DESC"), {"b", "a"});
    QCOMPARE(redovi(q), (QStringList{"b", "a"}));
}

void TestDbQuery::namedStatementIsPreparedOncePerConnection()
{
    // A named statement returns a reference to a query cached per connection. An equal address on
    // the second run means it was reused, not prepared again.
    QSqlQuery* prvi = &Db::run(db(), QStringLiteral("upis"), kUpis, {"a"});
    QSqlQuery* drugi = &Db::run(db(), QStringLiteral("upis"), kUpis, {"b"});
    QCOMPARE(drugi, prvi);
    QSqlQuery& sve = Db::run(db(), QStringLiteral("citanje"), kSve);
    QCOMPARE(redovi(sve), (QStringList{"a", "b"}));
    // kIstoIme shares the name "test.upis" yet gets its own query. It counts the two rows written,
    // and value_or(0) would give 0 if no row came back.
    QSqlQuery& broj = Db::run(db(), kIstoIme);
    QVERIFY(&broj != prvi);
    QCOMPARE(Db::first(broj).value_or(0).toInt(), 2);
}

// The cached read is left mid-result after one row. The next run must reset it, so it sees the row
// written by the setup connection rather than an old snapshot.
void TestDbQuery::namedStatementLeftUnreadSeesLaterWrites()
{
    Db::run(db(), QStringLiteral("upis"), kUpis, {"a"});
    QSqlQuery& sve = Db::run(db(), QStringLiteral("citanje"), kSve);
    QVERIFY(sve.next()); // one row read, the rest left unread

    // Another connection writes; the next run of the statement must see it.
    QVERIFY(napravi(folder->file(kFile), QStringLiteral("INSERT INTO t (v) VALUES ('b')")));
    QCOMPARE(redovi(Db::run(db(), QStringLiteral("citanje"), kSve)), (QStringList{"a", "b"}));
}

// Closing the connection must drop its cached statements. On the new file the insert is prepared
// again and fails, because table t no longer exists.
void TestDbQuery::namedStatementOutlivesNoConnection()
{
    Db::run(db(), QStringLiteral("upis"), kUpis, {"a"});
    Db::close(kFile);
    // The file is replaced by one without the table: the statement is prepared anew on the
    // new connection, not run from the old one.
    QVERIFY(QFile::remove(folder->file(kFile)));
    QVERIFY(napravi(folder->file(kFile), QStringLiteral("CREATE TABLE drugo (x)")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQL failed: .*no such table: t")));
    QVERIFY_THROWS_EXCEPTION(Db::Error, Db::run(db(), QStringLiteral("upis"), kUpis, {"b"}));
}

// A default QSqlDatabase is not open, so requireOpen throws with the step and file named. On the
// open kit connection it returns without throwing.
void TestDbQuery::closedConnectionIsAnErrorOfTheStep()
{
    try {
        Db::requireOpen(QSqlDatabase(), QStringLiteral("ADOQKorak"), QStringLiteral("Zirevor902.mdb"));
        QFAIL("a closed connection was taken as open");
    } catch (const Db::Error& e) {
        QCOMPARE(e.message(), QStringLiteral("ADOQKorak: Zirevor902.mdb is not open"));
    }
    Db::requireOpen(db(), QStringLiteral("ADOQKorak"), kFile);
}

// Each value is bound, selected back through SQLite and read by the kit's helpers. NULL reads as
// an empty, non-null text. A number is read only from parseable text. Date and date-time are read
// from ISO text, with or without milliseconds.
void TestDbQuery::rowValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("number");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDateTime>("dateTime");
    const QVariant nijedan;
    QTest::newRow("NULL") << QVariant() << QString("") << nijedan << QDate() << QDateTime();
    QTest::newRow("decimal point") << QVariant("5.25") << QString("5.25") << QVariant(5.25) << QDate()
                                   << QDateTime();
    QTest::newRow("not a number") << QVariant("<5") << QString("<5") << nijedan << QDate() << QDateTime();
    QTest::newRow("date") << QVariant("2024-02-29") << QString("2024-02-29") << nijedan << QDate(2024, 2, 29)
                          << QDateTime();
    QTest::newRow("time with ms") << QVariant("2024-02-29 13:05:09.250") << QString("2024-02-29 13:05:09.250")
                                  << nijedan << QDate(2024, 2, 29)
                                  << QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9, 250));
    QTest::newRow("time without ms") << QVariant("2024-02-29 13:05:09") << QString("2024-02-29 13:05:09")
                                     << nijedan << QDate(2024, 2, 29)
                                     << QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9));
}

void TestDbQuery::rowValues()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QFETCH(QVariant, number);
    QFETCH(QDate, date);
    QFETCH(QDateTime, dateTime);
    // Read back through SQLite, as the data units read them.
    QSqlQuery q = Db::run(db(), QStringLiteral("citanje"), QStringLiteral("SELECT ?"), {value});
    QVERIFY(q.next());
    const QVariant red = q.value(0);
    QCOMPARE(Db::text(red), text);
    // Even for NULL, the text is an empty string and never a null QString.
    QVERIFY(!Db::text(red).isNull());
    const std::optional<double> n = Db::number(red);
    QCOMPARE(n.has_value(), number.isValid());
    if (n)
        QCOMPARE(*n, number.toDouble());
    QCOMPARE(Db::date(red), date);
    QCOMPARE(Db::dateTime(red), dateTime);
}

// textValue of an empty string stores '', while textOrNull of '' and dateValue of an invalid date
// store NULL. A valid date is stored as ISO text.
void TestDbQuery::boundValues()
{
    Db::run(db(), QStringLiteral("upis"), QStringLiteral("CREATE TABLE b (t TEXT, n TEXT, d TEXT)"));
    Db::run(db(), QStringLiteral("upis"), QStringLiteral("INSERT INTO b VALUES (?, ?, ?), (?, ?, ?)"),
            {Db::textValue(QString()), Db::textOrNull(QString("")), Db::dateValue(QDate()), Db::textValue("x"),
             Db::textOrNull("y"), Db::dateValue(QDate(2024, 1, 2))});
    QSqlQuery q = Db::run(db(), QStringLiteral("citanje"),
                          QStringLiteral("SELECT t IS NULL, t, n IS NULL, n, d IS NULL, d FROM b ORDER BY rowid"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0); // an empty field is the empty string, never NULL
    QCOMPARE(q.value(1).toString(), QString(""));
    QCOMPARE(q.value(2).toInt(), 1);
    // Column 4 tests d for NULL, from dateValue of an invalid QDate.
    QCOMPARE(q.value(4).toInt(), 1);
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QString("x"));
    QCOMPARE(q.value(3).toString(), QString("y"));
    QCOMPARE(q.value(5).toString(), QString("2024-01-02"));
}

QTEST_GUILESS_MAIN(TestDbQuery)
#include "test_db_query.moc"
