// The statements of the code list and the ranges on a real working database: duplicates
// per disk set, the channel and its base range written together or not at all, a delete
// that takes the ranges along, and a channel that keeps at least one range.
#include "IntakeFixtures.h"
#include "DbTransaction.h"
#include "Schema.h"
#include "TestSupport.h"
#include "reference/UDMSifrarnik.h"

#include <QtTest>

using namespace intake;
using DMSifrarnik::Ishod;
// Exercises the channel code list against a fresh database for every test: init creates the
// database file in a new TestFolder, and cleanup closes it before the folder is dropped, so each
// slot starts with empty tables. Channels are written through DodajKanal together with a base
// range and read back through ADOQSifKanFilPoDis and ADOQMaxMinVrednosti. The count helpers query
// tblSifrarnikKanala and tblMaxMinVrednosti directly, which proves that refused or failed writes
// leave no rows. Ishod and QList<Mapiranje> are registered as metatypes so the data-driven slots
// can carry expected outcomes and rows.
Q_DECLARE_METATYPE(DMSifrarnik::Ishod)

namespace {
// Every channel gets the same descriptive text, so only disk set, number and print order vary
// between tests. Print order defaults to "1", so callers that don't care about it still pass the
// empty-print-order check.
DMSifrarnik::Kanal noviKanal(int disketa, const QString& broj, const QString& redosled = QStringLiteral("1"))
{
    DMSifrarnik::Kanal k;
    k.disketa = disketa;
    k.kanal = broj;
    k.skracenica = QStringLiteral("GLU");
    k.naziv = QStringLiteral("Glukoza");
    k.jedinice = QStringLiteral("mmol/L");
    k.redosledStampe = redosled;
    k.komentar = QStringLiteral("našte");
    return k;
}

// Covers ages 0 to 150 years, and only the women's bounds vary, so tests tell ranges apart by
// zeneOd and zeneDo.
DMSifrarnik::Opseg opsegOd(const QString& zeneOd, const QString& zeneDo)
{
    DMSifrarnik::Opseg o;
    o.starostOd = QStringLiteral("0");
    o.starostDo = QStringLiteral("150");
    o.vremeDo = QStringLiteral("godina");
    o.zeneOd = zeneOd;
    o.zeneDo = zeneDo;
    o.muskarciOd = QStringLiteral("4");
    o.muskarciDo = QStringLiteral("6.5");
    return o;
}

// Counts channel rows across every disk set.
int kanala()
{
    return broj(QStringLiteral("SELECT count(*) FROM tblSifrarnikKanala"));
}

// Counts range rows across every channel, so it shows whether a refused or rolled-back write left
// a range behind.
int opsega()
{
    return broj(QStringLiteral("SELECT count(*) FROM tblMaxMinVrednosti"));
}
} // namespace

class TestDMSifrarnik : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void addRefusesADuplicateOnItsDiskSetAndAnEmptyPrintOrder_data();
    void addRefusesADuplicateOnItsDiskSetAndAnEmptyPrintOrder();
    void addedChannelHasItsBaseRange();
    void failedAddWritesNothing();
    void changeKeepsItsOwnNumberAndRefusesAnothers();
    void deleteTakesItsRanges();
    void rangesAreAddedChangedAndTheLastOneKept();
    void mappingIsCheckedBeforeItIsStored_data();
    void mappingIsCheckedBeforeItIsStored();
    void mappingIsReplacedAsAWhole();

private:
    // Replaced in each init, so every slot works on its own folder and database file.
    std::unique_ptr<TestFolder> folder;
};

void TestDMSifrarnik::init()
{
    folder = std::make_unique<TestFolder>();
    folder->createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
}

void TestDMSifrarnik::cleanup()
{
    // The database is closed by name before the folder that holds its file is released.
    Db::close(QStringLiteral("Zirevor902.mdb"));
    folder.reset();
}

void TestDMSifrarnik::addRefusesADuplicateOnItsDiskSetAndAnEmptyPrintOrder_data()
{
    QTest::addColumn<int>("disketa");
    QTest::addColumn<QString>("broj");
    QTest::addColumn<QString>("redosled");
    QTest::addColumn<Ishod>("ishod");
    // Channel "7" on disk set 1 exists.
    QTest::newRow("same number, same disk set") << 1 << "7" << "1" << Ishod::Duplikat;
    // The same number is allowed on another disk set, because duplicates are only checked within
    // one disk set.
    QTest::newRow("same number, other disk set") << 2 << "7" << "1" << Ishod::Upisano;
    // Numbers are compared as written, so "07" and " 7" differ from "7" and both are stored.
    QTest::newRow("07 is another channel") << 1 << "07" << "1" << Ishod::Upisano;
    QTest::newRow("7 with a leading blank") << 1 << " 7" << "1" << Ishod::Upisano;
    // Number 8 is free, but an empty print order alone is refused with BezRedosleda.
    QTest::newRow("empty print order") << 1 << "8" << "" << Ishod::BezRedosleda;
}

void TestDMSifrarnik::addRefusesADuplicateOnItsDiskSetAndAnEmptyPrintOrder()
{
    QFETCH(int, disketa);
    QFETCH(QString, broj);
    QFETCH(QString, redosled);
    QFETCH(Ishod, ishod);
    // Seeds channel "7" on disk set 1 with its base range; every data row is judged against this
    // seed.
    QCOMPARE(DMSifrarnik::DodajKanal(QStringLiteral("test"), noviKanal(1, QStringLiteral("7")), opsegOd("3.5", "5.1")), Ishod::Upisano);

    QCOMPARE(DMSifrarnik::DodajKanal(QStringLiteral("test"), noviKanal(disketa, broj, redosled), opsegOd("1", "2")), ishod);
    // A stored add leaves two channels and two ranges, while any refusal leaves the seed's 1 and
    // 1. This proves a refused add wrote neither a channel nor its range.
    const int ocekivano = ishod == Ishod::Upisano ? 2 : 1;
    QCOMPARE(kanala(), ocekivano);
    QCOMPARE(opsega(), ocekivano);
    // The newest key on the row's disk set must carry the number exactly as given, so " 7" keeps
    // its blank.
    if (ishod == Ishod::Upisano)
        QCOMPARE(jedna(QStringLiteral("SELECT SFK_CosKanal FROM tblSifrarnikKanala WHERE SFK_OpiDisketa = ? "
                                      "ORDER BY SFK_CdiSifrarnikKanala DESC LIMIT 1"), {disketa}).toString(), broj);
}

void TestDMSifrarnik::addedChannelHasItsBaseRange()
{
    qint64 kljuc = 0;
    QCOMPARE(DMSifrarnik::DodajKanal(QStringLiteral("test"), noviKanal(3, QStringLiteral("12"), QStringLiteral("2.5")), opsegOd("3.5", "5.1"),
                                     &kljuc),
             Ishod::Upisano);
    // The out-parameter receives the new channel's key, which must be positive and is then used to
    // find its range.
    QVERIFY(kljuc > 0);
    const QList<DMSifrarnik::Kanal> lista = DMSifrarnik::ADOQSifKanFilPoDis(3);
    QCOMPARE(lista.size(), 1);
    QCOMPARE(lista[0].sfk, kljuc);
    QCOMPARE(lista[0].naziv, QStringLiteral("Glukoza"));
    QCOMPARE(lista[0].komentar, QStringLiteral("našte"));
    QCOMPARE(lista[0].redosledStampe, QStringLiteral("2.5"));
    // Print order is read back as the text "2.5", but SQLite's typeof shows it is stored as a
    // real.
    QCOMPARE(jedna(QStringLiteral("SELECT typeof(SFK_NuiRedosledStampe) FROM tblSifrarnikKanala")).toString(),
             QStringLiteral("real"));
    // The validity date is set to today's date, in ISO form, when the channel is added.
    QCOMPARE(jedna(QStringLiteral("SELECT SFK_VldDatum FROM tblSifrarnikKanala")).toString(),
             QDate::currentDate().toString(Qt::ISODate));

    // The base range is stored under the new channel's key, with the age units and the men's bound
    // kept as passed.
    const QList<DMSifrarnik::Opseg> opsezi = DMSifrarnik::ADOQMaxMinVrednosti(kljuc);
    QCOMPARE(opsezi.size(), 1);
    QCOMPARE(opsezi[0].sfk, kljuc);
    QCOMPARE(opsezi[0].zeneOd, QStringLiteral("3.5"));
    QCOMPARE(opsezi[0].zeneDo, QStringLiteral("5.1"));
    QCOMPARE(opsezi[0].vremeDo, QStringLiteral("godina"));
    QCOMPARE(opsezi[0].muskarciDo, QStringLiteral("6.5"));
}

void TestDMSifrarnik::failedAddWritesNothing()
{
    // The base range cannot be written: the channel must not stay behind without it.
    kvar(QStringLiteral("tblMaxMinVrednosti"), QStringLiteral("1 = 1"), QStringLiteral("disk full"));
    // Db::Error must escape DodajKanal. Afterwards both tables are empty and no transaction is
    // left open, so the channel insert was undone together with the failed range.
    QVERIFY_THROWS_EXCEPTION(Db::Error, DMSifrarnik::DodajKanal(QStringLiteral("test"), noviKanal(1, "9"), opsegOd("1", "2")));
    QCOMPARE(kanala(), 0);
    QCOMPARE(opsega(), 0);
    QVERIFY(!Db::inTransaction(baza()));
}

void TestDMSifrarnik::changeKeepsItsOwnNumberAndRefusesAnothers()
{
    qint64 sedam = 0, osam = 0;
    QCOMPARE(DMSifrarnik::DodajKanal(QStringLiteral("test"), noviKanal(1, "7"), opsegOd("1", "2"), &sedam), Ishod::Upisano);
    QCOMPARE(DMSifrarnik::DodajKanal(QStringLiteral("test"), noviKanal(1, "8"), opsegOd("1", "2"), &osam), Ishod::Upisano);
    DMSifrarnik::Opseg drugi = opsegOd("7", "8");
    drugi.sfk = sedam;
    // Channel 7 is given a second range so the test can show which of its two ranges IzmeniKanal
    // rewrites.
    QCOMPARE(DMSifrarnik::DodajOpseg(QStringLiteral("test"), drugi), Ishod::Upisano);

    // Keeping its own number is no duplicate; the base range is the first row, not the second.
    DMSifrarnik::Kanal k = noviKanal(1, "7");
    k.sfk = sedam;
    k.naziv = QStringLiteral("Glukoza u krvi");
    // Keeping its own number 7 is accepted, because the duplicate check skips the channel's own
    // row. The range passed replaces the first row: zeneOd becomes 3, while the second row keeps
    // 7.
    QCOMPARE(DMSifrarnik::IzmeniKanal(QStringLiteral("test"), k, opsegOd("3", "6")), Ishod::Upisano);
    QCOMPARE(DMSifrarnik::ADOQSifKanFilPoDis(1)[0].naziv, QStringLiteral("Glukoza u krvi"));
    const QList<DMSifrarnik::Opseg> opsezi = DMSifrarnik::ADOQMaxMinVrednosti(sedam);
    QCOMPARE(opsezi.size(), 2);
    QCOMPARE(opsezi[0].zeneOd, QStringLiteral("3"));
    QCOMPARE(opsezi[1].zeneOd, QStringLiteral("7"));

    // Another channel's number on the same disk set: nothing written.
    k.kanal = QStringLiteral("8");
    k.naziv = QStringLiteral("Promenjeno");
    // Number 8 belongs to the other channel on disk set 1, so the result is Duplikat, and neither
    // the name nor the base range is changed.
    QCOMPARE(DMSifrarnik::IzmeniKanal(QStringLiteral("test"), k, opsegOd("9", "9")), Ishod::Duplikat);
    QCOMPARE(DMSifrarnik::ADOQSifKanFilPoDis(1)[0].naziv, QStringLiteral("Glukoza u krvi"));
    QCOMPARE(DMSifrarnik::ADOQMaxMinVrednosti(sedam)[0].zeneOd, QStringLiteral("3"));

    // A channel deleted meanwhile.
    k.sfk = 9999;
    k.kanal = QStringLiteral("99");
    // A key with no row gives NePostoji, and the range count stays 3 (two for channel 7, one for
    // channel 8), so nothing was added.
    QCOMPARE(DMSifrarnik::IzmeniKanal(QStringLiteral("test"), k, opsegOd("1", "1")), Ishod::NePostoji);
    QCOMPARE(opsega(), 3);
}

void TestDMSifrarnik::deleteTakesItsRanges()
{
    qint64 sedam = 0, osam = 0;
    DMSifrarnik::DodajKanal(QStringLiteral("test"), noviKanal(1, "7"), opsegOd("1", "2"), &sedam);
    DMSifrarnik::DodajKanal(QStringLiteral("test"), noviKanal(1, "8"), opsegOd("1", "2"), &osam);
    DMSifrarnik::Opseg drugi = opsegOd("7", "8");
    drugi.sfk = sedam;
    DMSifrarnik::DodajOpseg(QStringLiteral("test"), drugi);
    // Deleting channel 7 removes both of its ranges; channel 8 and its single range remain.
    DMSifrarnik::BrisiKanal(QStringLiteral("test"), sedam);
    QCOMPARE(kanala(), 1);
    QCOMPARE(broj(QStringLiteral("SELECT count(*) FROM tblMaxMinVrednosti WHERE MAX_CdiSifrarnikKanala = ?"), {sedam}), 0);
    QCOMPARE(broj(QStringLiteral("SELECT count(*) FROM tblMaxMinVrednosti WHERE MAX_CdiSifrarnikKanala = ?"), {osam}), 1);
}

void TestDMSifrarnik::rangesAreAddedChangedAndTheLastOneKept()
{
    qint64 sfk = 0;
    DMSifrarnik::DodajKanal(QStringLiteral("test"), noviKanal(1, "7"), opsegOd("1", "2"), &sfk);
    // maxCdi is the range row's own key; row 0 is the base range written by DodajKanal.
    const qint64 prvi = DMSifrarnik::ADOQMaxMinVrednosti(sfk)[0].maxCdi;
    // The only range stays.
    QCOMPARE(DMSifrarnik::BrisiOpseg(QStringLiteral("test"), prvi), Ishod::PoslednjiOpseg);
    // The refused delete leaves the single range in place.
    QCOMPARE(opsega(), 1);

    DMSifrarnik::Opseg o = opsegOd("7", "8");
    o.sfk = sfk;
    // Ages run from 2 weeks to 1 year; each bound has its own unit field, and both units are
    // stored as given.
    o.starostOd = QStringLiteral("2");
    o.vremeOd = QStringLiteral("nedelja");
    o.starostDo = QStringLiteral("1");
    o.vremeDo = QStringLiteral("godina");
    QCOMPARE(DMSifrarnik::DodajOpseg(QStringLiteral("test"), o), Ishod::Upisano);
    QList<DMSifrarnik::Opseg> lista = DMSifrarnik::ADOQMaxMinVrednosti(sfk);
    QCOMPARE(lista.size(), 2);
    QCOMPARE(lista[1].vremeOd, QStringLiteral("nedelja"));
    QCOMPARE(lista[1].starostDo, QStringLiteral("1"));

    // IzmeniOpseg selects the row by its range key, so the key read back from the list must be set
    // first.
    o.maxCdi = lista[1].maxCdi;
    o.zeneDo = QStringLiteral("9.25");
    QCOMPARE(DMSifrarnik::IzmeniOpseg(QStringLiteral("test"), o), Ishod::Upisano);
    QCOMPARE(DMSifrarnik::ADOQMaxMinVrednosti(sfk)[1].zeneDo, QStringLiteral("9.25"));

    // The base range may go while another remains; the next becomes the base range.
    QCOMPARE(DMSifrarnik::BrisiOpseg(QStringLiteral("test"), prvi), Ishod::Upisano);
    lista = DMSifrarnik::ADOQMaxMinVrednosti(sfk);
    QCOMPARE(lista.size(), 1);
    QCOMPARE(lista[0].zeneDo, QStringLiteral("9.25"));
    // Deleting a range key that is already gone gives NePostoji, even though the channel is now
    // down to one range.
    QCOMPARE(DMSifrarnik::BrisiOpseg(QStringLiteral("test"), prvi), Ishod::NePostoji);

    DMSifrarnik::Opseg bezKanala = o;
    bezKanala.sfk = 4242;
    // A range for a channel key with no row is refused with NePostoji.
    QCOMPARE(DMSifrarnik::DodajOpseg(QStringLiteral("test"), bezKanala), Ishod::NePostoji);
}

using Mapiranje = DMSifrarnik::Mapiranje;
Q_DECLARE_METATYPE(QList<Mapiranje>)

void TestDMSifrarnik::mappingIsCheckedBeforeItIsStored_data()
{
    QTest::addColumn<QList<Mapiranje>>("rows");
    QTest::addColumn<int>("badRow"); // -1: may be stored
    QTest::addColumn<QString>("message");
    // An empty list is valid, and the bad row comes back as -1.
    QTest::newRow("none") << QList<Mapiranje>{} << -1 << "";
    // Codes only need to be unique per analyser; the same code on analysers 2 and 3 is allowed.
    QTest::newRow("two analysers, the same code")
        << QList<Mapiranje>{{2, "GLU", "201"}, {3, "GLU", "202"}} << -1 << "";
    QTest::newRow("a code twice for one analyser, letter case aside")
        << QList<Mapiranje>{{2, "GLU", "201"}, {2, "CA", "202"}, {2, " glu", "203"}} << 2 << "već mapiran";
    // A code of blanks only counts as no code.
    QTest::newRow("no code") << QList<Mapiranje>{{2, "GLU", "201"}, {2, "  ", "202"}} << 1 << "kod testa";
    QTest::newRow("no channel") << QList<Mapiranje>{{2, "GLU", ""}} << 0 << "kanal";
    // The analyser number must fall within the known range, so 0 and 9 are both refused.
    QTest::newRow("analyser 0") << QList<Mapiranje>{{0, "GLU", "201"}} << 0 << "Analizator";
    QTest::newRow("analyser beyond the last") << QList<Mapiranje>{{9, "GLU", "201"}} << 0 << "Analizator";
    // A code of 51 characters is refused, and the message names the 50-character limit.
    QTest::newRow("a code too long") << QList<Mapiranje>{{2, QString(51, u'A'), "201"}} << 0 << "50 znakova";
}

void TestDMSifrarnik::mappingIsCheckedBeforeItIsStored()
{
    QFETCH(QList<Mapiranje>, rows);
    QFETCH(int, badRow);
    QFETCH(QString, message);
    // Seeded with 99, so the test proves ProveriMapiranje writes -1 for a valid list instead of
    // leaving the value untouched.
    int red = 99;
    const QString greska = DMSifrarnik::ProveriMapiranje(rows, &red);
    QCOMPARE(red, badRow);
    // An empty message means the list may be stored; for those rows the expected message is empty
    // too, so the contains check passes.
    QCOMPARE(greska.isEmpty(), badRow < 0);
    QVERIFY2(greska.contains(message), qPrintable(greska));
}

// The window's rows replace what was there; codes and channels are kept without the blanks
// around them.
void TestDMSifrarnik::mappingIsReplacedAsAWhole()
{
    // The rows come back with CA before GLU, not in the order they were saved.
    DMSifrarnik::SnimiMapiranje(QStringLiteral("test"), {{2, "GLU", "201"}, {2, "CA", "202"}});
    QCOMPARE(DMSifrarnik::MapiranjeTestova(), (QList<Mapiranje>{{2, "CA", "202"}, {2, "GLU", "201"}}));
    // The second save replaces both earlier rows, and the blanks around the code and the channel
    // are dropped.
    DMSifrarnik::SnimiMapiranje(QStringLiteral("test"), {{3, " K ", " 205 "}});
    QCOMPARE(DMSifrarnik::MapiranjeTestova(), (QList<Mapiranje>{{3, "K", "205"}}));
    // Saving an empty list clears every mapping.
    DMSifrarnik::SnimiMapiranje(QStringLiteral("test"), {});
    QVERIFY(DMSifrarnik::MapiranjeTestova().isEmpty());
}

QTEST_GUILESS_MAIN(TestDMSifrarnik)
#include "test_dm_sifrarnik.moc"
