// Release after validation: who may validate and release, the states a header goes through,
// its return to "primljen" (marked corrected) when a rerun or a hand entry changes a released
// result, the reviewer's note that a delta mark asks for, and one audit row per step in the
// step's own transaction.
#include "PatientsFixture.h"

#include "DbQuery.h"
#include "RevizijaOpis.h"
#include "day/UIzdavanje.h"
#include "patients/UDrzaniSkupovi.h"
#include "reference/UAnalizePodaci.h"

#include <QtTest>

using namespace patients;
using Izdavanje::Odbijanje;
using Korisnici::Korisnik;
using Korisnici::Uloga;

// Odbijanje and std::optional<Korisnik> are both data columns, so each needs a metatype
// declaration before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(Odbijanje)
Q_DECLARE_METATYPE(std::optional<Korisnik>)

namespace {
// The code doubles as the display name, so the expected audit and state texts read "dr1" whichever
// of the two fields the code under test writes.
Korisnik korisnik(Uloga uloga, const QString& sifra = QStringLiteral("dr1"), bool aktivan = true)
{
    Korisnik k;
    k.sifra = sifra;
    k.ime = sifra;
    k.uloga = uloga;
    k.aktivan = aktivan;
    return k;
}

// Patient P1 with one header of GLU 5.5 and UREA 7.1 on disk set 1; the header's key.
qint64 danP1()
{
    izvrsi(QStringLiteral("INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, PAC_DssPol,"
                          " PAC_VldDatumRodjenja) VALUES ('P1', 'Ana', 'Anić', 'ženski', '1980-01-01')"));
    // The new header's key is bound below once for each item's placeholder, so both items belong
    // to it.
    const qint64 z = izvrsi(QStringLiteral("INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosIdentNo) VALUES ('P1')"))
                         .lastInsertId()
                         .toLongLong();
    // Channel 1 has no flag and channel 2 has the H flag, both on disk set 1.
    izvrsi(QStringLiteral("INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova, SRT_CosKanal,"
                          " SRT_CosRezultat, SRT_CosPatVred, SRT_OpiDisketa) VALUES (?, '1', '5.5', '', 1),"
                          " (?, '2', '7.1', 'H', 1)"),
           {z, z});
    return z;
}

QString stanjeP1()
{
    // Joins state, checker, releaser and the corrected flag with '/', writing '-' for a null
    // person, so an untouched header reads "primljen/-/-/0"; if P1 has several headers they come
    // out in key order, separated by blanks.
    return kolona(QStringLiteral("SELECT ZRT_DssStanje || '/' || ifnull(ZRT_DssProverio, '-') || '/' ||"
                                 " ifnull(ZRT_DssIzdao, '-') || '/' || ZRT_OplIspravljen"
                                 " FROM tblZaglavljeRezultataTestova WHERE ZRT_CosIdentNo = 'P1'"
                                 " ORDER BY ZRT_CdiZaglavljeRezultataTestova"))
        .join(QLatin1Char(' '));
}

// An audit row of the validation of sample P1, as revizija() reads it.
QString red(const char* koIVrsta)
{
    // The expected audit line is user and kind, then the subject PredmetUzorka gives for sample P1
    // on today's date, in the same order revizija() joins the three columns; the row must
    // therefore be written on the same calendar day.
    return QLatin1String(koIVrsta) + QLatin1Char(' ') + Revizija::PredmetUzorka(QStringLiteral("P1"), QDate::currentDate());
}

QStringList revizija()
{
    // Rows are read in key order, so the lists compared below also check the order of the steps.
    return kolona(QStringLiteral("SELECT REV_DssKorisnik || ' ' || REV_DssVrsta || ' ' || REV_DssPredmet"
                                 " FROM tblRevizija ORDER BY REV_CdiRevizija"));
}

qint64 stavka(const QString& kanal)
{
    // The item with the lowest key on the channel, used to validate one item or to change it by
    // hand.
    return jedna(QStringLiteral("SELECT SRT_CdiStavkeRezulataTestova FROM tblStavkeRezultataTestova"
                                " WHERE SRT_CosKanal = ? ORDER BY SRT_CdiStavkeRezulataTestova LIMIT 1"),
                 {kanal})
        .toLongLong();
}
} // namespace

class TestIzdavanje : public QObject
{
    Q_OBJECT
private slots:
    // Each test function and each data row gets a new Folder with an empty database, and cleanup
    // drops it.
    void init() { f = std::make_unique<Folder>(); }
    void cleanup() { f.reset(); }

    void settingIsOffUntilTurnedOnAndAudited();
    void whoMayValidateAndRelease_data();
    void whoMayValidateAndRelease();
    void releaseRule_data();
    void releaseRule();
    void selectedThenAllThenReleased();
    void changeAfterReleaseReturnsToReceived_data();
    void changeAfterReleaseReturnsToReceived();
    void deltaMarkWithoutNoteIsNotReleased();
    void failedAuditRowLeavesTheStateAsItWas();

private:
    std::unique_ptr<Folder> f;
};

void TestIzdavanje::settingIsOffUntilTurnedOnAndAudited()
{
    // Release after validation is off in a new database; the first Postavi writes one audit row,
    // and the second, which changes nothing, must write none, so exactly one row is expected.
    QVERIFY(!Izdavanje::Ukljuceno(baza()));
    Izdavanje::Postavi(baza(), true, QStringLiteral("admin"));
    QVERIFY(Izdavanje::Ukljuceno(baza()));
    Izdavanje::Postavi(baza(), true, QStringLiteral("admin")); // no change, no row
    QCOMPARE(revizija(), QStringList{QStringLiteral("admin podešavanja Rezultati se izdaju tek posle provere")});
}

void TestIzdavanje::whoMayValidateAndRelease_data()
{
    QTest::addColumn<std::optional<Korisnik>>("ko");
    QTest::addColumn<Odbijanje>("odbijeno");
    QTest::addColumn<QString>("stanje");
    QTest::addColumn<QStringList>("redovi");
    // Every refusal must leave the header exactly as it was received.
    const QString primljen = QStringLiteral("primljen/-/-/0");
    QTest::newRow("nobody signed in") << std::optional<Korisnik>() << Odbijanje::NikoNijePrijavljen << primljen
                                      << QStringList();
    QTest::newRow("technician") << std::optional(korisnik(Uloga::Tehnicar, "teh")) << Odbijanje::NemaPravo
                                << primljen << QStringList();
    QTest::newRow("administrator") << std::optional(korisnik(Uloga::Administrator, "adm")) << Odbijanje::NemaPravo
                                   << primljen << QStringList();
    // An inactive physician is refused with NemaPravo, the same as a role that may not validate.
    QTest::newRow("inactive physician") << std::optional(korisnik(Uloga::Lekar, "dr1", false))
                                        << Odbijanje::NemaPravo << primljen << QStringList();
    // With the last argument true, validation releases in the same call, so one physician is both
    // checker and releaser, and each step writes its own audit row in order.
    QTest::newRow("physician") << std::optional(korisnik(Uloga::Lekar, "dr1")) << Odbijanje::Nema
                               << QStringLiteral("izdat/dr1/dr1/0")
                               << QStringList{red("dr1 provera"),
                                              red("dr1 izdavanje")};
}

void TestIzdavanje::whoMayValidateAndRelease()
{
    QFETCH(std::optional<Korisnik>, ko);
    QFETCH(Odbijanje, odbijeno);
    danP1();
    // An empty item list validates the whole header, and true asks for release at once.
    const Izdavanje::Ishod ishod = Izdavanje::Proveri(baza(), ko, QStringLiteral("P1"), {}, QString(), true);
    // After a successful Proveri the header is already released, so a second, separate Izdaj finds
    // nothing and must answer NistaZaIzdavanje; any refusal must come back unchanged.
    QCOMPARE(ishod.odbijeno, odbijeno);
    QTEST(stanjeP1(), "stanje");
    QTEST(revizija(), "redovi");
    // The separate release asks the same.
    QCOMPARE(Izdavanje::Izdaj(baza(), ko, QStringLiteral("P1"), QString()).odbijeno,
             odbijeno == Odbijanje::Nema ? Odbijanje::NistaZaIzdavanje : odbijeno);
}

void TestIzdavanje::releaseRule_data()
{
    QTest::addColumn<QStringList>("oznake");
    QTest::addColumn<QString>("napomena");
    QTest::addColumn<bool>("moze");
    // Each string holds one item's marks; only a D, even next to other flags, requires a note.
    QTest::newRow("no marks") << QStringList{"", ""} << QString() << true;
    QTest::newRow("high and low only") << QStringList{"H", "LL"} << QString() << true;
    QTest::newRow("delta without note") << QStringList{"", "D"} << QString() << false;
    QTest::newRow("delta with a high flag") << QStringList{"HD"} << QString() << false;
    // A note made only of blanks counts as no note.
    QTest::newRow("delta, blank note") << QStringList{"D"} << QStringLiteral("  ") << false;
    QTest::newRow("delta with note") << QStringList{"D"} << QStringLiteral("ponovljeno, potvrđeno") << true;
    // With no items there is nothing to block, so release is allowed.
    QTest::newRow("nothing to release") << QStringList() << QString() << true;
}

void TestIzdavanje::releaseRule()
{
    QFETCH(QStringList, oznake);
    QFETCH(QString, napomena);
    QTEST(Izdavanje::MozeIzdati(oznake, napomena), "moze");
}

void TestIzdavanje::selectedThenAllThenReleased()
{
    danP1();
    const auto dr = std::optional(korisnik(Uloga::Lekar));
    // Validating only the channel 1 item counts one item but no header, and the header stays
    // primljen.
    Izdavanje::Ishod i = Izdavanje::Proveri(baza(), dr, QStringLiteral("P1"), {stavka("1")}, QString(), false);
    QCOMPARE(i.provereneStavke, 1);
    QCOMPARE(i.proverenaZaglavlja, 0);
    QCOMPARE(stanjeP1(), QStringLiteral("primljen/-/-/0"));

    // An empty selection then validates what is left (one more item), moves the header to proveren
    // and stores the note as the validation comment; false means it is not released yet.
    i = Izdavanje::Proveri(baza(), dr, QStringLiteral("P1"), {}, QStringLiteral("u redu"), false);
    QCOMPARE(i.provereneStavke, 1);
    QCOMPARE(stanjeP1(), QStringLiteral("proveren/dr1/-/0"));
    QCOMPARE(jedna(QStringLiteral("SELECT ZRT_DssKomentarProvere FROM tblZaglavljeRezultataTestova")).toString(),
             QStringLiteral("u redu"));
    // Nothing left to validate.
    QCOMPARE(Izdavanje::Proveri(baza(), dr, QStringLiteral("P1"), {}, QString(), false).odbijeno,
             Odbijanje::NistaZaProveru);

    // A second physician may release what the first one validated, so the state names dr1 as
    // checker and dr2 as releaser.
    const auto dr2 = std::optional(korisnik(Uloga::Lekar, QStringLiteral("dr2")));
    QCOMPARE(Izdavanje::Izdaj(baza(), dr2, QStringLiteral("P1"), QString()).izdataZaglavlja, 1);
    QCOMPARE(stanjeP1(), QStringLiteral("izdat/dr1/dr2/0"));
    // One validation row for each Proveri call that validated something, then the release row, in
    // that order.
    QCOMPARE(revizija(), (QStringList{red("dr1 provera"), red("dr1 provera"),
                                      red("dr2 izdavanje")}));
}

void TestIzdavanje::changeAfterReleaseReturnsToReceived_data()
{
    QTest::addColumn<QString>("promena");
    QTest::addColumn<QString>("stanje");
    // The first four rows change a released result and must send the header back to primljen with
    // the corrected flag 1; the last two change no result and must leave it released.
    QTest::newRow("rerun joined") << "rerun" << "primljen/-/-/1";
    QTest::newRow("hand entry added") << "dodaj" << "primljen/-/-/1";
    QTest::newRow("hand entry changed") << "izmeni" << "primljen/-/-/1";
    QTest::newRow("hand entry removed") << "obrisi" << "primljen/-/-/1";
    QTest::newRow("same value written again") << "isto" << "izdat/dr1/dr1/0";
    QTest::newRow("print mark turned over") << "stampa" << "izdat/dr1/dr1/0";
}

void TestIzdavanje::changeAfterReleaseReturnsToReceived()
{
    QFETCH(QString, promena);
    danP1();
    const auto dr = std::optional(korisnik(Uloga::Lekar));
    // Validating and releasing first means every row starts from a released header.
    QCOMPARE(Izdavanje::Proveri(baza(), dr, QStringLiteral("P1"), {}, QString(), true).izdataZaglavlja, 1);
    const qint64 pacijent = jedna(QStringLiteral("SELECT PAC_CdiPacijenti FROM tblPacijenti")).toLongLong();
    if (promena == QLatin1String("rerun")) {
        // A held duplicate set for P1 with channel 1 at 6.0, joined as a rerun.
        const qint64 drzan = drzaniDuplikat(QStringLiteral("P1"), {{QStringLiteral("1"), QStringLiteral("6.0")}});
        QVERIFY(DrzaniSkupovi::Pridruzi(drzan, QStringLiteral("test")).greska.isEmpty());
    } else if (promena == QLatin1String("dodaj")) {
        QCOMPARE(AnalizePodaci::Dodaj(pacijent, {QStringLiteral("1"), 3, {}}, QStringLiteral("4.4"), QStringLiteral("test")).stanje,
                 AnalizePodaci::Ishod::Upisano);
    } else if (promena == QLatin1String("izmeni")) {
        QCOMPARE(AnalizePodaci::Izmeni(pacijent, stavka("1"), {QStringLiteral("1"), 1, {}}, QStringLiteral("5.9"),
                                       QStringLiteral("test"))
                     .stanje,
                 AnalizePodaci::Ishod::Upisano);
    } else if (promena == QLatin1String("obrisi")) {
        QCOMPARE(AnalizePodaci::Obrisi(pacijent, stavka("2"), QStringLiteral("test")).stanje, AnalizePodaci::Ishod::Upisano);
    } else if (promena == QLatin1String("isto")) {
        // Every result is written onto itself: the row is updated but no value changes, so it must
        // not count as a change.
        izvrsi(QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_CosRezultat = SRT_CosRezultat"));
    } else {
        // Only the print mark changes, not a result.
        izvrsi(QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_OplZaStampu = 0"));
    }
    QTEST(stanjeP1(), "stanje");
    // Only the rows that went back to primljen are validated again; the corrected flag stays 1
    // after the new release.
    if (stanjeP1().startsWith(QLatin1String("primljen"))) {
        // Validated again, the report goes out once more, still marked corrected.
        QVERIFY(Izdavanje::Proveri(baza(), dr, QStringLiteral("P1"), {}, QString(), true).izdataZaglavlja > 0);
        QCOMPARE(stanjeP1(), QStringLiteral("izdat/dr1/dr1/1"));
    }
}

void TestIzdavanje::deltaMarkWithoutNoteIsNotReleased()
{
    danP1();
    // A delta mark on channel 1 makes a reviewer's note required before release.
    izvrsi(QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_CosDelta = 'D' WHERE SRT_CosKanal = '1'"));
    const auto dr = std::optional(korisnik(Uloga::Lekar));
    // A snapshot of the database taken through the fixture's stanje(); a refusal must leave it
    // identical.
    const QStringList pre = stanje();
    QCOMPARE(Izdavanje::Proveri(baza(), dr, QStringLiteral("P1"), {}, QString(), true).odbijeno,
             Odbijanje::NedostajeNapomena);
    QCOMPARE(stanje(), pre);
    const Izdavanje::Ishod i =
        Izdavanje::Proveri(baza(), dr, QStringLiteral("P1"), {}, QStringLiteral("razlika potvrđena"), true);
    QCOMPARE(i.odbijeno, Odbijanje::Nema);
    QCOMPARE(stanjeP1(), QStringLiteral("izdat/dr1/dr1/0"));
}

void TestIzdavanje::failedAuditRowLeavesTheStateAsItWas()
{
    danP1();
    // INSERTs into tblRevizija are made to fail; because the audit row is written in the step's
    // own transaction, the state change must roll back with it.
    pokvari(QStringLiteral("tblRevizija"), QStringLiteral("INSERT"));
    const QStringList pre = stanje();
    const auto dr = std::optional(korisnik(Uloga::Lekar));
    // The failed audit insert surfaces as a Db::Error thrown out of Proveri.
    QVERIFY_THROWS_EXCEPTION(Db::Error, Izdavanje::Proveri(baza(), dr, QStringLiteral("P1"), {}, QString(), true));
    QCOMPARE(stanje(), pre);
}

QTEST_MAIN(TestIzdavanje)
#include "test_izdavanje.moc"
