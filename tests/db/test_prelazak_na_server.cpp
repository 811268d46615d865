// velmar-folder --postgres and --migrate-to-postgres as a laboratory runs them: a folder laid
// out on the server (password from standard input into a file only its owner reads), and a
// SQLite folder (tests/fixtures/migration) copied table by table with counts and checksums,
// its audit chain intact on the server; a server schema that holds rows is never written.
// Needs the throwaway server of the test command (LABHOST_PG_INI); skipped without it.
#include "BazaPodesavanja.h"
#include "DbConnection.h"
#include "DbPostgres.h"
#include "DbQuery.h"
#include "Schema.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace
{
struct Izlaz {
    int kod = -1;
    QString tekst;
};

Izlaz velmarFolder(const QStringList& args, const QByteArray& ulaz = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QDir(binDir()).filePath(QStringLiteral("velmar-folder")), args);
    p.write(ulaz);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

QString citaj(const QString& putanja)
{
    QFile f(putanja);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Runs a fixture's statements on a SQLite file.
void izvrsi(const QString& fajl, const QString& sqlFajl)
{
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(fajl);
        QVERIFY(db.open());
        const Schema::Result r = Schema::execScript(db, citaj(sqlFajl));
        QVERIFY2(r, qPrintable(r.error));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}
} // namespace

class TestPrelazakNaServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void folderOnTheServerWithThePasswordFromStandardInput();
    void sqliteFolderMovesWithCountsAndChecksums();

private:
    // A fresh database of the server.
    Baza::Podesavanja novaBaza(const QString& ime);
    std::optional<Baza::Podesavanja> server;
    QStringList baze;
};

void TestPrelazakNaServer::initTestCase()
{
    const Baza::Procitano p = Baza::Procitaj(qEnvironmentVariable("LABHOST_PG_INI"));
    if (p.podesavanja && p.podesavanja->motor == Baza::Motor::PostgreSQL) server = p.podesavanja;
}

void TestPrelazakNaServer::cleanupTestCase()
{
    Db::useServer(std::nullopt);
    Db::closePostgres();
    if (!server) return;
    QSqlQuery q(Db::postgres(*server, QStringLiteral("public")));
    for (const QString& b : baze)
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(b));
}

Baza::Podesavanja TestPrelazakNaServer::novaBaza(const QString& ime)
{
    const QString baza = QStringLiteral("%1_%2").arg(ime).arg(QCoreApplication::applicationPid());
    QSqlQuery q(Db::postgres(*server, QStringLiteral("public")));
    q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(baza));
    if (!q.exec(QStringLiteral("CREATE DATABASE %1").arg(baza)))
        qWarning().noquote() << Db::describeFailure(q);
    baze << baza;
    Baza::Podesavanja b = *server;
    b.baza = baza;
    return b;
}

void TestPrelazakNaServer::folderOnTheServerWithThePasswordFromStandardInput()
{
    if (!server) QSKIP("no PostgreSQL server (LABHOST_PG_INI)");
    const Baza::Podesavanja b = novaBaza(QStringLiteral("lab_postgres"));
    QFile lozinkaServera(server->lozinkaFajl);
    QVERIFY(lozinkaServera.open(QIODevice::ReadOnly));
    const QByteArray lozinka = lozinkaServera.readLine().trimmed();
    QTemporaryDir folder;
    const Izlaz i = velmarFolder({QStringLiteral("--postgres"), b.host, QString::number(b.port),
                                  b.baza, b.korisnik, folder.path()},
                                 lozinka + '\n');
    QVERIFY2(i.kod == 0, qPrintable(i.tekst));
    QVERIFY2(!i.tekst.contains(QString::fromUtf8(lozinka)), qPrintable(i.tekst));
    const QDir dir(folder.path());
    // The password only in a file of its owner's, named by Baza.ini, which holds none.
    struct stat st {
    };
    QCOMPARE(
        ::stat(QFile::encodeName(dir.filePath(QStringLiteral("Lozinka.txt"))).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
    QVERIFY(!citaj(dir.filePath(QStringLiteral("Baza.ini"))).contains(QString::fromUtf8(lozinka)));
    const Baza::Procitano p = Baza::Procitaj(dir.filePath(QStringLiteral("Baza.ini")));
    QVERIFY2(p.podesavanja, qPrintable(p.greska));
    QCOMPARE(p.podesavanja->baza, b.baza);
    QCOMPARE(p.podesavanja->lozinkaFajl, dir.filePath(QStringLiteral("Lozinka.txt")));
    // Row 1 of the watermark stays with folders laid out before workstations had numbers.
    QCOMPARE(p.podesavanja->radnoMesto, 2);
    // The schemas on the server, with the first user; no local working day or archive.
    Db::useServer(*p.podesavanja);
    {
        const QSqlDatabase db = Db::connection(dir.filePath(QStringLiteral("Zirevor902.mdb")));
        QCOMPARE(Schema::version(db), Schema::latestVersion(Schema::File::Zirevor902));
        QCOMPARE(
            Db::first(Db::run(db, QString(), QStringLiteral("SELECT count(*) FROM tblKorisnici")))
                ->toInt(),
            1);
        QCOMPARE(Schema::version(Db::connection(dir.filePath(QStringLiteral("Arhiva.mdb")))),
                 Schema::latestVersion(Schema::File::Arhiva));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Zirevor902.mdb"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Arhiva.mdb"))));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("Buffer.mdb"))));
    }
    Db::closePostgres();
    Db::useServer(std::nullopt);

    // A second workstation finds the schemas and keeps them (and their user).
    QTemporaryDir drugi;
    const Izlaz j = velmarFolder({QStringLiteral("--postgres"), b.host, QString::number(b.port),
                                  b.baza, b.korisnik, drugi.path(), server->lozinkaFajl});
    QVERIFY2(j.kod == 0, qPrintable(j.tekst));
    QVERIFY2(j.tekst.contains(QStringLiteral("kept schema zirevor902")), qPrintable(j.tekst));
    QVERIFY2(!j.tekst.contains(QStringLiteral("initial password")), qPrintable(j.tekst));
    // Each workstation its own number, and its own watermark row.
    const Baza::Procitano q = Baza::Procitaj(QDir(drugi.path()).filePath(QStringLiteral("Baza.ini")));
    QVERIFY2(q.podesavanja, qPrintable(q.greska));
    QCOMPARE(q.podesavanja->radnoMesto, 3);
    Db::useServer(*q.podesavanja);
    {
        QSqlQuery redovi = Db::run(Db::connection(dir.filePath(QStringLiteral("Zirevor902.mdb"))), QString(),
                                   QStringLiteral("SELECT PRB_Cdi, PRB_CdiBufferZadnji FROM tblPrijemBuffer ORDER BY PRB_Cdi"));
        QStringList nadjeno;
        while (redovi.next())
            nadjeno << redovi.value(0).toString() + QLatin1Char('=') + redovi.value(1).toString();
        QCOMPARE(nadjeno, (QStringList{QStringLiteral("1=0"), QStringLiteral("2=0"), QStringLiteral("3=0")}));
    }
    Db::closePostgres();
    Db::useServer(std::nullopt);

    // Two laid out at the same moment never take one number.
    QTemporaryDir treci, cetvrti;
    QProcess procesi[2];
    const QTemporaryDir* folderi[2] = {&treci, &cetvrti};
    for (int k = 0; k < 2; ++k)
        procesi[k].start(QDir(binDir()).filePath(QStringLiteral("velmar-folder")),
                         {QStringLiteral("--postgres"), b.host, QString::number(b.port), b.baza, b.korisnik,
                          folderi[k]->path(), server->lozinkaFajl});
    QSet<int> brojevi;
    for (int k = 0; k < 2; ++k) {
        QVERIFY(procesi[k].waitForFinished(120000));
        QVERIFY2(procesi[k].exitCode() == 0, procesi[k].readAll().constData());
        const Baza::Procitano r = Baza::Procitaj(QDir(folderi[k]->path()).filePath(QStringLiteral("Baza.ini")));
        QVERIFY2(r.podesavanja, qPrintable(r.greska));
        brojevi << r.podesavanja->radnoMesto;
    }
    QCOMPARE(brojevi, (QSet<int>{4, 5}));
}

void TestPrelazakNaServer::sqliteFolderMovesWithCountsAndChecksums()
{
    if (!server) QSKIP("no PostgreSQL server (LABHOST_PG_INI)");
    // A laboratory's working day, and first an archive of an earlier release with a text
    // standing in a numeric column, which the server's column cannot take.
    const QDir fixtures(fixturesDir());
    QTemporaryDir folder;
    const QDir dir(folder.path());
    Izlaz i = velmarFolder({folder.path()});
    QVERIFY2(i.kod == 0, qPrintable(i.tekst));
    izvrsi(dir.filePath(QStringLiteral("Zirevor902.mdb")),
           fixtures.filePath(QStringLiteral("migration/Zirevor902.sql")));
    const QString arhivaFajl = dir.filePath(QStringLiteral("Arhiva.mdb"));
    izvrsi(arhivaFajl, fixtures.filePath(QStringLiteral(
                           "archive/appended-after-an-earlier-day/archive-before.sql")));
    i = velmarFolder({QStringLiteral("--user"), folder.path(), QStringLiteral("lekar1"),
                      QStringLiteral("Dr Lekić"), QStringLiteral("lekar")},
                     "lekar-1234\n");
    QVERIFY2(i.kod == 0, qPrintable(i.tekst));

    const Baza::Podesavanja b = novaBaza(QStringLiteral("lab_prelazak"));
    const QStringList server = {b.host, QString::number(b.port), b.baza, b.korisnik,
                                this->server->lozinkaFajl};
    i = velmarFolder(QStringList{QStringLiteral("--migrate-to-postgres"), folder.path()} + server);
    // Refused as a whole: the folder stays on its files, and the server holds no schema of
    // it, so the copy can be run again once the archive is mended.
    QCOMPARE(i.kod, 1);
    QVERIFY2(i.tekst.contains(QStringLiteral(
                 "invalid input syntax for type double precision: \"hemolizovan\"")) &&
                 i.tekst.contains(QStringLiteral("nothing was copied to the server")),
             qPrintable(i.tekst));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Baza.ini"))));
    {
        QSqlQuery q(Db::postgres(b, QStringLiteral("public")));
        QVERIFY(q.exec(QStringLiteral(
            "SELECT count(*) FROM pg_namespace WHERE nspname IN ('zirevor902', 'arhiva')")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }
    Db::closePostgres();

    // The archive as this release keeps it: the text in its own column.
    QVERIFY(QFile::remove(arhivaFajl));
    QVERIFY(Schema::createFile(arhivaFajl, Schema::File::Arhiva));
    izvrsi(arhivaFajl, fixtures.filePath(QStringLiteral("migration/Arhiva.sql")));
    i = velmarFolder(QStringList{QStringLiteral("--migrate-to-postgres"), folder.path()} + server);
    QVERIFY2(i.kod == 0, qPrintable(i.tekst));
    // Every table of the fixture said so, with its count and its checksum on both sides.
    for (const char* tabela :
         {"Zirevor902.mdb tblPacijenti: 2 rows", "Zirevor902.mdb tblStavkeRezultataTestova: 4 rows",
          "Zirevor902.mdb tblKontrolniCiljevi: 1 rows", "Arhiva.mdb ArhivaSRT: 2 rows"})
        QVERIFY2(i.tekst.contains(QLatin1String(tabela)), qPrintable(i.tekst));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("Baza.ini"))));
    // Its copied watermark row is its own.
    QCOMPARE(Baza::Procitaj(dir.filePath(QStringLiteral("Baza.ini"))).podesavanja->radnoMesto, 1);

    // On the server now: the rows, a text kept beside a number, the setting, and the audit
    // chain that velmar-folder checks there.
    Db::useServer(Baza::Procitaj(dir.filePath(QStringLiteral("Baza.ini"))).podesavanja);
    {
        const QSqlDatabase dan = Db::connection(dir.filePath(QStringLiteral("Zirevor902.mdb")));
        QCOMPARE(Db::first(Db::run(dan, QString(),
                                   QStringLiteral("SELECT PAC_DssPrezime FROM tblPacijenti WHERE "
                                                  "PAC_CosIdentNo = 'P2'")))
                     ->toString(),
                 QStringLiteral("Čučković"));
        QCOMPARE(Db::first(Db::run(dan, QString(),
                                   QStringLiteral(
                                       "SELECT PPR_OplPosleProvere FROM tblPodesavanjeProvere")))
                     ->toInt(),
                 1);
        const QSqlDatabase arhiva = Db::connection(dir.filePath(QStringLiteral("Arhiva.mdb")));
        QCOMPARE(
            Db::first(Db::run(arhiva, QString(),
                              QStringLiteral("SELECT SRT_CosRezultatTekst FROM ArhivaSRT WHERE "
                                             "SFK_CosSkracenica = 'CRP'")))
                ->toString(),
            QStringLiteral("<0.5"));
        QCOMPARE(Db::first(Db::run(arhiva, QString(),
                                   QStringLiteral("SELECT SRT_CosRezultat FROM ArhivaSRT WHERE "
                                                  "SFK_CosSkracenica = 'GLU'")))
                     ->toDouble(),
                 7.35);
        // A key drawn on the server follows the copied ones.
        Db::run(dan, QString(),
                QStringLiteral(
                    "INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosIdentNo) VALUES ('N1')"));
        QCOMPARE(Db::first(Db::run(dan, QString(),
                                   QStringLiteral(
                                       "SELECT ZRT_CdiZaglavljeRezultataTestova FROM "
                                       "tblZaglavljeRezultataTestova WHERE ZRT_CosIdentNo = 'N1'")))
                     ->toInt(),
                 4);
    }
    Db::closePostgres();
    Db::useServer(std::nullopt);
    i = velmarFolder({QStringLiteral("--verify-audit"), folder.path()});
    QVERIFY2(i.kod == 0, qPrintable(i.tekst));

    // Once more into the same database: refused, nothing changed, the folder's files kept.
    QTemporaryDir drugi;
    QVERIFY(QFile::copy(dir.filePath(QStringLiteral("Zirevor902.mdb")),
                        QDir(drugi.path()).filePath(QStringLiteral("Zirevor902.mdb"))));
    i = velmarFolder(QStringList{QStringLiteral("--migrate-to-postgres"), drugi.path()} + server);
    QCOMPARE(i.kod, 1);
    QVERIFY2(i.tekst.contains(
                 QStringLiteral("schema zirevor902 of database %1 already exists on the server")
                     .arg(b.baza)) &&
                 i.tekst.contains(QStringLiteral("nothing was copied")),
             qPrintable(i.tekst));
    QVERIFY(!QFileInfo::exists(QDir(drugi.path()).filePath(QStringLiteral("Baza.ini"))));
    Db::useServer(b);
    QCOMPARE(
        Db::first(Db::run(Db::connection(dir.filePath(QStringLiteral("Zirevor902.mdb"))), QString(),
                          QStringLiteral("SELECT count(*) FROM tblZaglavljeRezultataTestova")))
            ->toInt(),
        4);
    Db::closePostgres();
    Db::useServer(std::nullopt);
}

QTEST_GUILESS_MAIN(TestPrelazakNaServer)
#include "test_prelazak_na_server.moc"
