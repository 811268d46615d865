// Critical results wait for their acknowledgement: it needs to whom, by whom and the
// read-back; it is recorded once; the waiting ones are announced again at an interval
// (a given clock, no waiting); the band over the main window shows them and asks.
#include "IntakeFixtures.h"
#include "Schema.h"
#include "TestSupport.h"
#include "day/UKriticniRezultati.h"
#include "day/UKriticniRezultatiProzor.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace intake;

namespace {
// Adds a header and item pair with the flag given, so tests can make items that are already HH, LL
// or H without running an evaluation. Returns the new item's key, relying on keys growing with
// each insert.
qint64 stavka(const QString& ident, const QString& rezultat, const QString& zastava)
{
    izvrsi(QStringLiteral("INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosIdentNo) VALUES (?)"), {ident});
    izvrsi(QStringLiteral("INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova, SRT_CosKanal,"
                          " SRT_OpiDisketa, SRT_CosRezultat, SRT_CosPatVred) VALUES ((SELECT max("
                          "ZRT_CdiZaglavljeRezultataTestova) FROM tblZaglavljeRezultataTestova), '10', 1, ?, ?)"),
           {rezultat, zastava});
    return jedna(QStringLiteral("SELECT max(SRT_CdiStavkeRezulataTestova) FROM tblStavkeRezultataTestova")).toLongLong();
}

// A fixed moment that every acknowledgement and clock in these tests starts from, so stored times
// can be compared as text.
const QDateTime kPocetak(QDate(2026, 3, 2), QTime(10, 0));
} // namespace

class TestKriticniRezultati : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void acknowledgementNeedsEveryPart_data();
    void acknowledgementNeedsEveryPart();
    void acknowledgementIsRecordedOnce();
    void announcedAtOnceThenAtTheInterval();
    void bandShowsAsksAndGoesWhenAllAreAcknowledged();

private:
    // Each test gets its own folder and database. init makes them, and cleanup closes the
    // connection before the folder is released.
    std::unique_ptr<TestFolder> folder;
};

void TestKriticniRezultati::init()
{
    folder = std::make_unique<TestFolder>();
    folder->createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    const int sfk = kanal(1, QStringLiteral("10"));
    // The channel gets a name and units because both the waiting list and the band's text show
    // them.
    izvrsi(QStringLiteral("UPDATE tblSifrarnikKanala SET SFK_DssNaziv = 'Kalijum', SFK_CosJedinice = 'mmol/L'"
                          " WHERE SFK_CdiSifrarnikKanala = ?"),
           {sfk});
    // Patient 101 is the one whose name the waiting list and band show. Identifier 999 is left
    // without a patient row.
    pacijent(QStringLiteral("101"), QStringLiteral("ženski"), QDate(1980, 1, 1));
}

void TestKriticniRezultati::cleanup()
{
    Db::close(QStringLiteral("Zirevor902.mdb"));
    folder.reset();
}

void TestKriticniRezultati::acknowledgementNeedsEveryPart_data()
{
    QTest::addColumn<QString>("javljeno");
    QTest::addColumn<QString>("javio");
    QTest::addColumn<bool>("procitano");
    QTest::addColumn<int>("ishod");
    // Each incomplete row is missing one part, and the outcome names which part; blanks alone
    // count as empty.
    QTest::newRow("complete") << "dr Petrović" << "Ana" << true << int(Kriticni::Ishod::Upisano);
    QTest::newRow("to nobody") << "" << "Ana" << true << int(Kriticni::Ishod::BezKome);
    QTest::newRow("blanks are nobody") << "   " << "Ana" << true << int(Kriticni::Ishod::BezKome);
    QTest::newRow("by nobody") << "dr Petrović" << " " << true << int(Kriticni::Ishod::BezKoJavio);
    QTest::newRow("not read back") << "dr Petrović" << "Ana" << false << int(Kriticni::Ishod::NijeProcitano);
}

void TestKriticniRezultati::acknowledgementNeedsEveryPart()
{
    QFETCH(QString, javljeno);
    QFETCH(QString, javio);
    QFETCH(bool, procitano);
    QFETCH(int, ishod);
    const qint64 k = stavka(QStringLiteral("101"), QStringLiteral("7.1"), QStringLiteral("HH"));
    const Kriticni::Potvrda p{javljeno, javio, procitano, kPocetak};
    // Proveri judges the acknowledgement without writing. Potvrdi must give the same outcome and
    // write only on Upisano.
    QCOMPARE(int(Kriticni::Proveri(p)), ishod);
    QCOMPARE(int(Kriticni::Potvrdi(baza(), k, p, QStringLiteral("test"))), ishod);
    // Only a complete acknowledgement takes the result off the list.
    QCOMPARE(Kriticni::Nepotvrdjeni(baza()).size(), ishod == int(Kriticni::Ishod::Upisano) ? 0 : 1);
}

void TestKriticniRezultati::acknowledgementIsRecordedOnce()
{
    // Three critical items and one plain H. The item for 999 has no patient row, but its LL still
    // counts.
    const qint64 hh = stavka(QStringLiteral("101"), QStringLiteral("7.1"), QStringLiteral("HH"));
    const qint64 ll = stavka(QStringLiteral("101"), QStringLiteral("1.8"), QStringLiteral("LL"));
    const qint64 h = stavka(QStringLiteral("101"), QStringLiteral("5.5"), QStringLiteral("H"));
    stavka(QStringLiteral("999"), QStringLiteral("0.9"), QStringLiteral("LL")); // no patient: still critical

    QList<Kriticni::Rezultat> cekaju = Kriticni::Nepotvrdjeni(baza());
    // Only the HH and the two LL items wait, in the order they were stored; the H needs no
    // acknowledgement.
    QCOMPARE(cekaju.size(), 3);
    QCOMPARE(cekaju[0].stavka, hh);
    QCOMPARE(cekaju[0].pacijent, QStringLiteral("Prezime Ime"));
    QCOMPARE(cekaju[0].naziv, QStringLiteral("Kalijum"));
    QCOMPARE(cekaju[0].jedinice, QStringLiteral("mmol/L"));
    QCOMPARE(cekaju[1].zastava, QStringLiteral("LL"));
    // For the item without a patient the name stays empty, and the item is still listed.
    QCOMPARE(cekaju[2].pacijent, QString());

    // The blanks around the recipient are trimmed before storing, as the read-back below shows.
    const Kriticni::Potvrda p{QStringLiteral(" dr Petrović "), QStringLiteral("Ana"), true, kPocetak};
    QCOMPARE(Kriticni::Potvrdi(baza(), hh, p, QStringLiteral("test")), Kriticni::Ishod::Upisano);
    // The four acknowledgement columns are joined with bars: the trimmed recipient, the reporter,
    // kPocetak as text with milliseconds, and the read-back stored as 1.
    QCOMPARE(jedna(QStringLiteral("SELECT SRT_DssKriticnoJavljeno || '|' || SRT_DssKriticnoJavio || '|' ||"
                                  " SRT_VltKriticnoPotvrda || '|' || SRT_OplKriticnoProcitano"
                                  " FROM tblStavkeRezultataTestova WHERE SRT_CdiStavkeRezulataTestova = ?"),
                   {hh})
                 .toString(),
             QStringLiteral("dr Petrović|Ana|2026-03-02 10:00:00.000|1"));
    // A second acknowledgement of the same result changes nothing; a plain H needs none.
    QCOMPARE(Kriticni::Potvrdi(baza(), hh, Kriticni::Potvrda{QStringLiteral("neko"), QStringLiteral("drugi"), true,
                                                              kPocetak.addSecs(60)}, QStringLiteral("test")),
             Kriticni::Ishod::NePostoji);
    // The refused second acknowledgement left the first recipient in place.
    QCOMPARE(jedna(QStringLiteral("SELECT SRT_DssKriticnoJavljeno FROM tblStavkeRezultataTestova"
                                  " WHERE SRT_CdiStavkeRezulataTestova = ?"),
                   {hh})
                 .toString(),
             QStringLiteral("dr Petrović"));
    // A plain H is not a waiting critical result, so acknowledging it also gives NePostoji.
    QCOMPARE(Kriticni::Potvrdi(baza(), h, p, QStringLiteral("test")), Kriticni::Ishod::NePostoji);
    cekaju = Kriticni::Nepotvrdjeni(baza());
    QCOMPARE(cekaju.size(), 2);
    QCOMPARE(cekaju[0].stavka, ll);
}

void TestKriticniRezultati::announcedAtOnceThenAtTheInterval()
{
    QDateTime sada = kPocetak;
    // The clock is the lambda over sada, so the test moves time by assigning sada. The interval is
    // 180000 ms, three minutes.
    Kriticni::Najava najava([&] { return sada; }, 3 * 60 * 1000);
    QSignalSpy najave(&najava, &Kriticni::Najava::Najavi);

    // An empty list of waiting keys announces nothing.
    najava.Proveri({});
    QCOMPARE(najave.size(), 0);
    najava.Proveri({1});
    QCOMPARE(najave.size(), 1); // at once
    sada = sada.addSecs(60);
    najava.Proveri({1});
    QCOMPARE(najave.size(), 1); // not yet
    // At 179 seconds after the first announcement, key 1 is still not due. One more second makes
    // exactly three minutes, which is enough.
    sada = sada.addSecs(119);
    najava.Proveri({1});
    QCOMPARE(najave.size(), 1);
    sada = sada.addSecs(1);
    najava.Proveri({1});
    QCOMPARE(najave.size(), 2); // three minutes after the first
    sada = sada.addSecs(10);
    // Key 2 is new, so it is announced at once, even though key 1's next turn is far off.
    najava.Proveri({1, 2});
    QCOMPARE(najave.size(), 3); // a new one is announced at once
    QCOMPARE(najave.last().first().toInt(), 2);
    sada = sada.addSecs(10);
    najava.Proveri({2});
    QCOMPARE(najave.size(), 3); // one acknowledged: the other waits its turn
    // After a check with nothing waiting, the new key 3 is announced at once as well.
    najava.Proveri({});
    sada = sada.addSecs(1);
    najava.Proveri({3});
    QCOMPARE(najave.size(), 4);
}

void TestKriticniRezultati::bandShowsAsksAndGoesWhenAllAreAcknowledged()
{
    ScriptedDialogs dialogs;
    QWidget glavni;
    QDateTime sada = kPocetak;
    // The band hangs on glavni and reads the injected clock, so repeat announcements can be driven
    // without waiting.
    TfrmKriticniRezultati band(&glavni, [&] { return sada; });
    band.Osvezi();
    QVERIFY(band.isHidden());
    QCOMPARE(band.BrojNajava(), 0);

    stavka(QStringLiteral("101"), QStringLiteral("7.1"), QStringLiteral("HH"));
    stavka(QStringLiteral("101"), QStringLiteral("1.8"), QStringLiteral("LL"));
    // Two waiting results show the band. Its text names the first one with patient, channel,
    // value, units and flag, then counts the rest.
    band.Osvezi();
    QVERIFY(!band.isHidden());
    QCOMPARE(band.Tekst(), QStringLiteral("Kritičan rezultat: 101 Prezime Ime, Kalijum 7.1 mmol/L (HH) i još 1"));
    QCOMPARE(band.BrojNajava(), 1);
    // Moving the clock by the band's own repeat interval makes the next Osvezi announce again.
    sada = sada.addSecs(TfrmKriticniRezultati::kPonovoMs / 1000);
    band.Osvezi();
    QCOMPARE(band.BrojNajava(), 2);

    auto* potvrdi = band.findChild<QPushButton*>(QStringLiteral("btnPotvrdi"));
    auto* javljeno = band.findChild<QLineEdit*>(QStringLiteral("edtJavljeno"));
    auto* javio = band.findChild<QLineEdit*>(QStringLiteral("edtJavio"));
    auto* procitano = band.findChild<QCheckBox*>(QStringLiteral("chkProcitano"));
    QVERIFY(potvrdi && javljeno && javio && procitano);
    // A click with nothing filled in is refused, with one dialog asking to whom the result went.
    QTest::mouseClick(potvrdi, Qt::LeftButton);
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Upišite kome je kritičan rezultat javljen.")});
    javljeno->setText(QStringLiteral("dr Petrović"));
    javio->setText(QStringLiteral("Ana"));
    // With recipient and reporter filled but no read-back, the click is refused again and both
    // results still wait.
    QTest::mouseClick(potvrdi, Qt::LeftButton);
    QCOMPARE(dialogs.texts().last(), QStringLiteral("Potvrdite da je primalac pročitao rezultat nazad."));
    QCOMPARE(band.Cekaju().size(), 2);

    procitano->setChecked(true);
    // The complete acknowledgement shows no further dialog, removes the first result and moves the
    // text on to the LL one.
    QTest::mouseClick(potvrdi, Qt::LeftButton);
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(band.Cekaju().size(), 1);
    QCOMPARE(band.Tekst(), QStringLiteral("Kritičan rezultat: 101 Prezime Ime, Kalijum 1.8 mmol/L (LL)"));
    // The reporter stays for the next one; to whom and the read-back are asked anew.
    QCOMPARE(javio->text(), QStringLiteral("Ana"));
    QVERIFY(javljeno->text().isEmpty());
    QVERIFY(!procitano->isChecked());

    javljeno->setText(QStringLiteral("sestra Mira"));
    procitano->setChecked(true);
    // btnPotvrdiClick returns true on success. Once the last result is acknowledged, the band
    // hides.
    QVERIFY(band.btnPotvrdiClick());
    QVERIFY(band.isHidden());
    // Both acknowledgements carry the clock's value after the advance, three minutes past
    // kPocetak. The count of 2 therefore shows that the injected clock stamps them, not the system
    // time.
    QCOMPARE(jedna(QStringLiteral("SELECT count(*) FROM tblStavkeRezultataTestova WHERE SRT_VltKriticnoPotvrda ="
                                  " '2026-03-02 10:03:00.000'")).toInt(),
             2);
}

QTEST_MAIN(TestKriticniRezultati)
#include "test_kriticni_rezultati.moc"
