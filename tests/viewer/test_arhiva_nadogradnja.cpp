// The archive of an earlier release is upgraded in place: every row kept, the trigram index
// filled for the old headers and kept up to date for new ones; a newer file is refused.
#include "ArhivaFixture.h"
#include "RecnikFixture.h"
#include "TestSupport.h"
#include "UDataModule.h"

#include <QSqlRecord>
#include <QtTest>

using namespace Arhiva;

namespace {
// The columns a table has now.
QString kolone(const QString& path, const QString& tabela)
{
    QStringList out;
    QSqlQuery q(Db::connection(path));
    if (!q.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(tabela)))
        qFatal("%s", qPrintable(Db::describeFailure(q)));
    while (q.next())
        out << q.value(0).toString();
    return out.join(QStringLiteral(", "));
}

// Every row of both tables as text, in the columns given (all when empty), to compare
// before and after.
QStringList sadrzaj(const QString& path, const QString& zrt = QStringLiteral("*"),
                    const QString& srt = QStringLiteral("*"))
{
    QStringList out;
    QSqlDatabase db = Db::connection(path);
    for (const QString& sql : {QStringLiteral("SELECT %1 FROM ArhivaZRT ORDER BY AZR_Cdi").arg(zrt),
                               QStringLiteral("SELECT %1 FROM ArhivaSRT ORDER BY ASR_Cdi").arg(srt)}) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("%s", qPrintable(Db::describeFailure(q)));
        while (q.next()) {
            QStringList red;
            for (int i = 0; i < q.record().count(); ++i)
                red << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            out << red.join(QLatin1Char('|'));
        }
    }
    return out;
}

int pogodaka(const QString& path, const QString& upit)
{
    QSqlQuery q(Db::connection(path));
    q.prepare("SELECT count(*) FROM ArhivaZRTTrazenje WHERE ArhivaZRTTrazenje MATCH ?");
    q.addBindValue(upit);
    if (!q.exec() || !q.next())
        qFatal("%s", qPrintable(Db::describeFailure(q)));
    return q.value(0).toInt();
}
} // namespace

class TestArhivaNadogradnja : public QObject
{
    Q_OBJECT

private slots:
    void oldArchiveIsUpgradedKeepingEveryRow();
    void archiveWithoutDictionaryGetsItInPlace();
    void newerArchiveIsRefused();
    void transferUpgradesTheArchive();
};

void TestArhivaNadogradnja::oldArchiveIsUpgradedKeepingEveryRow()
{
    TestFolder folder;
    const QString path = folder.file("Arhiva.mdb");
    napraviArhivu(path, true);
    QList<ZaglavljeFixture> z;
    QList<StavkaFixture> s;
    for (int i = 0; i < 300; ++i) {
        z << ZaglavljeFixture{QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')), "Ana",
                              i % 2 ? "Čedić" : "D'Angelo", "2019-05-0" + QString::number(1 + i % 9), "1970-01-01"};
        s << StavkaFixture{z.last().ident, z.last().datum, "GLU", i / 10.0, i % 5 ? "" : "p"};
    }
    upisi(path, z, s);
    const QStringList pre = sadrzaj(path);
    QCOMPARE(pre.size(), 600);
    const QString zrt = kolone(path, QStringLiteral("ArhivaZRT"));
    const QString srt = kolone(path, QStringLiteral("ArhivaSRT"));
    QSqlDatabase db = Db::connection(path);
    QCOMPARE(Schema::version(db), 1);

    const Schema::Result upgraded = Schema::upgrade(db, Schema::File::Arhiva);
    QVERIFY2(upgraded.ok, qPrintable(upgraded.error));
    QCOMPARE(Schema::version(db), Schema::latestVersion(Schema::File::Arhiva));
    QVERIFY(Schema::latestVersion(Schema::File::Arhiva) >= 2);
    QCOMPARE(sadrzaj(path, zrt, srt), pre);
    // Columns added later are empty in the rows that were there: nothing is made up.
    QCOMPARE(queryValue(path, "SELECT count(*) FROM ArhivaSRT WHERE SRT_CosRezultatTekst IS NOT NULL "
                              "OR SRT_CosKanal IS NOT NULL").toInt(),
             0);
    // The viewer's query of the items reads them, for old rows as for new.
    QCOMPARE(queryValue(path, "SELECT count(*) FROM qrySRT WHERE SRT_CosRezultatTekst IS NULL").toInt(), 300);
    // The old headers are in the index, in every case of č.
    QCOMPARE(pogodaka(path, "PAC_DssPrezime : \"ČEDIĆ\""), 150);
    QCOMPARE(pogodaka(path, "PAC_DssPrezime : \"d'angelo\""), 150);
    // New, changed and removed headers keep the index right.
    izvrsiFixture(db, "INSERT INTO ArhivaZRT (ZRT_CosIdentNo, PAC_DssPrezime) VALUES ('X1', 'Novaković')");
    QCOMPARE(pogodaka(path, "PAC_DssPrezime : \"novak\""), 1);
    izvrsiFixture(db, "UPDATE ArhivaZRT SET PAC_DssPrezime = 'Čedić' WHERE ZRT_CosIdentNo = 'X1'");
    QCOMPARE(pogodaka(path, "PAC_DssPrezime : \"novak\""), 0);
    QCOMPARE(pogodaka(path, "PAC_DssPrezime : \"čedić\""), 151);
    izvrsiFixture(db, "DELETE FROM ArhivaZRT WHERE ZRT_CosIdentNo = 'X1'");
    QCOMPARE(pogodaka(path, "PAC_DssPrezime : \"čedić\""), 150);
    izvrsiFixture(db, "INSERT INTO ArhivaZRTTrazenje (ArhivaZRTTrazenje) VALUES ('integrity-check')");
    QCOMPARE(recnik(path), izZaglavlja(path));
    // A second run finds nothing to do.
    QVERIFY(Schema::upgrade(db, Schema::File::Arhiva).ok);
    QCOMPARE(sadrzaj(path, zrt, srt), pre);
    Db::close(path);

    // The viewer searches the upgraded file through its index.
    TDataModule1 dm;
    QCOMPARE(dm.Otvori(), TDataModule1::Otvaranje::Otvorena);
    QVERIFY(dm.ImaIndekse());
    TKriterijumi k;
    k.Prezime = "čedić";
    QVERIFY(dm.Pretrazi(k));
    QVERIFY(dm.NapraviFilter(k)->fts.contains("PAC_DssPrezime"));
    QCOMPARE(dm.ZaglavljaZaStampu(1000), std::optional<int>(150));
}

void TestArhivaNadogradnja::archiveWithoutDictionaryGetsItInPlace()
{
    TestFolder folder;
    const QString path = folder.file("Arhiva.mdb");
    napraviArhivuBezRecnika(path);
    // Values differing only in letter case, repeated, empty and missing.
    QList<ZaglavljeFixture> z = {{"P1", "Ana", "Čedić", "2019-05-01"},
                                 {"p1", "ANA", "čedić", "2019-05-01"},
                                 {"P1", "Ana", "Čedić", "2019-05-02"},
                                 {"", "Bez", "Broja", "2019-05-02"},
                                 {"P2", "", "D'Angelo", "2019-05-03"}};
    for (int i = 0; i < 200; ++i)
        z << ZaglavljeFixture{QStringLiteral("B%1").arg(i % 30), i % 3 ? "Marko" : "Žana", "Marković", "2019-06-01"};
    upisi(path, z);
    QSqlDatabase db = Db::connection(path);
    izvrsiFixture(db, "UPDATE ArhivaZRT SET PAC_DssIme = NULL WHERE PAC_DssIme = 'Bez'");
    const QStringList pre = sadrzaj(path);
    // Later steps may add columns (NULL in the old rows): the old ones keep every value.
    QStringList kolone;
    {
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT name FROM pragma_table_info('ArhivaZRT') ORDER BY cid")));
        while (q.next())
            kolone << q.value(0).toString();
    }
    QCOMPARE(Schema::version(db), verzijaSaRecnikom() - 1);
    QVERIFY(!queryValue(path, "SELECT 1 FROM sqlite_master WHERE name = 'ArhivaRecnik'").isValid());

    const Schema::Result upgraded = Schema::upgrade(db, Schema::File::Arhiva);
    QVERIFY2(upgraded.ok, qPrintable(upgraded.error));
    QCOMPARE(Schema::version(db), Schema::latestVersion(Schema::File::Arhiva));
    QCOMPARE(sadrzaj(path, kolone.join(QStringLiteral(", "))), pre);
    const QMap<QString, int> popunjen = recnik(path);
    QCOMPARE(popunjen, izZaglavlja(path));
    QCOMPARE(popunjen.value("PAC_DssPrezime|Čedić"), 2);
    QCOMPARE(popunjen.value("PAC_DssPrezime|čedić"), 1);
    QCOMPARE(popunjen.value("ZRT_CosIdentNo|p1"), 1);
    QCOMPARE(popunjen.value("PAC_DssPrezime|Marković"), 200);
    QVERIFY(!popunjen.contains("ZRT_CosIdentNo|"));

    // A day close's inserts, a correction and a removal keep it exact.
    upisi(path, {{"P3", "Ana", "Šaqiri", "2019-07-01"}, {"P1", "ana", "Čedić", "2019-07-01"}});
    QCOMPARE(recnik(path), izZaglavlja(path));
    izvrsiFixture(db, "UPDATE ArhivaZRT SET PAC_DssPrezime = 'Wagner', PAC_DssIme = '' WHERE ZRT_CosIdentNo = 'P3'");
    QCOMPARE(recnik(path), izZaglavlja(path));
    QVERIFY(!recnik(path).contains("PAC_DssPrezime|Šaqiri"));
    izvrsiFixture(db, "DELETE FROM ArhivaZRT WHERE ZRT_CosIdentNo = 'P3' OR AZR_Cdi = 2");
    QCOMPARE(recnik(path), izZaglavlja(path));
    QVERIFY(!recnik(path).contains("PAC_DssPrezime|Wagner"));
    QVERIFY(!recnik(path).contains("ZRT_CosIdentNo|p1"));
    QVERIFY(Schema::upgrade(db, Schema::File::Arhiva).ok);
    QCOMPARE(recnik(path), izZaglavlja(path));
    Db::close(path);

    // The viewer searches the upgraded file through it.
    TDataModule1 dm;
    QCOMPARE(dm.Otvori(), TDataModule1::Otvaranje::Otvorena);
    QVERIFY(dm.ImaRecnik());
    TKriterijumi k;
    k.Prezime = "čE";
    const std::optional<TFilter> f = dm.NapraviFilter(k);
    QVERIFY(f);
    QVERIFY(f->uslovi.join(' ').contains("ArhivaRecnik"));
    QVERIFY(dm.OtvoriZaglavlja(*f));
    QCOMPARE(dm.ZaglavljaZaStampu(1000), std::optional<int>(3));
    k.Prezime = "q";
    QVERIFY(dm.NapraviFilter(k)->nista);
}

void TestArhivaNadogradnja::newerArchiveIsRefused()
{
    TestFolder folder;
    const QString path = folder.file("Arhiva.mdb");
    napraviArhivu(path);
    upisi(path, {{"0001", "Ana", "A", "2005-02-27"}});
    queryValue(path, "PRAGMA user_version = 99");
    QSqlDatabase db = Db::connection(path);
    const Schema::Result refused = Schema::upgrade(db, Schema::File::Arhiva);
    QVERIFY(!refused.ok);
    QVERIFY2(refused.error.contains("noviji program"), qPrintable(refused.error));
    QCOMPARE(Schema::version(db), 99);
    Db::close(path);
}

void TestArhivaNadogradnja::transferUpgradesTheArchive()
{
    // velmar-folder (and the transfer, through the same call) upgrade a kept archive.
    TestFolder folder;
    const QString path = folder.file("Arhiva.mdb");
    napraviArhivu(path, true);
    upisi(path, {{"0001", "Ana", "Čedić", "2005-02-27"}});
    QSqlDatabase db = Db::connection(path);
    QVERIFY(Schema::upgrade(db, Schema::File::Arhiva).ok);
    QCOMPARE(pogodaka(path, "PAC_DssPrezime : \"čED\""), 1);
    Db::close(path);
}

QTEST_GUILESS_MAIN(TestArhivaNadogradnja)
#include "test_arhiva_nadogradnja.moc"
