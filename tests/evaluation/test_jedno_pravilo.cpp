// One rule for the limits a patient's result is judged by: the intake, the re-evaluation,
// the export and the printed report agree on the flag and on the range shown, also for a
// patient of unknown sex or without a usable birth date; and the re-evaluation writes
// exactly what a plain evaluation of each item by that rule gives.
#include "IntakeFixtures.h"
#include "Schema.h"
#include "TestSupport.h"
#include "evaluation/UProvera.h"
#include "evaluation/UProveraPatVred.h"
#include "evaluation/UReferentniOpseg.h"
#include "export/DanZaIzvoz.h"
#include "intake/UDekodiranje.h"
#include "intake/USkladistenjeRezultata.h"
#include "printing/UStampa.h"

#include <QtTest>

#include <memory>

using namespace intake;

namespace {
// KREA, disk set 1, channel 7: 0-18 years and 20-150 years, a gap between them.
void kreatinin()
{
    // Each band carries four values: the women's low and high, then the men's, as the expected
    // ranges in the data rows show. The first band is 45–84 for women and 62–106 for men. The
    // second is 50–90 for women and 55–110 for men.
    const int k = kanal(1, QStringLiteral("7"));
    opseg(k, 0, QStringLiteral("godina"), 18, QStringLiteral("godina"), 45, 84, 62, 106);
    opseg(k, 20, QStringLiteral("godina"), 150, QStringLiteral("godina"), 50, 90, 55, 110);
}

// The print-birth-date flag is stored as 0 or 1. rodjen is stored as given, so it can be NULL or
// text that cannot be read as a date.
void pacijentSa(const QString& ident, const QString& pol, const QVariant& rodjen, bool stampaj)
{
    izvrsi(QStringLiteral("INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, PAC_DssPol, "
                          "PAC_VldDatumRodjenja, PAC_StampajDatRodj) VALUES (?, 'Ime', 'Prezime', ?, ?, ?)"),
           {ident, pol, rodjen, int(stampaj)});
}

// Counted from the real current date, so a patient created with godinaPre(10) is exactly 10 years
// old today.
QString godinaPre(int godina)
{
    return QDate::currentDate().addYears(-godina).toString(Qt::ISODate);
}

// Builds the "low - high" text in the same form as the printed range, so the exported bounds can
// be compared with it.
QString opseg(const QVariant& od, const QVariant& do_)
{
    return od.toString() + QStringLiteral(" - ") + do_.toString();
}
} // namespace

class TestJednoPravilo : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void intakeReevaluationExportAndPrintAgree_data();
    void intakeReevaluationExportAndPrintAgree();
    void reevaluationWritesWhatEachItemGivesByTheRule();

private:
    std::unique_ptr<TestFolder> folder;
};

void TestJednoPravilo::init()
{
    folder = std::make_unique<TestFolder>();
    folder->createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
}

void TestJednoPravilo::cleanup()
{
    Db::close(QStringLiteral("Zirevor902.mdb"));
    folder.reset();
}

void TestJednoPravilo::intakeReevaluationExportAndPrintAgree_data()
{
    QTest::addColumn<QString>("pol");
    QTest::addColumn<QVariant>("rodjen");
    QTest::addColumn<bool>("stampaj");
    QTest::addColumn<QString>("rezultat");
    QTest::addColumn<QString>("zastava");
    // The women's and the men's column can both hold the same range. For a patient whose sex gives
    // no choice, each column shows the range of both sexes together.
    QTest::addColumn<QString>("zene");     // the range printed in the women's column
    QTest::addColumn<QString>("muskarci"); // and in the men's; the exported range is the patient's own

    const QString z = QStringLiteral("ženski"), m = QStringLiteral("muški");
    QTest::newRow("girl of 10 within her range") << z << QVariant(godinaPre(10)) << true << "48" << ""
                                                 << "45.0 - 84.0" << "62.0 - 106.0";
    QTest::newRow("boy of 10 below his range") << m << QVariant(godinaPre(10)) << true << "48" << "L"
                                               << "45.0 - 84.0" << "62.0 - 106.0";
    // Both sexes together take the lowest low and the highest high: 45–106. 107 is over it.
    QTest::newRow("unknown sex: both sexes' range, above") << "" << QVariant(godinaPre(10)) << true << "107" << "H"
                                                           << "45.0 - 106.0" << "45.0 - 106.0";
    // 50 is under the men's low of 62 but inside the combined range, so it gets no flag.
    QTest::newRow("unknown sex: within the men's lower limit") << "" << QVariant(godinaPre(10)) << true << "50" << ""
                                                               << "45.0 - 106.0" << "45.0 - 106.0";
    // "zenski" is not read as a sex and is treated like an unknown one. For a 40-year-old that
    // gives the band 20–150 with both sexes: 50–110.
    QTest::newRow("misspelt sex, adult, below") << "zenski" << QVariant(godinaPre(40)) << true << "49" << "L"
                                                << "50.0 - 110.0" << "50.0 - 110.0";
    // With the birth date switched off, every band counts. Women get 45–90 (45 from the first
    // band, 90 from the second) and men get 55–110. 91 is over the women's 90.
    QTest::newRow("birth date not to be used: all bands") << z << QVariant(godinaPre(40)) << false << "91" << "H"
                                                          << "45.0 - 90.0" << "55.0 - 110.0";
    QTest::newRow("birth date missing") << m << QVariant() << true << "54" << "L" << "45.0 - 90.0"
                                        << "55.0 - 110.0";
    // "1.2.1980" is not an ISO date and is handled like a missing one. 44 is under the women's
    // all-band low of 45.
    QTest::newRow("birth date unreadable") << z << QVariant("1.2.1980") << true << "44" << "L" << "45.0 - 90.0"
                                           << "55.0 - 110.0";
    QTest::newRow("birth date in the future") << m << QVariant(QDate::currentDate().addDays(3).toString(Qt::ISODate))
                                              << true << "111" << "H" << "45.0 - 90.0" << "55.0 - 110.0";
    QTest::newRow("unknown sex, no birth date: widest") << "" << QVariant() << true << "46" << ""
                                                        << "45.0 - 110.0" << "45.0 - 110.0";
    QTest::newRow("unknown sex, no birth date, above") << "" << QVariant() << false << "111" << "H"
                                                       << "45.0 - 110.0" << "45.0 - 110.0";
    // A result that is not a number gets an empty flag, while the range is still the boy's own.
    QTest::newRow("not a number") << m << QVariant(godinaPre(10)) << true << "<5" << "" << "45.0 - 84.0"
                                  << "62.0 - 106.0";
    // Age 19 falls in the gap between 18 and 20. There is no band, so there is no flag and no
    // range anywhere.
    QTest::newRow("age in no band") << m << QVariant(godinaPre(19)) << true << "999" << "" << "" << "";
}

void TestJednoPravilo::intakeReevaluationExportAndPrintAgree()
{
    QFETCH(QString, pol);
    QFETCH(QVariant, rodjen);
    QFETCH(bool, stampaj);
    QFETCH(QString, rezultat);
    QFETCH(QString, zastava);
    QFETCH(QString, zene);
    QFETCH(QString, muskarci);
    kreatinin();
    pacijentSa(QStringLiteral("P1"), pol, rodjen, stampaj);

    // Intake.
    {
        // Intake runs on one decoded message that carries a single channel 7 result for P1.
        TSkladistenjeRezultata s(baza());
        int kontrola = 0;
        const auto o = s.ObradiPoruku(
            Dekodiranje::Dekodiraj(rezultati("N ", "P1", {stavka("7", rezultat.toLatin1())}), QByteArray("\x03")), 1,
            0, kontrola);
        QVERIFY(o.upisana);
    }
    const QString upit = QStringLiteral("SELECT SRT_CosPatVred FROM tblStavkeRezultataTestova");
    QCOMPARE(jedna(upit).toString(), zastava);
    // A result within its range is written as an empty string, not NULL.
    QVERIFY(!jedna(upit).isNull());

    // Re-evaluation, from a flag that is wrong.
    izvrsi(QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_CosPatVred = 'x'"));
    const Provera::Ishod ishod = Provera::PonovnaProvera(QStringLiteral("test"));
    QVERIFY2(ishod.ok, qPrintable(ishod.greska));
    QCOMPARE(ishod.stavki, 1);
    QCOMPARE(jedna(upit).toString(), zastava);

    // Export: the flag with the range it was judged by.
    std::optional<Izvoz::DanZaIzvoz> dan;
    try {
        // ProcitajDan reports failure by throwing Db::Error. Its message becomes the test failure.
        dan = Izvoz::ProcitajDan(baza(), {});
    } catch (const Db::Error& e) {
        QFAIL(qPrintable(e.message()));
    }
    QCOMPARE(dan->brojStavki(), 1);
    const Izvoz::StavkaIzvoza& s = dan->poruke[0].stavke[0];
    QCOMPARE(s.patVred, zastava);
    // Only "muški" picks the men's column. For an unknown sex both columns are equal, so the
    // choice makes no difference there.
    const QString svoj = pol == QStringLiteral("muški") ? muskarci : zene;
    // The bounds are cast to text by SQLite so they read like "45.0", the form the print uses. If
    // either bound is missing, an empty range is expected, which is the age-gap row.
    QCOMPARE(s.donja && s.gornja ? opseg(jedna(QStringLiteral("SELECT CAST(? AS TEXT)"), {*s.donja}),
                                         jedna(QStringLiteral("SELECT CAST(? AS TEXT)"), {*s.gornja}))
                                  : QString(),
             svoj);

    // The printed report shows the same ranges; none other that the channel has.
    const Stampa::Priprema p =
        Stampa::PripremiRezultate(QStringLiteral(LABHOST_TEMPLATES "/StampanjeRezultata.frf"), true);
    QVERIFY2(p.ok, qPrintable(p.greska));
    QStringList tekstovi;
    for (int i = 0; i < p.izvestaj.pageCount(); ++i)
        tekstovi << p.izvestaj.texts(i);
    // These are all the ranges the channel's bands can give. Each must appear in the printout
    // exactly when it is one of the two expected columns, so the gap row prints none of them.
    const QStringList moguci = {"45.0 - 84.0", "62.0 - 106.0", "50.0 - 90.0", "55.0 - 110.0", "45.0 - 106.0",
                                "50.0 - 110.0", "45.0 - 90.0", "45.0 - 110.0"};
    for (const QString& o : moguci)
        QCOMPARE(tekstovi.contains(o), o == zene || o == muskarci);
}

// A day of edge cases judged once by the run and once item by item.
void TestJednoPravilo::reevaluationWritesWhatEachItemGivesByTheRule()
{
    kreatinin();
    // Channel 8 is in the code list but has no range, so its items are judged by the rule with no
    // range.
    const int bez = kanal(1, QStringLiteral("8")); // in the code list, no range
    Q_UNUSED(bez);
    // A second channel 7 on disk set 3 covers every age from 0 days to 150 years, so the disk set
    // decides which ranges apply.
    const int k3 = kanal(3, QStringLiteral("7"));
    opseg(k3, 0, QStringLiteral("dana"), 150, QStringLiteral("godina"), 1, 2, 3, 4);

    struct P {
        const char* ident;
        const char* pol;
        QVariant rodjen;
        bool stampaj;
    };
    const QList<P> pacijenti = {
        {"Z10", "ženski", godinaPre(10), true},   {"M10", "muški", godinaPre(10), true},
        {"X10", "", godinaPre(10), true},         {"Z40", "ženski", godinaPre(40), true},
        {"M19", "muški", godinaPre(19), true},    {"ZOFF", "ženski", godinaPre(40), false},
        {"MNULL", "muški", QVariant(), true},     {"ZBAD", "ženski", QVariant("31.12.1999"), true},
        {"MFUT", "muški", QDate::currentDate().addYears(1).toString(Qt::ISODate), true},
        {"XNULL", "x", QVariant(), false},        {"DVA", "muški", godinaPre(40), true},
        {"dva", "ženski", godinaPre(10), true}, // the same number in other letters: the first counts
    };
    // The 1140 items (12 numbers × 5 channels × 19 results) are committed together.
    izvrsi(QStringLiteral("BEGIN"));
    for (const P& p : pacijenti)
        pacijentSa(QString::fromUtf8(p.ident), QString::fromUtf8(p.pol), p.rodjen, p.stampaj);
    // "dVa" should resolve to DVA, the first matching patient. "NIKO" has no patient, so its items
    // keep their flags.
    const QStringList brojevi = {"Z10", "M10", "X10", "Z40", "M19", "ZOFF", "MNULL", "ZBAD",
                                 "MFUT", "XNULL", "dVa", "NIKO"};
    const QList<QVariant> rezultati = {"30", "44", "48", "50", "62", "85", "91", "107", "111", "-1", "0", "<5",
                                       "5,1", "------", "", QVariant(), " 60 ", "1e2", "4"};
    const QList<QVariant> pre = {QVariant(), "", "H", "L", "x"};
    // Channel 9 on set 1 and channel 7 on set 2 are not set up in this test, so their items stay
    // as they were.
    const QList<std::pair<const char*, int>> kanali = {{"7", 1}, {"8", 1}, {"7", 3}, {"9", 1}, {"7", 2}};
    int n = 0;
    for (const QString& broj : brojevi) {
        izvrsi(QStringLiteral("INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosIdentNo) VALUES (?)"), {broj});
        // n runs over every item, so item i starts with pre[i % 5]. Items 1 and 2 start with NULL
        // and "".
        for (const auto& [kan, disketa] : kanali)
            for (const QVariant& r : rezultati)
                izvrsi(QStringLiteral("INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova, "
                                      "SRT_CosKanal, SRT_OpiDisketa, SRT_CosRezultat, SRT_CosPatVred) VALUES ("
                                      "(SELECT max(ZRT_CdiZaglavljeRezultataTestova) FROM tblZaglavljeRezultataTestova),"
                                      " ?, ?, ?, ?)"),
                       {QString::fromLatin1(kan), disketa, r, pre[n++ % pre.size()]});
    }
    izvrsi(QStringLiteral("COMMIT"));

    // Item by item: the patient of the number (the first one, letter case ignored), the
    // channel of the disk set, the rule; items without either keep what they had.
    QStringList ocekivane;
    int posecenih = 0;
    {
        TProveraPatVred provera(baza());
        QSqlQuery q(baza());
        QVERIFY(q.exec(QStringLiteral("SELECT h.ZRT_CosIdentNo, i.SRT_CosKanal, i.SRT_OpiDisketa, i.SRT_CosRezultat,"
                                      " i.SRT_CosPatVred FROM tblStavkeRezultataTestova i"
                                      " JOIN tblZaglavljeRezultataTestova h"
                                      " ON h.ZRT_CdiZaglavljeRezultataTestova = i.SRT_CdiZaglavljeRezultataTestova"
                                      " ORDER BY i.SRT_CdiStavkeRezulataTestova")));
        while (q.next()) {
            QSqlQuery p(baza());
            // Mirrors the run's choice of patient: the lowest PAC_CdiPacijenti among rows with the
            // number.
            QVERIFY(p.prepare(QStringLiteral("SELECT PAC_DssPol, PAC_VldDatumRodjenja, PAC_StampajDatRodj FROM "
                                             "tblPacijenti WHERE PAC_CosIdentNo = ? ORDER BY PAC_CdiPacijenti LIMIT 1")));
            p.addBindValue(q.value(0));
            QVERIFY(p.exec());
            const bool uSifrarniku = broj(QStringLiteral("SELECT count(*) FROM tblSifrarnikKanala "
                                                         "WHERE SFK_CosKanal = ? AND SFK_OpiDisketa = ?"),
                                          {q.value(1), q.value(2)}) > 0;
            // A channel that KanalZa does not find becomes a default Kanal. Its flag is only used
            // when the channel is in the code list.
            const RefOpseg::Kanal k = provera.KanalZa(q.value(2).toInt(), q.value(1).toString(), QStringLiteral("test"))
                                          .value_or(RefOpseg::Kanal{});
            if (!p.next() || !uSifrarniku) {
                ocekivane << (q.value(4).isNull() ? QStringLiteral("<null>") : q.value(4).toString());
                continue;
            }
            // Counts the items the rule judges, which must equal the number the run reports.
            ++posecenih;
            const RefOpseg::Pacijent pac{p.value(0).toString(), p.value(1), p.value(2).toInt() != 0};
            ocekivane << RefOpseg::Zastava(q.value(3).toString(), RefOpseg::ZaPacijenta(k, pac, QDate::currentDate()));
        }
    }
    // Guards against a trivial comparison: the day must produce high and low flags and also leave
    // some NULLs untouched.
    QVERIFY(ocekivane.contains(QStringLiteral("H")) && ocekivane.contains(QStringLiteral("L")) &&
            ocekivane.contains(QStringLiteral("<null>")));

    const Provera::Ishod ishod = Provera::PonovnaProvera(QStringLiteral("test"));
    QVERIFY2(ishod.ok, qPrintable(ishod.greska));
    QCOMPARE(ishod.stavki, posecenih);
    QStringList upisane;
    QSqlQuery q(baza());
    QVERIFY(q.exec(QStringLiteral("SELECT SRT_CosPatVred FROM tblStavkeRezultataTestova "
                                  "ORDER BY SRT_CdiStavkeRezulataTestova")));
    while (q.next())
        upisane << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
    QCOMPARE(upisane, ocekivane);

    // A second run finds nothing to change and writes nothing.
    izvrsi(QStringLiteral("CREATE TABLE upisi (n INTEGER)"));
    izvrsi(QStringLiteral("INSERT INTO upisi VALUES (0)"));
    // The trigger counts every UPDATE statement on an item row, including rewrites to the same
    // value.
    izvrsi(QStringLiteral("CREATE TRIGGER broji AFTER UPDATE ON tblStavkeRezultataTestova "
                          "BEGIN UPDATE upisi SET n = n + 1; END"));
    QVERIFY(Provera::PonovnaProvera(QStringLiteral("test")).ok);
    QCOMPARE(broj(QStringLiteral("SELECT n FROM upisi")), 0);
    // Items 1 and 2 belong to the 10-year-old girl (Z10) on channel 7 of set 1. Their results 30
    // and 44 are both below 45, so the run writes L back to both.
    izvrsi(QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_CosPatVred = NULL "
                          "WHERE SRT_CdiStavkeRezulataTestova IN (1, 2)"));
    QVERIFY(Provera::PonovnaProvera(QStringLiteral("test")).ok);
    QCOMPARE(broj(QStringLiteral("SELECT n FROM upisi")), 4); // two cleared, two written back
}

QTEST_MAIN(TestJednoPravilo)
#include "test_jedno_pravilo.moc"
