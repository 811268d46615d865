// Critical limits beside the reference limits: "HH" and "LL" at their edges by age band and
// sex, the same at intake and in the re-evaluation, which re-judges them after the ranges
// window changes the limits; a band without critical limits flags as before.
#include "IntakeFixtures.h"
#include "Schema.h"
#include "TestSupport.h"
#include "day/URezultatiDelegate.h"
#include "evaluation/UProvera.h"
#include "evaluation/UProveraPatVred.h"
#include "evaluation/UReferentniOpseg.h"
#include "export/FormatiIzvoza.h"
#include "reference/UDMSifrarnik.h"

#include <QtTest>

using namespace intake;
using RefOpseg::Granice;

namespace {
// 0 - 365 days, then 366 days to 150 years. The adult men's band has no critical lower limit.
RefOpseg::Kanal kalijum()
{
    // Each Band holds a first and a last day of age, then the women's Granice, then the men's. A
    // Granice holds the reference lower and upper limits, then the critical lower and upper ones,
    // as the rows of flagAtTheEdges bear out. For example, an infant man is HH only above 7.0.
    RefOpseg::Kanal k;
    k.bandovi << RefOpseg::Band{0, 365, Granice{3.5, 5.1, 2.5, 6.5}, Granice{4.0, 6.0, 3.0, 7.0}};
    // 54787 days is 150 years of 365.25 days. Because the men's critical lower limit is nullopt,
    // no value for an adult man can be LL, however low.
    k.bandovi << RefOpseg::Band{366, 54787, Granice{3.5, 5.1, 2.8, 6.2}, Granice{3.6, 5.2, std::nullopt, 6.0}};
    return k;
}

// Writes the four critical limits of one tblMaxMinVrednosti row, chosen by its key. An empty
// QVariant binds as NULL, which is how a missing limit ends up stored.
void kriticne(qint64 maxCdi, const QVariant& zOd, const QVariant& zDo, const QVariant& mOd, const QVariant& mDo)
{
    izvrsi(QStringLiteral("UPDATE tblMaxMinVrednosti SET MAX_NusKriticnoZeneOd = ?, MAX_NusKriticnoZeneDo = ?,"
                          " MAX_NusKriticnoMuskarciOd = ?, MAX_NusKriticnoMuskarciDo = ? WHERE MAX_CdiMaxMin = ?"),
           {zOd, zDo, mOd, mDo, maxCdi});
}

// Adds a new header for the patient and one item under it on channel 10 of disk set 1, with an
// empty flag, so only the re-evaluation can fill the flag in. The item is tied to the newest
// header by max() and its key is read back the same way. This holds only while keys grow with each
// insert.
qint64 stavka(const QString& ident, const QString& rezultat)
{
    izvrsi(QStringLiteral("INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosIdentNo) VALUES (?)"), {ident});
    izvrsi(QStringLiteral("INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova, SRT_CosKanal,"
                          " SRT_OpiDisketa, SRT_CosRezultat, SRT_CosPatVred) VALUES ((SELECT max("
                          "ZRT_CdiZaglavljeRezultataTestova) FROM tblZaglavljeRezultataTestova), '10', 1, ?, '')"),
           {rezultat});
    return jedna(QStringLiteral("SELECT max(SRT_CdiStavkeRezulataTestova) FROM tblStavkeRezultataTestova")).toLongLong();
}

// Reads back the flag stored in one item, found by its key.
QString zastavaStavke(qint64 kljuc)
{
    return jedna(QStringLiteral("SELECT SRT_CosPatVred FROM tblStavkeRezultataTestova"
                                " WHERE SRT_CdiStavkeRezulataTestova = ?"),
                 {kljuc})
        .toString();
}
} // namespace

// Checks the critical flags in four places: the bare limit lookup and flagging, intake and
// re-evaluation on a database, the ranges window's writes, and how the flags leave in the export
// and look in the result grid.
class TestKriticneGranice : public QObject
{
    Q_OBJECT
private slots:
    void flagAtTheEdges_data();
    void flagAtTheEdges();
    void bandWithoutCriticalLimitsFlagsAsBefore();
    void intakeAndReevaluationAgree();
    void rangesWindowDataKeepsCriticalLimits();
    void criticalFlagsLeaveInTheExportAndStandApartInTheGrid_data();
    void criticalFlagsLeaveInTheExportAndStandApartInTheGrid();
};

void TestKriticneGranice::flagAtTheEdges_data()
{
    QTest::addColumn<int>("pol");     // RefOpseg::Pol
    QTest::addColumn<int>("starost"); // days; -1 for an age that may not be used
    QTest::addColumn<double>("vrednost");
    QTest::addColumn<QString>("zastava");
    const int z = int(RefOpseg::Pol::Zenski), m = int(RefOpseg::Pol::Muski), x = int(RefOpseg::Pol::Nepoznat);
    // The rule these rows trace: a value lying on a critical limit stays H or L, and only a value
    // strictly past it is HH or LL. For example, against the infant women's critical upper 6.5,
    // the value 6.5 gives H and 6.51 gives HH.
    QTest::newRow("infant woman on the critical upper limit") << z << 100 << 6.5 << "H";
    QTest::newRow("infant woman above it") << z << 100 << 6.51 << "HH";
    QTest::newRow("infant woman on the critical lower limit") << z << 100 << 2.5 << "L";
    QTest::newRow("infant woman below it") << z << 100 << 2.49 << "LL";
    QTest::newRow("infant woman within") << z << 100 << 4.0 << "";
    QTest::newRow("infant man: his own limits, on the edge") << m << 100 << 7.0 << "H";
    QTest::newRow("infant man above") << m << 100 << 7.01 << "HH";
    QTest::newRow("infant man below") << m << 100 << 2.99 << "LL";
    // Bands include both their first and last day. On day 365 the first band's critical upper 6.5
    // applies, so 6.3 is only H. On day 366 the second band's 6.2 makes the same 6.3 HH.
    QTest::newRow("last day of the first band") << z << 365 << 6.3 << "H";
    QTest::newRow("first day of the second band") << z << 366 << 6.3 << "HH";
    QTest::newRow("adult man: no critical lower limit") << m << 1000 << 0.5 << "L";
    QTest::newRow("adult man above") << m << 1000 << 6.01 << "HH";
    QTest::newRow("adult man on the limit") << m << 1000 << 6.0 << "H";
    // With unknown sex the two sexes' limits merge to the wider side. The critical upper becomes
    // the larger of 6.2 and 6.0, and because the men's critical lower is open, the merged critical
    // lower stays open too.
    QTest::newRow("unknown sex: the wider upper limit") << x << 1000 << 6.2 << "H";
    QTest::newRow("unknown sex above both") << x << 1000 << 6.21 << "HH";
    QTest::newRow("unknown sex: the open lower side stays open") << x << 1000 << 0.5 << "L";
    // Without an age, all of the sex's bands merge the same way. For a woman the critical upper
    // becomes 6.5 and the critical lower 2.5. So 6.4 is H, 6.6 is HH and 2.4 is LL. 2.6 is L
    // because it is below the reference lower 3.5 yet above 2.5.
    QTest::newRow("no age: the extremes of all bands, within") << z << -1 << 6.4 << "H";
    QTest::newRow("no age: above all bands") << z << -1 << 6.6 << "HH";
    QTest::newRow("no age: below all bands") << z << -1 << 2.4 << "LL";
    QTest::newRow("no age: between the bands' lower limits") << z << -1 << 2.6 << "L";
    // 60000 days is past the last band's 54787, so GraniceZa finds no limits and even 99 gets no
    // flag.
    QTest::newRow("age in no band: no limits, no flag") << z << 60000 << 99.0 << "";
}

void TestKriticneGranice::flagAtTheEdges()
{
    QFETCH(int, pol);
    QFETCH(int, starost);
    QFETCH(double, vrednost);
    QFETCH(QString, zastava);
    // A negative starost in the table means no age and becomes nullopt.
    const std::optional<int> s = starost < 0 ? std::nullopt : std::optional<int>(starost);
    const std::optional<Granice> g = RefOpseg::GraniceZa(kalijum(), RefOpseg::Pol(pol), s);
    // The numeric and the textual overloads must flag alike. QString::number with 'g' and 10
    // digits turns 6.51 into "6.51", so both overloads see the same value.
    QCOMPARE(RefOpseg::Zastava(vrednost, g), zastava);
    QCOMPARE(RefOpseg::Zastava(QString::number(vrednost, 'g', 10), g), zastava);
    // In this table a flag is critical exactly when it has two letters, so JeKriticna must agree
    // with the expected flag's length.
    QCOMPARE(RefOpseg::JeKriticna(zastava), zastava.size() == 2);
}

void TestKriticneGranice::bandWithoutCriticalLimitsFlagsAsBefore()
{
    RefOpseg::Kanal k;
    // One band covering every age, with reference limits but no critical ones for either sex.
    k.bandovi << RefOpseg::Band{0, 54787, Granice{3.5, 5.1, std::nullopt, std::nullopt}, Granice{3.5, 5.1, std::nullopt, std::nullopt}};
    for (const RefOpseg::Pol p : {RefOpseg::Pol::Zenski, RefOpseg::Pol::Muski, RefOpseg::Pol::Nepoznat}) {
        // Even 1e9 or -1e9 stays H or L for each sex, both with an age and without one. A band
        // without critical limits therefore never yields HH or LL.
        QCOMPARE(RefOpseg::Zastava(1e9, RefOpseg::GraniceZa(k, p, 1000)), QStringLiteral("H"));
        QCOMPARE(RefOpseg::Zastava(-1e9, RefOpseg::GraniceZa(k, p, std::nullopt)), QStringLiteral("L"));
    }
}

// A real working database: the decoding worker's lookup and the re-evaluation give the same
// flags; emptying the critical limits in the ranges' data turns "HH" back into "H".
void TestKriticneGranice::intakeAndReevaluationAgree()
{
    TestFolder folder;
    folder.createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    // kanal creates channel 10 on disk set 1 and returns the key that the ranges below and the
    // ranges window's read refer to.
    const int sfk = kanal(1, QStringLiteral("10"));
    // Two age bands, birth to one year and one to 150 years, with the same reference limits as
    // kalijum(). Their critical limits are added afterwards with kriticne.
    opseg(sfk, 0, QStringLiteral("dana"), 1, QStringLiteral("godina"), 3.5, 5.1, 4.0, 6.0);
    opseg(sfk, 1, QStringLiteral("godina"), 150, QStringLiteral("godina"), 3.5, 5.1, 3.6, 5.2);
    // The child band is taken as the lowest key and the adult band as the highest. This relies on
    // the two rows getting growing keys in insertion order.
    const qint64 dete = jedna(QStringLiteral("SELECT min(MAX_CdiMaxMin) FROM tblMaxMinVrednosti")).toLongLong();
    const qint64 odrasli = jedna(QStringLiteral("SELECT max(MAX_CdiMaxMin) FROM tblMaxMinVrednosti")).toLongLong();
    kriticne(dete, 2.5, 6.5, 3.0, 7.0);
    // The adult men's critical lower limit is left NULL, as in kalijum(), so M40 with 0.1 can only
    // be L.
    kriticne(odrasli, 2.8, 6.2, QVariant(), 6.0);
    const QDate danas = QDate::currentDate();
    pacijent(QStringLiteral("Z40"), QStringLiteral("ženski"), danas.addYears(-40));
    pacijent(QStringLiteral("M40"), QStringLiteral("muški"), danas.addYears(-40));
    pacijent(QStringLiteral("B100"), QStringLiteral("ženski"), danas.addDays(-100));
    // Every patient gets PAC_StampajDatRodj set to 1, matching the true given to each
    // RefOpseg::Pacijent below, so both paths see the same patient data.
    izvrsi(QStringLiteral("UPDATE tblPacijenti SET PAC_StampajDatRodj = 1"));

    struct Slucaj {
        const char* ident;
        const char* rezultat;
        const char* zastava;
        const char* bezKriticnih;
    };
    // The last column is the flag expected once the critical limits are emptied: every HH or LL
    // falls back to H or L, and every other flag stays. For example, B100 with 6.6 goes from HH to
    // H, because 6.6 is still over the reference upper 5.1.
    const Slucaj slucajevi[] = {
        {"Z40", "6.2", "H", "H"},   {"Z40", "6.21", "HH", "H"}, {"Z40", "2.8", "L", "L"},
        {"Z40", "2.79", "LL", "L"}, {"M40", "0.1", "L", "L"},    {"M40", "6.01", "HH", "H"},
        {"B100", "6.6", "HH", "H"}, {"B100", "6.4", "H", "H"},   {"B100", "4.0", "", ""},
    };
    TProveraPatVred provera(baza());
    QList<qint64> kljucevi;
    for (const Slucaj& s : slucajevi) {
        // Sex and date of birth are read from the table as stored, so the intake lookup works from
        // the same data the re-evaluation reads.
        const RefOpseg::Pacijent p{
            jedna(QStringLiteral("SELECT PAC_DssPol FROM tblPacijenti WHERE PAC_CosIdentNo = ?"), {s.ident}).toString(),
            jedna(QStringLiteral("SELECT PAC_VldDatumRodjenja FROM tblPacijenti WHERE PAC_CosIdentNo = ?"), {s.ident}),
            true};
        // The intake lookup for disk set 1, channel 10 must give the expected flag straight from
        // the result text.
        QCOMPARE(provera.OceniZaPacijenta(p, 1, QStringLiteral("10"), QString::fromUtf8(s.rezultat),
                                          QStringLiteral("test")),
                 QString::fromUtf8(s.zastava));
        // The same result is stored with an empty flag. kljucevi keeps the keys in case order, so
        // the checks after each run compare item i with case i.
        kljucevi << stavka(QString::fromUtf8(s.ident), QString::fromUtf8(s.rezultat));
    }

    // The re-evaluation must write into each stored item the same flag the intake lookup gave.
    Provera::Ishod ishod = Provera::PonovnaProvera(QStringLiteral("test"));
    QVERIFY2(ishod.ok, qPrintable(ishod.greska));
    for (qsizetype i = 0; i < kljucevi.size(); ++i)
        QCOMPARE(zastavaStavke(kljucevi[i]), QString::fromUtf8(slucajevi[i].zastava));

    // The ranges window empties the critical limits of both bands.
    for (const DMSifrarnik::Opseg& o : DMSifrarnik::ADOQMaxMinVrednosti(sfk)) {
        // Each range is copied as read, its four critical fields are emptied, and it is written
        // back, so only the critical limits change.
        DMSifrarnik::Opseg bez = o;
        bez.kriticnoZeneOd = bez.kriticnoZeneDo = bez.kriticnoMuskarciOd = bez.kriticnoMuskarciDo = QString();
        QCOMPARE(DMSifrarnik::IzmeniOpseg(QStringLiteral("test"), bez), DMSifrarnik::Ishod::Upisano);
    }
    // The second run judges the same items against the emptied limits and must produce the
    // bezKriticnih column.
    ishod = Provera::PonovnaProvera(QStringLiteral("test"));
    QVERIFY2(ishod.ok, qPrintable(ishod.greska));
    for (qsizetype i = 0; i < kljucevi.size(); ++i)
        QCOMPARE(zastavaStavke(kljucevi[i]), QString::fromUtf8(slucajevi[i].bezKriticnih));
    Db::close(QStringLiteral("Zirevor902.mdb"));
}

// Add and change write the critical limits; a change of the base range from the code list
// (which has no critical fields) keeps them.
void TestKriticneGranice::rangesWindowDataKeepsCriticalLimits()
{
    TestFolder folder;
    folder.createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    DMSifrarnik::Kanal k;
    k.disketa = 1;
    k.kanal = QStringLiteral("10");
    k.naziv = QStringLiteral("Kalijum");
    k.redosledStampe = QStringLiteral("1");
    // The base range spans 0 days to 150 years, with the same limits for both sexes and all four
    // critical fields empty.
    DMSifrarnik::Opseg bazni{0, 0, QStringLiteral("0"), QStringLiteral("dana"), QStringLiteral("150"),
                             QStringLiteral("godina"), QStringLiteral("3.5"), QStringLiteral("5.1"),
                             QStringLiteral("3.5"), QStringLiteral("5.1"), {}, {}, {}, {}};
    qint64 sfk = 0;
    // DodajKanal writes the channel with its base range and passes the new channel's key out
    // through sfk.
    QCOMPARE(DMSifrarnik::DodajKanal(QStringLiteral("test"), k, bazni, &sfk), DMSifrarnik::Ishod::Upisano);
    // An empty critical field reads back as an empty string, while the table holds NULL rather
    // than empty text.
    QCOMPARE(DMSifrarnik::ADOQMaxMinVrednosti(sfk).first().kriticnoZeneDo, QString());
    QCOMPARE(jedna(QStringLiteral("SELECT MAX_NusKriticnoZeneDo IS NULL FROM tblMaxMinVrednosti")).toInt(), 1);

    DMSifrarnik::Opseg o = DMSifrarnik::ADOQMaxMinVrednosti(sfk).first();
    o.kriticnoZeneDo = QStringLiteral("6.5");
    o.kriticnoMuskarciOd = QStringLiteral("2.5");
    QCOMPARE(DMSifrarnik::IzmeniOpseg(QStringLiteral("test"), o), DMSifrarnik::Ishod::Upisano);
    // A second range starts as a copy of the first, critical limits included, and adds a women's
    // critical lower limit written in exponent form.
    DMSifrarnik::Opseg drugi = o;
    drugi.kriticnoZeneOd = QStringLiteral("1e0");
    QCOMPARE(DMSifrarnik::DodajOpseg(QStringLiteral("test"), drugi), DMSifrarnik::Ishod::Upisano);

    // With the key set, IzmeniKanal changes the existing channel. Only the base range's women's
    // upper limit differs from what is stored.
    k.sfk = sfk;
    bazni.zeneDo = QStringLiteral("5.3");
    QCOMPARE(DMSifrarnik::IzmeniKanal(QStringLiteral("test"), k, bazni), DMSifrarnik::Ishod::Upisano);
    const QList<DMSifrarnik::Opseg> opsezi = DMSifrarnik::ADOQMaxMinVrednosti(sfk);
    // Both ranges survive the channel change. The first one takes the new 5.3 yet keeps the
    // critical limits written through IzmeniOpseg.
    QCOMPARE(opsezi.size(), 2);
    QCOMPARE(opsezi[0].zeneDo, QStringLiteral("5.3"));
    QCOMPARE(opsezi[0].kriticnoZeneDo, QStringLiteral("6.5"));
    QCOMPARE(opsezi[0].kriticnoMuskarciOd, QStringLiteral("2.5"));
    QCOMPARE(opsezi[0].kriticnoZeneOd, QString());
    // "1e0" comes back as "1", so the critical limit is kept as a number rather than as the text
    // typed.
    QCOMPARE(opsezi[1].kriticnoZeneOd, QStringLiteral("1"));
    QCOMPARE(opsezi[1].kriticnoZeneDo, QStringLiteral("6.5"));
    Db::close(QStringLiteral("Zirevor902.mdb"));
}

void TestKriticneGranice::criticalFlagsLeaveInTheExportAndStandApartInTheGrid_data()
{
    QTest::addColumn<QString>("zastava");
    QTest::addColumn<QString>("hl7");
    // The four flags leave for HL7 unchanged, the flag p leaves as A, and no flag leaves as
    // nothing.
    for (const char* z : {"HH", "LL", "H", "L"})
        QTest::newRow(z) << QString::fromLatin1(z) << QString::fromLatin1(z);
    QTest::newRow("by hand") << "p" << "A";
    QTest::newRow("none") << "" << "";
}

void TestKriticneGranice::criticalFlagsLeaveInTheExportAndStandApartInTheGrid()
{
    QFETCH(QString, zastava);
    QFETCH(QString, hl7);
    QCOMPARE(Izvoz::oznakaAbnormalnosti(zastava), hl7);
    // The row look for the flag under test is compared with the looks of plain H and L under the
    // same second argument.
    const auto izgled = TRezultatiDelegate::IzgledReda(zastava, false);
    const auto h = TRezultatiDelegate::IzgledReda(QStringLiteral("H"), false);
    const auto l = TRezultatiDelegate::IzgledReda(QStringLiteral("L"), false);
    const bool kriticna = RefOpseg::JeKriticna(zastava);
    // Every row with a flag is bold, and only those rows.
    QCOMPARE(izgled.bold, !zastava.isEmpty());
    if (kriticna) {
        // A critical row must differ in colour from both H and L. With the second argument true,
        // HH and LL must share one colour.
        QVERIFY(izgled.boja != h.boja && izgled.boja != l.boja);
        QCOMPARE(TRezultatiDelegate::IzgledReda(zastava, true).boja,
                 TRezultatiDelegate::IzgledReda(zastava == QLatin1String("HH") ? QStringLiteral("LL") : QStringLiteral("HH"), true).boja);
    } else if (!zastava.isEmpty()) {
        // A flag that is set but not critical (H, L or p here) must take the colour of H or of L.
        QVERIFY(izgled.boja == h.boja || izgled.boja == l.boja);
    }
}

QTEST_MAIN(TestKriticneGranice)
#include "test_kriticne_granice.moc"
