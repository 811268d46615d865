// Delta checks: the rule at the edges of an absolute and a percentage limit, within and
// outside the period, and without a previous result; and the day's check over a working
// day and an archive: the mark, the previous value with its date and the match used. The
// patient's history window shows the same results per channel, with a chart.
#include "IntakeFixtures.h"
#include "Schema.h"
#include "TestSupport.h"
#include "day/UIstorijaPacijenta.h"
#include "day/UPrethodniRezultati.h"
#include "evaluation/UDeltaProvera.h"
#include "UKumulativniIzvestaj.h"
#include "ReportRender.h"
#include "RegionalFormat.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QLabel>
#include <QTableWidget>
#include <QXYSeries>
#include <QtTest>

using namespace intake;

namespace {
// Every result and archived day is dated relative to this fixed day, so the expected date strings
// are predictable. For example, kDanas.addDays(-2) is 2026-03-08.
const QDate kDanas(2026, 3, 10);

// Connection to the archive database that init creates in each test's folder.
QSqlDatabase arhiva()
{
    return Db::connection(QStringLiteral("Arhiva.mdb"));
}

// Values are bound by position in list order. A failed QVERIFY2 returns only from this helper, so
// the calling test records the failure and carries on.
void uArhivu(const QString& sql, const QVariantList& vrednosti)
{
    QSqlQuery q(arhiva());
    QVERIFY2(q.prepare(sql), qPrintable(q.lastError().text()));
    for (int i = 0; i < vrednosti.size(); ++i)
        q.bindValue(i, vrednosti[i]);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

// One archived day of a patient with one result of channel 10 of disk set 1.
void arhiviraniDan(const QString& ident, const QDate& dan, const QString& jmbg, const QString& prezime, double rezultat)
{
    // The same ident fills both the header number and the patient number. An empty personal number
    // is stored as NULL, so such a day can only be matched by name.
    uArhivu(QStringLiteral("INSERT INTO ArhivaZRT (ZRT_CosIdentNo, PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime,"
                           " PAC_VldDatumRodjenja, ZRT_VldDatum, PAC_CosJmbg) VALUES (?, ?, 'Jelena', ?, '1961-04-12', ?, ?)"),
            {ident, ident, prezime, dan.toString(Qt::ISODate), jmbg.isEmpty() ? QVariant() : QVariant(jmbg)});
    // The result is stored as a number and as text, on channel '10' of disk set 1 under the
    // abbreviation KREA.
    uArhivu(QStringLiteral("INSERT INTO ArhivaSRT (ZRT_CosIdentNo, SRT_VldDatum, SRT_CosKanal, SRT_OpiDisketa,"
                           " SFK_CosSkracenica, SRT_CosRezultat, SRT_CosRezultatTekst) VALUES (?, ?, '10', 1, 'KREA', ?, ?)"),
            {ident, dan.toString(Qt::ISODate), rezultat, QString::number(rezultat)});
}

// An empty personal number becomes NULL, leaving name and birth date as the only way to match this
// patient.
void danasnjiPacijent(const QString& ident, const QString& jmbg, const QString& prezime = QStringLiteral("Marković"))
{
    izvrsi(QStringLiteral("INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, PAC_DssPol,"
                          " PAC_VldDatumRodjenja, PAC_CosJmbg) VALUES (?, 'Jelena', ?, 'ženski', '1961-04-12', ?)"),
           {ident, prezime, jmbg.isEmpty() ? QVariant() : QVariant(jmbg)});
}

// Each call adds its own header dated kDanas and one item tied to the newest header through max().
// The time is appended to kDanas, so the times set the order of samples within the day. Returns
// the new item's id.
qint64 rezultat(const QString& ident, const QString& kanal, const QString& vrednost, const QString& vreme)
{
    izvrsi(QStringLiteral("INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosIdentNo, ZRT_VldDatum) VALUES (?, ?)"),
           {ident, kDanas.toString(Qt::ISODate)});
    izvrsi(QStringLiteral("INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova, SRT_CosKanal,"
                          " SRT_OpiDisketa, SRT_CosRezultat, SRT_VltVreme) VALUES ((SELECT max("
                          "ZRT_CdiZaglavljeRezultataTestova) FROM tblZaglavljeRezultataTestova), ?, 1, ?, ?)"),
           {kanal, vrednost, kDanas.toString(Qt::ISODate) + QLatin1Char(' ') + vreme});
    return jedna(QStringLiteral("SELECT max(SRT_CdiStavkeRezulataTestova) FROM tblStavkeRezultataTestova")).toLongLong();
}

// A NULL mark is shown as the word NULL while the other NULLs become empty. "NULL|||" therefore
// means the item was never checked, and "|||nema" means it was checked, got an empty mark and
// found no match.
QString delta(qint64 stavka)
{
    return jedna(QStringLiteral("SELECT ifnull(SRT_CosDelta, 'NULL') || '|' || ifnull(SRT_CosDeltaPrethodni, '') || '|'"
                                " || ifnull(SRT_VldDeltaPrethodni, '') || '|' || ifnull(SRT_DssDeltaPodudaranje, '')"
                                " FROM tblStavkeRezultataTestova WHERE SRT_CdiStavkeRezulataTestova = ?"),
                 {stavka})
        .toString();
}

// Passing null values for the limit and the period removes the delta check from the channel.
void granica(const QString& kanal, const QVariant& g, const QString& vrsta, const QVariant& dani)
{
    izvrsi(QStringLiteral("UPDATE tblSifrarnikKanala SET SFK_NusDeltaGranica = ?, SFK_CosDeltaVrsta = ?,"
                          " SFK_OpiDeltaDani = ? WHERE SFK_CosKanal = ?"),
           {g, vrsta, dani, kanal});
}
} // namespace

// Each slot gets fresh databases from init. The pure rule and the limit parsing need no database;
// they only use the folder that init creates anyway.
class TestDeltaProvera : public QObject
{
    Q_OBJECT
private slots:
    void rule_data();
    void rule();
    void limitFromColumns();
    void init();
    void cleanup();
    void dayCheckMarksAgainstTheArchive();
    void dayCheckUsesTheDaysEarlierSample();
    void ambiguousPatientIsNotCompared();
    void checkAgainAfterTheLimitIsRemoved();
    void previousResultsForTheHistory();
    void historyWindowShowsEachChannelWithItsTrend();
    void historyWithoutPatientOrWithTwoPeopleSaysSo();
    void cumulativeReportReadBackWithPdftotext();

private:
    // Released in cleanup only after both database connections are closed.
    std::unique_ptr<TestFolder> folder;
};

// Each row gives the limit (its presence, size, whether it is a percentage, and its period in
// days), today's value, the previous value (its presence, size, and age in days before kDanas) and
// the expected outcome as an int.
void TestDeltaProvera::rule_data()
{
    QTest::addColumn<bool>("imaGranicu");
    QTest::addColumn<double>("granica");
    QTest::addColumn<bool>("procenat");
    QTest::addColumn<int>("dani");
    QTest::addColumn<double>("sada");
    QTest::addColumn<bool>("imaPrethodni");
    QTest::addColumn<double>("prethodni");
    QTest::addColumn<int>("starost");
    QTest::addColumn<int>("ishod");
    using I = Delta::Ishod;
    // The absolute difference 130 - 80 = 50 equals the limit, so it is still within. In the next
    // row 50.1 is over.
    QTest::newRow("absolute at the edge") << true << 50.0 << false << 7 << 130.0 << true << 80.0 << 2 << int(I::UGranici);
    QTest::newRow("absolute just over") << true << 50.0 << false << 7 << 130.1 << true << 80.0 << 2 << int(I::Prekoracena);
    // The difference counts in both directions: 29 is 51 below 80.
    QTest::newRow("absolute downwards") << true << 50.0 << false << 7 << 29.0 << true << 80.0 << 2 << int(I::Prekoracena);
    // 10 % of 4.1 is 0.41, and 4.51 - 4.1 is 0.41 in decimals. In binary floating point it is not
    // exact, yet it must still count as within.
    QTest::newRow("percent at the edge, inexact decimals")
        << true << 10.0 << true << 7 << 4.51 << true << 4.1 << 1 << int(I::UGranici);
    QTest::newRow("percent just over") << true << 10.0 << true << 7 << 4.52 << true << 4.1 << 1 << int(I::Prekoracena);
    // With a previous value of zero, any change exceeds a percentage limit.
    QTest::newRow("percent of zero") << true << 10.0 << true << 7 << 0.1 << true << 0.0 << 1 << int(I::Prekoracena);
    // A previous result exactly 7 days old is still inside a 7-day period; at 8 days it is
    // outside.
    QTest::newRow("last day of the period") << true << 50.0 << false << 7 << 400.0 << true << 80.0 << 7 << int(I::Prekoracena);
    QTest::newRow("outside the period") << true << 50.0 << false << 7 << 400.0 << true << 80.0 << 8 << int(I::IzvanPerioda);
    // A period of 0 days still compares a previous result from the same day.
    QTest::newRow("same day only") << true << 50.0 << false << 0 << 400.0 << true << 80.0 << 0 << int(I::Prekoracena);
    // No previous result gives BezPrethodnog even though the difference would be large.
    QTest::newRow("first result of the patient") << true << 50.0 << false << 7 << 400.0 << false << 0.0 << 0 << int(I::BezPrethodnog);
    // Without a limit the outcome is BezGranice, whatever the values are.
    QTest::newRow("no limit") << false << 0.0 << false << 0 << 400.0 << true << 80.0 << 1 << int(I::BezGranice);
}

// The limit and the previous result are left empty when their flags are false, which exercises the
// optional arguments of Proveri.
void TestDeltaProvera::rule()
{
    QFETCH(bool, imaGranicu);
    QFETCH(double, granica);
    QFETCH(bool, procenat);
    QFETCH(int, dani);
    QFETCH(double, sada);
    QFETCH(bool, imaPrethodni);
    QFETCH(double, prethodni);
    QFETCH(int, starost);
    QFETCH(int, ishod);
    // The previous result's date is starost days before kDanas; its age against the period is
    // measured from that date.
    std::optional<Delta::Granica> g;
    if (imaGranicu)
        g = Delta::Granica{granica, procenat ? Delta::Vrsta::Procenat : Delta::Vrsta::Apsolutna, dani};
    std::optional<Delta::Prethodni> p;
    if (imaPrethodni)
        p = Delta::Prethodni{prethodni, kDanas.addDays(-starost)};
    QCOMPARE(int(Delta::Proveri(g, sada, kDanas, p)), ishod);
}

void TestDeltaProvera::limitFromColumns()
{
    // The kind column reads "%" as a percentage and "A" as absolute.
    const auto g = Delta::IzPolja(QVariant(12.5), QVariant(QStringLiteral("%")), QVariant(3));
    QVERIFY(g);
    QCOMPARE(g->granica, 12.5);
    QCOMPARE(g->vrsta, Delta::Vrsta::Procenat);
    QCOMPARE(g->dani, 3);
    QCOMPARE(Delta::IzPolja(QVariant(5.0), QVariant(QStringLiteral("A")), QVariant(2))->vrsta, Delta::Vrsta::Apsolutna);
    // A limit without a period, or a period without a limit, checks nothing.
    QVERIFY(!Delta::IzPolja(QVariant(5.0), QVariant(QStringLiteral("A")), QVariant()));
    QVERIFY(!Delta::IzPolja(QVariant(), QVariant(QStringLiteral("A")), QVariant(7)));
}

// Channel 10 becomes KREA with an absolute limit of 50 over 7 days. Channel 11 becomes UREA with
// no limit, so its items are never checked. The value kanal returns is used as the code list row
// id.
void TestDeltaProvera::init()
{
    folder = std::make_unique<TestFolder>();
    folder->createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    folder->createDatabase(QStringLiteral("Arhiva.mdb"), int(Schema::File::Arhiva));
    const int sfk = kanal(1, QStringLiteral("10"));
    izvrsi(QStringLiteral("UPDATE tblSifrarnikKanala SET SFK_CosSkracenica = 'KREA' WHERE SFK_CdiSifrarnikKanala = ?"),
           {sfk});
    izvrsi(QStringLiteral("UPDATE tblSifrarnikKanala SET SFK_CosSkracenica = 'UREA' WHERE SFK_CdiSifrarnikKanala = ?"),
           {kanal(1, QStringLiteral("11"))});
    granica(QStringLiteral("10"), 50.0, QStringLiteral("A"), 7);
}

void TestDeltaProvera::cleanup()
{
    // Connections are closed before the folder is deleted.
    Db::close(QStringLiteral("Zirevor902.mdb"));
    Db::close(QStringLiteral("Arhiva.mdb"));
    folder.reset();
}

void TestDeltaProvera::dayCheckMarksAgainstTheArchive()
{
    // The same personal number is on both archived days, even though the surnames differ.
    const QString jmbg = QStringLiteral("1204961715012");
    // This day, 9 days back, has a value of 390, which would be within the limit of 400. The day 2
    // days back is newer and wins; its value of 80 gives the flag.
    arhiviraniDan(QStringLiteral("7"), kDanas.addDays(-9), jmbg, QStringLiteral("Marković"), 390);
    arhiviraniDan(QStringLiteral("3"), kDanas.addDays(-2), jmbg, QStringLiteral("Petrović"), 80);
    danasnjiPacijent(QStringLiteral("12"), jmbg);
    const qint64 krea = rezultat(QStringLiteral("12"), QStringLiteral("10"), QStringLiteral("400"), QStringLiteral("09:00:00.000"));
    const qint64 bezGranice = rezultat(QStringLiteral("12"), QStringLiteral("11"), QStringLiteral("5"), QStringLiteral("09:00:00.000"));
    // Jelena Nović has no personal number, and no archived day carries her name.
    danasnjiPacijent(QStringLiteral("13"), QString(), QStringLiteral("Nović"));
    const qint64 prvi = rezultat(QStringLiteral("13"), QStringLiteral("10"), QStringLiteral("400"), QStringLiteral("09:01:00.000"));
    // Ident 99 has no row in tblPacijenti.
    const qint64 bezPacijenta = rezultat(QStringLiteral("99"), QStringLiteral("10"), QStringLiteral("400"), QStringLiteral("09:02:00.000"));

    // The last argument is false. As the repeat call at the end shows, items that were already
    // checked are then skipped.
    const Prethodni::Provereno p = Prethodni::ProveriDan(baza(), arhiva(), false);
    // Three items count: the channel 10 items of patients 12, 13 and 99. The channel 11 item has
    // no limit and is not counted.
    QCOMPARE(p.stavki, 3);
    // Only krea is marked, since 400 - 80 = 320 exceeds 50.
    QCOMPARE(p.oznaceno, 1);
    // The newest earlier day counts, found by the personal number under another surname.
    QCOMPARE(delta(krea), QStringLiteral("D|80|2026-03-08|jmbg"));
    // An item on a channel without a limit stays unchecked, so its mark is NULL.
    QCOMPARE(delta(bezGranice), QStringLiteral("NULL|||"));
    QCOMPARE(delta(prvi), QStringLiteral("|||nema"));
    QCOMPARE(delta(bezPacijenta), QStringLiteral("|||nema"));
    // Checked items are not checked again.
    QCOMPARE(Prethodni::ProveriDan(baza(), arhiva(), false).stavki, 0);
}

// Both patients have no personal number and share the default name and birth date, so they are
// matched by name ("ime").
void TestDeltaProvera::dayCheckUsesTheDaysEarlierSample()
{
    danasnjiPacijent(QStringLiteral("21"), QString());
    danasnjiPacijent(QStringLiteral("22"), QString());
    const qint64 ranije = rezultat(QStringLiteral("21"), QStringLiteral("10"), QStringLiteral("80"), QStringLiteral("08:00:00.000"));
    const qint64 kasnije = rezultat(QStringLiteral("22"), QStringLiteral("10"), QStringLiteral("129.5"), QStringLiteral("11:00:00.000"));
    Prethodni::ProveriDan(baza(), arhiva(), false);
    // The 08:00 sample has nothing earlier. It gets a match but no previous value.
    QCOMPARE(delta(ranije), QStringLiteral("|||ime"));
    // The 11:00 sample takes the 08:00 value from today: 129.5 - 80 = 49.5, within 50, so the mark
    // stays empty.
    QCOMPARE(delta(kasnije), QStringLiteral("|80|2026-03-10|ime"));
    // Over the limit only when the later value goes beyond it.
    izvrsi(QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_CosRezultat = '130.5' WHERE SRT_CdiStavkeRezulataTestova = ?"),
           {kasnije});
    // Passing true re-checks an item that already has a result. Now 130.5 - 80 = 50.5, which is
    // over.
    Prethodni::ProveriDan(baza(), arhiva(), true);
    QCOMPARE(delta(kasnije), QStringLiteral("D|80|2026-03-10|ime"));
}

// Two archived people share name and birth date but have different personal numbers. Today's
// patient has none, so no single person can be chosen.
void TestDeltaProvera::ambiguousPatientIsNotCompared()
{
    arhiviraniDan(QStringLiteral("5"), kDanas.addDays(-1), QStringLiteral("1204961715012"), QStringLiteral("Marković"), 80);
    arhiviraniDan(QStringLiteral("6"), kDanas.addDays(-1), QStringLiteral("0101990710006"), QStringLiteral("Marković"), 81);
    danasnjiPacijent(QStringLiteral("12"), QString());
    const qint64 s = rezultat(QStringLiteral("12"), QStringLiteral("10"), QStringLiteral("400"), QStringLiteral("09:00:00.000"));
    // An ambiguous match marks nothing and records no previous value.
    QCOMPARE(Prethodni::ProveriDan(baza(), arhiva(), false).oznaceno, 0);
    QCOMPARE(delta(s), QStringLiteral("|||dvosmisleno"));
}

void TestDeltaProvera::checkAgainAfterTheLimitIsRemoved()
{
    // The archived day has no personal number, so the match is made by name.
    arhiviraniDan(QStringLiteral("3"), kDanas.addDays(-2), QString(), QStringLiteral("Marković"), 80);
    danasnjiPacijent(QStringLiteral("12"), QString());
    const qint64 s = rezultat(QStringLiteral("12"), QStringLiteral("10"), QStringLiteral("400"), QStringLiteral("09:00:00.000"));
    Prethodni::ProveriDan(baza(), arhiva(), false);
    QCOMPARE(delta(s), QStringLiteral("D|80|2026-03-08|ime"));
    granica(QStringLiteral("10"), QVariant(), QString(), QVariant());
    // Once the limit is gone, a forced re-check counts no items and sets the mark back to NULL.
    QCOMPARE(Prethodni::ProveriDan(baza(), arhiva(), true).stavki, 0);
    QCOMPARE(delta(s), QStringLiteral("NULL|||"));
}

// No patient is entered for today, so every result comes from the archive.
void TestDeltaProvera::previousResultsForTheHistory()
{
    const QString jmbg = QStringLiteral("1204961715012");
    arhiviraniDan(QStringLiteral("7"), kDanas.addDays(-400), jmbg, QStringLiteral("Marković"), 70);
    arhiviraniDan(QStringLiteral("3"), kDanas.addDays(-2), jmbg, QStringLiteral("Marković"), 80);
    const Identitet::Pacijent p{jmbg, QStringLiteral("Marković"), QStringLiteral("Jelena"), QDate(1961, 4, 12)};
    // The last argument is the earliest date searched. From 2000-01-01 both archived days are
    // found.
    const Prethodni::Nalaz sve = Prethodni::ZaPacijenta(baza(), arhiva(), p, QStringLiteral("12"), kDanas, QDate(2000, 1, 1));
    QCOMPARE(sve.nacin, Identitet::Nacin::Jmbg);
    QCOMPARE(sve.rezultati.size(), 2);
    // Results are ordered newest first: index 0 is the day 2 days back, and index 1 is the day 400
    // days back.
    QCOMPARE(sve.rezultati[0].tekst, QStringLiteral("80"));
    QCOMPARE(sve.rezultati[1].datum, kDanas.addDays(-400));
    // A week back reaches only the newer day.
    QCOMPARE(Prethodni::ZaPacijenta(baza(), arhiva(), p, QStringLiteral("12"), kDanas, kDanas.addDays(-7)).rezultati.size(), 1);
}

// The history has three KREA values (today's 400, and 80 and 70 from the archive) and one UREA
// value (today's 5.5), four rows in all.
void TestDeltaProvera::historyWindowShowsEachChannelWithItsTrend()
{
    const QString jmbg = QStringLiteral("1204961715012");
    arhiviraniDan(QStringLiteral("7"), kDanas.addDays(-400), jmbg, QStringLiteral("Marković"), 70);
    arhiviraniDan(QStringLiteral("3"), kDanas.addDays(-2), jmbg, QStringLiteral("Marković"), 80);
    danasnjiPacijent(QStringLiteral("12"), jmbg);
    rezultat(QStringLiteral("12"), QStringLiteral("10"), QStringLiteral("400"), QStringLiteral("09:00:00.000"));
    rezultat(QStringLiteral("12"), QStringLiteral("11"), QStringLiteral("5.5"), QStringLiteral("09:00:00.000"));
    ScriptedDialogs dialogs;
    TfrmIstorijaPacijenta w;
    w.Prikazi(QStringLiteral("12"));
    // An empty list of shown dialogs means no message came up. On failure, their texts are
    // printed.
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join('|')));
    QVERIFY(w.isVisible());
    QVERIFY(w.findChild<QLabel*>(QStringLiteral("lblPacijent"))->text().contains(jmbg));
    QVERIFY(w.findChild<QLabel*>(QStringLiteral("lblPodudaranje"))->text().contains(QStringLiteral("po JMBG-u")));
    auto* tabela = w.findChild<QTableWidget*>(QStringLiteral("tblIstorija"));
    QCOMPARE(tabela->rowCount(), 4);
    // KREA first, newest first within it: today, two days ago, a year ago.
    QCOMPARE(tabela->item(0, 0)->text(), QStringLiteral("KREA"));
    QCOMPARE(tabela->item(0, 3)->text(), QStringLiteral("400"));
    QCOMPARE(tabela->item(1, 3)->text(), QStringLiteral("80"));
    QCOMPARE(tabela->item(2, 3)->text(), QStringLiteral("70"));
    // Column 5 names the source, and archived rows read "arhiva". Column 3 holds the value.
    QCOMPARE(tabela->item(2, 5)->text(), QStringLiteral("arhiva"));
    auto* kanal = w.findChild<QComboBox*>(QStringLiteral("cbxKanal"));
    QCOMPARE(kanal->currentText(), QStringLiteral("KREA"));
    // The trend, oldest left.
    const auto tacke = [&w] {
        const QList<QAbstractSeries*> serije = w.Grafikon()->chart()->series();
        return serije.isEmpty() ? QList<QPointF>() : static_cast<QXYSeries*>(serije.first())->points();
    };
    QCOMPARE(tacke().size(), 3);
    QCOMPARE(tacke().first().y(), 70.0);
    QCOMPARE(tacke().last().y(), 400.0);
    // Index 1 is UREA. Switching the channel redraws the trend with UREA's single point.
    kanal->setCurrentIndex(1);
    QCOMPARE(tacke().size(), 1);
    QCOMPARE(tacke().first().y(), 5.5);
}

void TestDeltaProvera::historyWithoutPatientOrWithTwoPeopleSaysSo()
{
    ScriptedDialogs dialogs;
    TfrmIstorijaPacijenta w;
    // An empty ident shows exactly one message and leaves the window hidden.
    w.Prikazi(QString());
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY(!w.isVisible());

    arhiviraniDan(QStringLiteral("5"), kDanas.addDays(-1), QStringLiteral("1204961715012"), QStringLiteral("Marković"), 80);
    arhiviraniDan(QStringLiteral("6"), kDanas.addDays(-1), QStringLiteral("0101990710006"), QStringLiteral("Marković"), 81);
    danasnjiPacijent(QStringLiteral("12"), QString());
    rezultat(QStringLiteral("12"), QStringLiteral("10"), QStringLiteral("400"), QStringLiteral("09:00:00.000"));
    w.Prikazi(QStringLiteral("12"));
    // The count is still 1, so the ambiguous patient brings no new message, only the label text.
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY(w.findChild<QLabel*>(QStringLiteral("lblPodudaranje"))->text().contains(QStringLiteral("dvosmisleno")));
    // Only today's sample: neither of the two people's results.
    QCOMPARE(w.findChild<QTableWidget*>(QStringLiteral("tblIstorija"))->rowCount(), 1);
}

// Today's result with the earlier ones beside it, per channel, as the PDF reads back.
void TestDeltaProvera::cumulativeReportReadBackWithPdftotext()
{
    const QString jmbg = QStringLiteral("1204961715012");
    // Six archived days at 10, 20 … 60 days back, with values 71 … 76. The newest, 10 days back,
    // holds 71.
    for (int d = 1; d <= 6; ++d)
        arhiviraniDan(QStringLiteral("A%1").arg(d), kDanas.addDays(-10 * d), jmbg, QStringLiteral("Marković"), 70 + d);
    danasnjiPacijent(QStringLiteral("12"), jmbg);
    rezultat(QStringLiteral("12"), QStringLiteral("10"), QStringLiteral("400"), QStringLiteral("09:00:00.000"));
    rezultat(QStringLiteral("12"), QStringLiteral("11"), QStringLiteral("5.5"), QStringLiteral("09:00:00.000"));
    const Prethodni::Nalaz nalaz = Prethodni::Istorija(baza(), arhiva(), QStringLiteral("12"), kDanas);
    // The template path is the templates directory joined with the file name that Sablon gives.
    const KumulativniIzvestaj::Priprema p = KumulativniIzvestaj::Pripremi(
        QDir(QStringLiteral(LABHOST_TEMPLATES)).filePath(KumulativniIzvestaj::Sablon()), QStringLiteral("Marković Jelena"),
        nalaz);
    QVERIFY2(p.ok, qPrintable(p.greska));
    QVERIFY(!p.prazno);
    const QString pdf = folder->file(QStringLiteral("kumulativ.pdf"));
    QString greska;
    QVERIFY2(Report::writePdf(p.izvestaj, pdf, &greska), qPrintable(greska));
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                                  QStringLiteral("-")});
    // Waits up to 30 seconds. The test fails when pdftotext is missing or exits with an error.
    QVERIFY2(pdftotext.waitForFinished(30000) && pdftotext.exitCode() == 0, "pdftotext (poppler-utils) is needed");
    const QString tekst = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QVERIFY2(tekst.contains(QStringLiteral("Kumulativni izveštaj")), qPrintable(tekst));
    QVERIFY(tekst.contains(QStringLiteral("Marković Jelena")));
    QVERIFY(tekst.contains(QStringLiteral("po JMBG-u")));
    QString krea;
    // The last line that starts with KREA is kept. simplified() collapses the column spacing of
    // -layout, so the line can be compared with a single-space join.
    for (const QString& linija : tekst.split(QLatin1Char('\n'))) {
        if (linija.trimmed().startsWith(QLatin1String("KREA")))
            krea = linija.simplified();
    }
    // The name, today's 400, then the four newest of the six earlier days; the two oldest are left out.
    const QString naziv =
        jedna(QStringLiteral("SELECT SFK_DssNaziv FROM tblSifrarnikKanala WHERE SFK_CosKanal = '10'")).toString();
    QStringList ocekivano{QStringLiteral("KREA"), naziv, QStringLiteral("400")};
    for (int d = 1; d <= 4; ++d)
        ocekivano << QStringLiteral("%1 (%2)").arg(70 + d).arg(kratakDatum(kDanas.addDays(-10 * d)));
    QCOMPARE(krea, ocekivano.join(QLatin1Char(' ')));
    // Neither 75 nor 76 may appear. Since "75 (" is absent, the fifth day is left out.
    QVERIFY(!tekst.contains(QStringLiteral("75 (")));
    // On the UREA line nothing follows 5.5 up to the line end, so no earlier values are printed
    // for it.
    QVERIFY(tekst.contains(QRegularExpression(QStringLiteral("UREA\\s.*\\s5\\.5\\s*\\n"))));
}

QTEST_MAIN(TestDeltaProvera)
#include "test_delta_provera.moc"
