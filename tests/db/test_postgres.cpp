// The second engine: Baza.ini and its password file, the schema's scripts as PostgreSQL
// runs them, and the transaction helper's view of a PostgreSQL transaction. The cases with
// a server use the throwaway one that the test command starts (LABHOST_PG_INI).
#include "BazaPodesavanja.h"
#include "DbConnection.h"
#include "DbPostgres.h"
#include "DbQuery.h"
#include "DbTransaction.h"
#include "PostgresDijalekt.h"
#include "Schema.h"
#include "TestSupport.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <set>

#include <sys/stat.h>

namespace {
using Kolone = std::set<std::pair<QString, QString>>; // table, column (lower case)


// Tests the PostgreSQL side of the program: reading Baza.ini and its owner-only password file,
// splitting scripts into statements, rewriting attached database prefixes into schema names, and,
// against a live server, schema preparation, transactions, triggers, SQLite function counterparts
// and table locks. initTestCase reads LABHOST_PG_INI, creates a database named for this process
// and stores the settings in m_server; every server case gets them through server(), which yields
// nullopt so the case skips, and radniDan() adds a prepared working day schema. cleanupTestCase
// drops that database from the ini's own database. koloneSqlite and kolonePostgres turn each
// engine's catalogue into sorted sets of table and column pairs, and the schema case compares the
// two sets.
Kolone koloneSqlite(const QSqlDatabase& db)
{
    Kolone k;
    QSqlQuery t(db);
    // A full-text index's tables are SQLite's own; PostgreSQL indexes the columns.
    QStringList virtuelne;
    // Virtual tables are found by the text of their CREATE statement, because sqlite_master lists
    // them with type 'table' like any other table.
    t.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE sql LIKE 'CREATE VIRTUAL%'"));
    while (t.next())
        virtuelne << t.value(0).toString();
    t.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite_%'"));
    while (t.next()) {
        const QString tabela = t.value(0).toString();
        // Skips each virtual table and the shadow tables SQLite makes beside it, whose names start
        // with the virtual name and an underscore; for a virtual table x, both x and x_data are
        // left out.
        if (std::any_of(virtuelne.begin(), virtuelne.end(),
                        [&](const QString& v) { return tabela == v || tabela.startsWith(v + QLatin1Char('_')); }))
            continue;
        QSqlQuery c(db);
        c.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(tabela));
        while (c.next())
            k.emplace(tabela.toLower(), c.value(0).toString().toLower());
    }
    return k;
}

Kolone kolonePostgres(const QSqlDatabase& db, const QString& shema)
{
    Kolone k;
    QSqlQuery c(db);
    // The two tables named here are left out of the set, so they never show up as columns found on
    // one engine only.
    c.prepare(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns WHERE table_schema = ? "
                             "AND table_name NOT IN ('labhost_verzija', 'sqlite_sequence')"));
    c.addBindValue(shema);
    c.exec();
    while (c.next())
        k.emplace(c.value(0).toString(), c.value(1).toString());
    return k;
}
} // namespace

class TestPostgres : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void settingsFile_data();
    void settingsFile();
    void passwordFileOwnerOnly_data();
    void passwordFileOwnerOnly();
    void statementsSplit_data();
    void statementsSplit();
    void attachedNamesBecomeSchemas_data();
    void attachedNamesBecomeSchemas();
    void schemaHasTheSameColumnsOnBothEngines_data();
    void schemaHasTheSameColumnsOnBothEngines();
    void caseBlindIdentAndLocalDefaults();
    void failedStatementLeavesNothingAndCommitSaysSo();
    void triggersKeepTheDictionaryAndTheTrail();
    void sqliteFunctionsHaveTheirCounterparts();
    void lockForWritingHoldsTheTableToTheTransactionsEnd();

private:
    // The throwaway server, with a database of this run's own; nullopt without one.
    std::optional<Baza::Podesavanja> server();
    // The working day's schema on that server, made; nullopt without a server.
    std::optional<QSqlDatabase> radniDan();
    // The server's settings with the database switched to this run's own; left empty when no ini
    // is given or creating the database failed, so every server case skips.
    std::optional<Baza::Podesavanja> m_server;
    // Named labhost_test_ followed by the process id, so one run's database can be dropped and
    // created without touching another run's.
    QString m_baza;
};

// Gives the stored settings, or nullopt so the case skips; with LABHOST_PG_REQUIRED set, a missing
// server aborts the whole run instead, so a run that must test PostgreSQL cannot pass by skipping.
std::optional<Baza::Podesavanja> TestPostgres::server()
{
    if (!m_server) {
        if (qEnvironmentVariableIsSet("LABHOST_PG_REQUIRED"))
            qFatal("LABHOST_PG_REQUIRED is set but no server is given in LABHOST_PG_INI");
        return std::nullopt;
    }
    return m_server;
}

std::optional<QSqlDatabase> TestPostgres::radniDan()
{
    const auto s = server();
    if (!s)
        return std::nullopt;
    QSqlDatabase db = Db::postgres(*s, Schema::postgresSchema(Schema::File::Zirevor902));
    // qFatal rather than QVERIFY, because QVERIFY returns from the function on failure, and this
    // function must return a value.
    if (const Schema::Result r = Schema::preparePostgres(db, Schema::File::Zirevor902); !r)
        qFatal("Zirevor902: %s", qPrintable(r.error));
    return db;
}

void TestPostgres::initTestCase()
{
    const QString ini = qEnvironmentVariable("LABHOST_PG_INI");
    // Without an ini, m_server stays empty and every case that needs a server skips.
    if (ini.isEmpty())
        return;
    const Baza::Procitano p = Baza::Procitaj(ini);
    // The ini has to parse and name PostgreSQL; otherwise its error text is shown.
    QVERIFY2(p.podesavanja && p.podesavanja->motor == Baza::Motor::PostgreSQL, qPrintable(p.greska));
    // A database of this run's own, so that runs never see each other's schemas.
    m_baza = QStringLiteral("labhost_test_%1").arg(QCoreApplication::applicationPid());
    // Connects to the database the ini names, since CREATE DATABASE needs an existing database to
    // run from.
    QSqlDatabase admin = Db::postgres(*p.podesavanja, QStringLiteral("public"));
    QSqlQuery q(admin);
    // Clears a database left behind by an earlier run with the same process id; its result is
    // ignored because normally there is nothing to drop.
    q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_baza));
    QVERIFY2(q.exec(QStringLiteral("CREATE DATABASE %1").arg(m_baza)), qPrintable(Db::describeFailure(q)));
    // Set only after CREATE DATABASE succeeded; a failed QVERIFY returns first, so cleanup then
    // finds nothing to drop.
    m_server = *p.podesavanja;
    m_server->baza = m_baza;
}

void TestPostgres::cleanupTestCase()
{
    if (!m_server)
        return;
    // Called before the DROP, since PostgreSQL refuses to drop a database that still has sessions
    // in it.
    Db::closePostgres();
    Baza::Podesavanja admin = *m_server;
    // m_server names the test database, which cannot drop itself, so the ini is read again for its
    // original database.
    admin.baza = Baza::Procitaj(qEnvironmentVariable("LABHOST_PG_INI")).podesavanja->baza;
    QSqlQuery q(Db::postgres(admin, QStringLiteral("public")));
    QVERIFY2(q.exec(QStringLiteral("DROP DATABASE %1").arg(m_baza)), qPrintable(Db::describeFailure(q)));
    // Called again after the DROP for the connection opened to the ini's database.
    Db::closePostgres();
}

void TestPostgres::settingsFile_data()
{
    QTest::addColumn<QByteArray>("tekst"); // empty: no file
    QTest::addColumn<bool>("prihvacen");
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<QString>("greska");
    // A missing file is accepted and means SQLite.
    QTest::newRow("no file: SQLite") << QByteArray() << true << false << QString();
    QTest::newRow("SQLite named") << QByteArray("[Baza]\nMotor=SQLite\n") << true << false << QString();
    QTest::newRow("PostgreSQL") << QByteArray("[Baza]\nMotor=PostgreSQL\nHost=db.lab\nPort=5433\nBaza=lab\nKorisnik=velmar\n")
                                << true << true << QString();
    // A rejected file's error has to contain the text given here, such as the unknown engine's
    // name.
    QTest::newRow("unknown engine") << QByteArray("[Baza]\nMotor=MySQL\n") << false << false << QStringLiteral("MySQL");
    QTest::newRow("no host") << QByteArray("[Baza]\nMotor=PostgreSQL\nBaza=lab\nKorisnik=velmar\n") << false << false
                             << QStringLiteral("Host is missing");
    // 99999 is above the largest TCP port, 65535, and the error has to quote the value it
    // rejected.
    QTest::newRow("bad port") << QByteArray("[Baza]\nMotor=PostgreSQL\nHost=h\nPort=99999\nBaza=lab\nKorisnik=v\n")
                              << false << false << QStringLiteral("99999");
    // Lozinka in Baza.ini is rejected: the password belongs in its own owner-only file.
    QTest::newRow("password in the file")
        << QByteArray("[Baza]\nMotor=PostgreSQL\nHost=h\nBaza=lab\nKorisnik=v\nLozinka=tajna\n") << false << false
        << QStringLiteral("does not belong");
}

void TestPostgres::settingsFile()
{
    QFETCH(QByteArray, tekst);
    QFETCH(bool, prihvacen);
    QFETCH(bool, postgres);
    QFETCH(QString, greska);
    QTemporaryDir dir;
    const QString putanja = dir.filePath(QLatin1String(Baza::kDatoteka));
    if (!tekst.isEmpty())
        writeFile(putanja, tekst, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const Baza::Procitano p = Baza::Procitaj(putanja);
    QCOMPARE(p.podesavanja.has_value(), prihvacen);
    if (prihvacen)
        QCOMPARE(p.podesavanja->motor == Baza::Motor::PostgreSQL, postgres);
    else
        QVERIFY2(p.greska.contains(greska), qPrintable(p.greska));
    // Checked in every row: the password text never appears in an error, even when the file that
    // held it is rejected.
    QVERIFY(!p.greska.contains(QLatin1String("tajna")));
    if (postgres)
        QCOMPARE(p.podesavanja->port, 5433);
}

void TestPostgres::passwordFileOwnerOnly_data()
{
    // Positive values are octal file modes: 0600 and 0400 leave only the owner's bits, while 0640
    // and 0644 let the group or everyone read.
    QTest::addColumn<int>("prava"); // -1: a symbolic link to a 0600 file; 0: no file
    QTest::addColumn<bool>("prihvacen");
    QTest::newRow("0600") << 0600 << true;
    QTest::newRow("0400") << 0400 << true;
    QTest::newRow("group may read") << 0640 << false;
    QTest::newRow("anyone may read") << 0644 << false;
    QTest::newRow("symbolic link") << -1 << false;
    QTest::newRow("missing") << 0 << false;
}

void TestPostgres::passwordFileOwnerOnly()
{
    QFETCH(int, prava);
    QFETCH(bool, prihvacen);
    QTemporaryDir dir;
    Baza::Podesavanja p;
    p.lozinkaFajl = dir.filePath(QStringLiteral("lozinka"));
    const QString pravi = dir.filePath(QStringLiteral("pravi"));
    if (prava > 0) {
        writeFile(p.lozinkaFajl, "tajna\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // chmod sets the exact mode of the row after writeFile has made the file owner-only.
        QVERIFY(::chmod(QFile::encodeName(p.lozinkaFajl).constData(), mode_t(prava)) == 0);
    } else if (prava < 0) {
        // The target itself is owner-only, so a refusal here can only come from the link.
        writeFile(pravi, "tajna\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(QFile::link(pravi, p.lozinkaFajl));
    }
    // With prava 0 nothing was written, so the read has to fail on a missing file.
    const Baza::Lozinka l = Baza::ProcitajLozinku(p);
    QCOMPARE(l.lozinka.has_value(), prihvacen);
    if (prihvacen)
        QCOMPARE(*l.lozinka, QStringLiteral("tajna"));
    else
        QVERIFY(!l.greska.isEmpty() && !l.greska.contains(QLatin1String("tajna")));
}

void TestPostgres::statementsSplit_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("naredbe");
    // The trailing semicolon does not produce an empty third statement, and each statement comes
    // back trimmed.
    QTest::newRow("two") << QStringLiteral("SELECT 1; SELECT 2;") << QStringList{"SELECT 1", "SELECT 2"};
    // Semicolons inside single-quoted strings, including one after a doubled quote ('it''s;'), do
    // not end a statement.
    QTest::newRow("semicolon in a string")
        << QStringLiteral("INSERT INTO t VALUES ('a;b', 'it''s;'); SELECT 2")
        << QStringList{"INSERT INTO t VALUES ('a;b', 'it''s;')", "SELECT 2"};
    // Line and block comments are dropped along with the semicolons inside them, leaving only the
    // two SELECTs.
    QTest::newRow("comments") << QStringLiteral("-- one; two\nSELECT 1; /* x; y */ SELECT 2")
                              << QStringList{"SELECT 1", "SELECT 2"};
    // The $$ body stays whole despite its semicolons, while the $1 after it is a parameter, not
    // the start of a dollar quote.
    QTest::newRow("dollar-quoted body")
        << QStringLiteral("CREATE FUNCTION f() RETURNS trigger AS $$ BEGIN RAISE 'x'; RETURN NULL; END $$ LANGUAGE plpgsql; SELECT $1")
        << QStringList{"CREATE FUNCTION f() RETURNS trigger AS $$ BEGIN RAISE 'x'; RETURN NULL; END $$ LANGUAGE plpgsql",
                       "SELECT $1"};
    // A SQLite trigger's BEGIN ... END is one statement, although its body holds a semicolon.
    QTest::newRow("SQLite trigger body")
        << QStringLiteral("CREATE TRIGGER t BEFORE DELETE ON x\nBEGIN\n    SELECT RAISE(ABORT, 'no');\nEND;\nSELECT 1")
        << QStringList{"CREATE TRIGGER t BEFORE DELETE ON x\nBEGIN\n    SELECT RAISE(ABORT, 'no');\nEND", "SELECT 1"};
    // A semicolon inside a double-quoted name does not split either.
    QTest::newRow("quoted name") << QStringLiteral("SELECT \"a;b\" FROM t") << QStringList{"SELECT \"a;b\" FROM t"};
}

void TestPostgres::statementsSplit()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, naredbe);
    QCOMPARE(PostgresDijalekt::Naredbe(sql), naredbe);
}

void TestPostgres::attachedNamesBecomeSchemas_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("postgres");
    // Each prefix found in the map becomes its schema: arh turns into arhiva and main into
    // zirevor902.
    QTest::newRow("both databases")
        << QStringLiteral("INSERT INTO arh.ArhivaZRT (a) SELECT h.a FROM main.tblZaglavlje h")
        << QStringLiteral("INSERT INTO arhiva.ArhivaZRT (a) SELECT h.a FROM zirevor902.tblZaglavlje h");
    // An alias the map does not hold (z) and a decimal number (1.5) are left as they are.
    QTest::newRow("a table's alias and a number stay")
        << QStringLiteral("SELECT z.AZR_Cdi, 1.5 FROM arh.ArhivaZRT z") << QStringLiteral("SELECT z.AZR_Cdi, 1.5 FROM arhiva.ArhivaZRT z");
    QTest::newRow("inside strings and quoted names nothing changes")
        << QStringLiteral("SELECT 'arh.x', \"main.y\" FROM main.t") << QStringLiteral("SELECT 'arh.x', \"main.y\" FROM zirevor902.t");
    // A prefix is matched only as a whole word, so xarh and main_t keep their names.
    QTest::newRow("a name that only ends in an alias") << QStringLiteral("SELECT xarh.a, main_t.b FROM t")
                                                      << QStringLiteral("SELECT xarh.a, main_t.b FROM t");
}

void TestPostgres::attachedNamesBecomeSchemas()
{
    QFETCH(QString, sql);
    QFETCH(QString, postgres);
    const QHash<QString, QString> seme{{QStringLiteral("arh"), QStringLiteral("arhiva")},
                                       {QStringLiteral("main"), QStringLiteral("zirevor902")}};
    QCOMPARE(PostgresDijalekt::Seme(sql, seme), postgres);
}

void TestPostgres::schemaHasTheSameColumnsOnBothEngines_data()
{
    QTest::addColumn<Schema::File>("file");
    QTest::newRow("Zirevor902") << Schema::File::Zirevor902;
    QTest::newRow("Arhiva") << Schema::File::Arhiva;
    QTest::newRow("Buffer") << Schema::File::Buffer;
}

void TestPostgres::schemaHasTheSameColumnsOnBothEngines()
{
    QFETCH(Schema::File, file);
    const auto s = server();
    if (!s)
        QSKIP("no PostgreSQL server (LABHOST_PG_INI)");
    QTemporaryDir dir;
    // The SQLite file is made from the same schema definition in a temporary directory.
    const QString putanja = dir.filePath(Schema::fileName(file));
    const Schema::Result r = Schema::createFile(putanja, file);
    QVERIFY2(r.ok, qPrintable(r.error));
    const Kolone sqlite = koloneSqlite(Db::connection(putanja));
    // The column set is already collected, so the file's connection is closed before the directory
    // is removed.
    Db::close(putanja);

    const QString shema = Schema::postgresSchema(file);
    QSqlDatabase db = Db::postgres(*s, shema);
    const Schema::Result p = Schema::preparePostgres(db, file);
    QVERIFY2(p.ok, qPrintable(p.error));
    // Preparing has to bring the schema to the same version SQLite's file reaches.
    QCOMPARE(Schema::version(db), Schema::latestVersion(file));
    const Kolone postgres = kolonePostgres(db, shema);
    Kolone samoSqlite, samoPostgres;
    // std::set keeps both sets sorted, which std::set_difference requires.
    std::set_difference(sqlite.begin(), sqlite.end(), postgres.begin(), postgres.end(),
                        std::inserter(samoSqlite, samoSqlite.end()));
    std::set_difference(postgres.begin(), postgres.end(), sqlite.begin(), sqlite.end(),
                        std::inserter(samoPostgres, samoPostgres.end()));
    QStringList razlike;
    for (const auto& [t, c] : samoSqlite)
        razlike << QStringLiteral("only SQLite: %1.%2").arg(t, c);
    for (const auto& [t, c] : samoPostgres)
        razlike << QStringLiteral("only PostgreSQL: %1.%2").arg(t, c);
    QVERIFY2(razlike.isEmpty(), qPrintable(razlike.join(QLatin1Char('\n'))));
    // Stops the comparison from passing when neither engine returned any column.
    QVERIFY(!sqlite.empty());
    // A second workstation finds it made.
    const Schema::Result opet = Schema::preparePostgres(db, file);
    QVERIFY2(opet.ok, qPrintable(opet.error));
    QCOMPARE(Schema::version(db), Schema::latestVersion(file));
}

void TestPostgres::caseBlindIdentAndLocalDefaults()
{
    const auto s = server();
    if (!s)
        QSKIP("no PostgreSQL server (LABHOST_PG_INI)");
    QSqlDatabase db = Db::postgres(*s, Schema::postgresSchema(Schema::File::Zirevor902));
    const Schema::Result p = Schema::preparePostgres(db, Schema::File::Zirevor902);
    QVERIFY2(p.ok, qPrintable(p.error));
    Db::run(db, QStringLiteral("test"), QStringLiteral("INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssIme) VALUES (?, ?)"),
            {QStringLiteral("ab12"), QStringLiteral("Đorđe")});
    // Stored as "ab12" and looked up as "AB12", so the ident column has to compare without regard
    // to case.
    QSqlQuery q = Db::run(db, QStringLiteral("test"),
                          QStringLiteral("SELECT PAC_DssIme, PAC_VldDatum, PAC_CdiPacijenti FROM tblPacijenti "
                                         "WHERE PAC_CosIdentNo = ?"),
                          {QStringLiteral("AB12")});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Đorđe"));
    // The laboratory's day, as ISO text like SQLite's.
    QCOMPARE(q.value(1).toString(), QDate::currentDate().toString(Qt::ISODate));
    // The key was not given in the INSERT, so the database had to supply a positive one.
    QVERIFY(q.value(2).toLongLong() > 0);
}

void TestPostgres::failedStatementLeavesNothingAndCommitSaysSo()
{
    const auto s = server();
    if (!s)
        QSKIP("no PostgreSQL server (LABHOST_PG_INI)");
    QSqlDatabase db = Db::postgres(*s, QStringLiteral("public"));
    // A scratch table in the public schema, with x NOT NULL so that inserting NULL fails.
    QVERIFY(Db::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS t (x INTEGER NOT NULL)")));
    {
        Db::Transaction t(db);
        QVERIFY(t.active());
        QVERIFY(Db::inTransaction(db));
        QVERIFY(Db::exec(db, QStringLiteral("INSERT INTO t VALUES (1)")));
        // The NOT NULL violation fails the statement and puts the whole PostgreSQL transaction
        // into a failed state.
        QVERIFY(!Db::exec(db, QStringLiteral("INSERT INTO t VALUES (NULL)")));
        // PostgreSQL would answer this COMMIT with a silent rollback.
        QVERIFY(!t.active());
        // The commit has to report failure, with a reason, instead of looking like it succeeded.
        QVERIFY(!t.commit());
        QVERIFY(!t.error().isEmpty());
    }
    // A count of 0 shows that the insert of 1, which succeeded on its own, was rolled back along
    // with the failed statement.
    QCOMPARE(Db::first(Db::run(db, QStringLiteral("test"), QStringLiteral("SELECT count(*) FROM t")))->toInt(), 0);
    {
        Db::Transaction t(db);
        QVERIFY(Db::exec(db, QStringLiteral("INSERT INTO t VALUES (2)")));
        {
            // The savepoint limits the failure to the statement made after it, so the outer
            // transaction can still commit.
            Db::Savepoint sp(db, QStringLiteral("jedan"));
            QVERIFY(!Db::exec(db, QStringLiteral("INSERT INTO t VALUES (NULL)")));
            QVERIFY(sp.rollback());
        }
        QVERIFY(t.commit());
    }
    // A sum of 2 shows that the row inserted before the savepoint was committed and the NULL row
    // was not.
    QCOMPARE(Db::first(Db::run(db, QStringLiteral("test"), QStringLiteral("SELECT sum(x) FROM t")))->toInt(), 2);
}

void TestPostgres::triggersKeepTheDictionaryAndTheTrail()
{
    const auto s = server();
    if (!s)
        QSKIP("no PostgreSQL server (LABHOST_PG_INI)");
    QSqlDatabase arhiva = Db::postgres(*s, Schema::postgresSchema(Schema::File::Arhiva));
    QVERIFY2(Schema::preparePostgres(arhiva, Schema::File::Arhiva).ok, "Arhiva");
    const QString korak = QStringLiteral("test");
    // Gives the dictionary's count for one value, or an empty optional when the value has no row.
    const auto broj = [&](const QString& vrednost) {
        return Db::first(Db::run(arhiva, korak, QStringLiteral("SELECT ARE_NuiBroj FROM ArhivaRecnik WHERE ARE_DssVrednost = ?"),
                                 {vrednost}));
    };
    // Two rows with the same surname have to leave a single dictionary entry with a count of 2.
    for (const char* prezime : {"Petrović", "Petrović"})
        Db::run(arhiva, korak, QStringLiteral("INSERT INTO ArhivaZRT (ZRT_CosIdentNo, PAC_DssIme, PAC_DssPrezime) VALUES ('7', 'Ana', ?)"),
                {QString::fromUtf8(prezime)});
    QCOMPARE(broj(QStringLiteral("Petrović"))->toInt(), 2);
    // Renaming both rows moves the count: Petrović loses its entry and Perić gets 2.
    Db::run(arhiva, korak, QStringLiteral("UPDATE ArhivaZRT SET PAC_DssPrezime = 'Perić'"));
    QVERIFY(!broj(QStringLiteral("Petrović")));
    QCOMPARE(broj(QStringLiteral("Perić"))->toInt(), 2);
    // Deleting the last rows that use a value removes its dictionary entry.
    Db::run(arhiva, korak, QStringLiteral("DELETE FROM ArhivaZRT"));
    QVERIFY(!broj(QStringLiteral("Perić")));

    QSqlDatabase dan = Db::postgres(*s, Schema::postgresSchema(Schema::File::Zirevor902));
    QVERIFY2(Schema::preparePostgres(dan, Schema::File::Zirevor902).ok, "Zirevor902");
    Db::run(dan, korak, QStringLiteral("INSERT INTO tblRevizija (REV_VltVreme, REV_DssKorisnik, REV_DssVrsta, REV_DssHes) "
                                       "VALUES ('2026-12-14', 'admin', 'korisnik', 'x')"));
    // The trail accepts inserts only: both the UPDATE and the DELETE must fail with an error that
    // says "append-only".
    for (const char* sql : {"UPDATE tblRevizija SET REV_DssNovo = 'y'", "DELETE FROM tblRevizija"}) {
        QSqlQuery q(dan);
        QVERIFY2(!q.exec(QLatin1String(sql)), sql);
        QVERIFY(q.lastError().text().contains(QLatin1String("append-only")));
    }
    // The one row inserted is still there after both refused statements.
    QCOMPARE(Db::first(Db::run(dan, korak, QStringLiteral("SELECT count(*) FROM tblRevizija")))->toInt(), 1);
}

// What the data units ask in SQLite's words: typeof(), sqlite_sequence, group_concat and a
// bound value tested for NULL.
void TestPostgres::sqliteFunctionsHaveTheirCounterparts()
{
    const std::optional<QSqlDatabase> dan = radniDan();
    if (!dan)
        QSKIP("no PostgreSQL server (LABHOST_PG_INI)");
    const QSqlDatabase db = *dan;
    const QString korak = QStringLiteral("test");
    // Gives the first column of the first row, or a null QVariant when no row comes back.
    const auto jedna = [&](const QString& sql, const QVariantList& v = {}) {
        return Db::first(Db::run(db, korak, sql, v)).value_or(QVariant());
    };
    Db::run(db, korak, QStringLiteral("DELETE FROM tblSifrarnikKanala"));
    for (const char* kanal : {"1", "2", "3"})
        Db::run(db, korak, QStringLiteral("INSERT INTO tblSifrarnikKanala (SFK_OpiDisketa, SFK_CosKanal, SFK_NuiRedosledStampe) "
                                          "VALUES (1, ?, 2.5)"),
                {QString::fromLatin1(kanal)});
    // The highest key handed out before the DELETE; the sequence row has to keep it afterwards.
    const qint64 zadnji = jedna(QStringLiteral("SELECT max(SFK_CdiSifrarnikKanala) FROM tblSifrarnikKanala")).toLongLong();
    Db::run(db, korak, QStringLiteral("DELETE FROM tblSifrarnikKanala"));
    // A key once given stays counted after its row is gone, as SQLite's AUTOINCREMENT keeps it.
    QCOMPARE(jedna(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'tblSifrarnikKanala'")).toLongLong(), zadnji);
    // A table that has had no key handed out reads 0; a null QVariant from a missing row would
    // also give 0.
    QCOMPARE(jedna(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'tblKontrolnePotvrde'")).toLongLong(), 0);
    Db::run(db, korak, QStringLiteral("INSERT INTO tblSifrarnikKanala (SFK_OpiDisketa, SFK_CosKanal, SFK_NuiRedosledStampe, "
                                      "SFK_DssNaziv) VALUES (1, '4', 2.5, NULL), (1, '5', 3, 'Urea')"));
    // 2.5, 1, '4' and NULL have to be reported with the type names SQLite's typeof would give:
    // real, integer, text and null.
    QCOMPARE(jedna(QStringLiteral("SELECT typeof(SFK_NuiRedosledStampe) || ' ' || typeof(SFK_OpiDisketa) || ' ' || "
                                  "typeof(SFK_CosKanal) || ' ' || typeof(SFK_DssNaziv) FROM tblSifrarnikKanala "
                                  "WHERE SFK_CosKanal = '4'")).toString(),
             QStringLiteral("real integer text null"));
    // Only channels 4 and 5 remain after the earlier DELETE, and the ordered subquery fixes their
    // order in the joined text.
    QCOMPARE(jedna(QStringLiteral("SELECT group_concat(SFK_CosKanal, '|') FROM "
                                  "(SELECT SFK_CosKanal FROM tblSifrarnikKanala ORDER BY SFK_CosKanal) k")).toString(),
             QStringLiteral("4|5"));
    // The same value is bound to both placeholders: a null matches both rows, while "5" matches
    // one.
    for (const QVariant& v : {QVariant(), QVariant(QStringLiteral("5"))})
        QCOMPARE(jedna(QStringLiteral("SELECT count(*) FROM tblSifrarnikKanala WHERE ? IS NULL OR SFK_CosKanal = ?"), {v, v})
                     .toInt(),
                 v.isNull() ? 2 : 1);
}

void TestPostgres::lockForWritingHoldsTheTableToTheTransactionsEnd()
{
    const std::optional<QSqlDatabase> dan = radniDan();
    if (!dan)
        QSKIP("no PostgreSQL server (LABHOST_PG_INI)");
    const QSqlDatabase db = *dan;
    const QString korak = QStringLiteral("test");
    // Counts the ExclusiveLock this session holds on the table; relname is in lower case because
    // PostgreSQL folds unquoted table names.
    const auto drzi = [&] {
        return Db::first(Db::run(db, korak, QStringLiteral("SELECT count(*) FROM pg_locks l JOIN pg_class c ON c.oid = l.relation "
                                                           "WHERE l.pid = pg_backend_pid() AND l.mode = 'ExclusiveLock' "
                                                           "AND c.relname = 'tblkontrolnirezultati'")))
            ->toInt();
    };
    {
        Db::Transaction t(db);
        Db::lockForWriting(db, QStringLiteral("tblKontrolniRezultati"), korak);
        // Inside the transaction the table has to be held, with exactly one lock.
        QCOMPARE(drzi(), 1);
        QVERIFY(t.commit());
    }
    // The lock is released when the transaction commits, not when the lock call returns.
    QCOMPARE(drzi(), 0);
    Db::Transaction t(db);
    // Locking a table that does not exist has to throw Db::Error rather than fail without a word.
    QVERIFY_THROWS_EXCEPTION(Db::Error, Db::lockForWriting(db, QStringLiteral("tblNema"), korak));
}

QTEST_GUILESS_MAIN(TestPostgres)
#include "test_postgres.moc"
