// The archive search and the headers cursor on a small archive, each case run on an archive
// with the trigram index and on one of an earlier release without it (read by scanning):
// both must find the same headers.
#include "ArhivaFixture.h"
#include "TestSupport.h"
#include "RegionalFormat.h"
#include "UDataModule.h"

#include <QtTest>

using namespace Arhiva;

namespace {
// Parses a date typed as dd.MM.yyyy, as in d("01.03.2005") for 1 March 2005; text in another form
// gives an invalid QDate.
QDate d(const char* tekst)
{
    return QDate::fromString(QString::fromLatin1(tekst), QStringLiteral("dd.MM.yyyy"));
}

// Twelve headers in the order upisi writes them, so the expected keys below are their positions
// counted from 1. The fields are ident, first name, surname, analysis date and birth date. Header
// 3's birth date is NULL and header 4's is empty; neither matches any birth-date criterion. The
// other rows carry Serbian letters in both cases, LIKE wildcards, quote, asterisk and bracket, an
// empty ident, a 14-character ident and a leap day.
const QList<ZaglavljeFixture> kZaglavlja = {
    {"0001", "Ana", "Petrović", "2005-02-27", "1965-03-07"},
    {"0002", "Jovana", "JOVIĆ", "2005-03-01", "1970-01-01"},
    {"0003", "Čedomir", "Čedić", "2005-03-15", QVariant()},
    {"0004", "Marko", "D'Angelo", "2005-03-31", ""},
    {"12345678901234", "50%", "a_b", "2005-04-01", "1980-12-31"},
    {"0006", "500", "axb", "2005-04-02", "1990-06-15"},
    {"", "Bez", "Broja", "2005-04-02", QVariant()},
    {"0008", "Ana", "O\"Brien*[x]", "2006-01-01", QVariant()},
    {"0009", "ANA", "čedić", "2006-01-02", "1950-05-05"},
    {"0010", "Ljiljana", "Đorđević", "2006-01-03", "2000-02-29"},
    {"0011", "Živko", "Šarić", "2006-01-04", QVariant()},
    {"0012", "žana", "ŠARIĆ", "2006-01-05", QVariant()},
};
} // namespace

// Needed so that QTest::addColumn and QFETCH can carry TKriterijumi in data rows.
Q_DECLARE_METATYPE(TKriterijumi)

class TestArhivaPretraga : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs each _data slot first and then runs its test once per row it added.
    void criteria_data();
    void criteria();
    void descriptionInTheStatusBar();
    void cursorStepsAcrossPagesInBoundedMemory_data();
    void cursorStepsAcrossPagesInBoundedMemory();
    void textAndDatesOnALargeArchive_data();
    void textAndDatesOnALargeArchive();
    void newDayShowsAfterRefresh();
    void itemsOfIdentNumberAndDate();
    void deltaMarkWithItsPreviousValue_data();
    void deltaMarkWithItsPreviousValue();
    void archiveIsNeverWritten();
    void openingChecksTheArchive_data();
    void openingChecksTheArchive();
};

void TestArhivaPretraga::criteria_data()
{
    QTest::addColumn<bool>("verzija1");
    QTest::addColumn<TKriterijumi>("k");
    // Expected AZR_Cdi keys in ascending order; the same list is checked against the print walk
    // and the stepping walk.
    QTest::addColumn<QList<qint64>>("ocekivano");

    struct Slucaj {
        const char* ime;
        TKriterijumi k;
        QList<qint64> ocekivano;
    };
    // Fills only the three text criteria and leaves the rest as a default TKriterijumi has them.
    const auto tekst = [](QString ident, QString ime, QString prezime) {
        TKriterijumi k;
        k.IdentBr = ident;
        k.Ime = ime;
        k.Prezime = prezime;
        return k;
    };
    // Takes an optional starting criteria so text and dates combine: "surname and analysis dates"
    // is ić {1, 2, 3, 9, 10, 11, 12} within March 2005 {2, 3, 4}, giving {2, 3}.
    const auto datumi = [](QDate rOd, QDate rDo, QDate od, QDate dd, TKriterijumi k = {}) {
        k.DatumRodjenjaOd = rOd;
        k.DatumRodjenjaDo = rDo;
        k.DatumOd = od;
        k.DatumDo = dd;
        return k;
    };
    // Matching is by substring in any letter case. For example, "01" hits 0001, 12345678901234,
    // 0010, 0011 and 0012, giving {1, 5, 10, 11, 12}. Birth-date bounds are inclusive: up to
    // 01.01.1970 keeps 1965, 1970-01-01 and 1950, giving {1, 2, 9}.
    const QList<Slucaj> slucajevi = {
        {"nothing typed: every header", {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"ident, part of it", tekst("000", "", ""), {1, 2, 3, 4, 6, 8, 9}},
        {"ident of 14 characters", tekst("1234", "", ""), {5}},
        {"ident, two characters", tekst("01", "", ""), {1, 5, 10, 11, 12}},
        {"first name, any case", tekst("", "ana", ""), {1, 2, 8, 9, 10, 12}},
        {"surname, two characters, any case of ć", tekst("", "", "ić"), {1, 2, 3, 9, 10, 11, 12}},
        {"surname, capital Č Ć", tekst("", "", "ČEDIĆ"), {3, 9}},
        {"surname, small č", tekst("", "", "čed"), {3, 9}},
        {"surname, capital Š Ć", tekst("", "", "ŠARIĆ"), {11, 12}},
        {"surname, small š ć", tekst("", "", "šarić"), {11, 12}},
        {"surname, small š alone", tekst("", "", "š"), {11, 12}},
        {"surname, small đ", tekst("", "", "đorđ"), {10}},
        {"surname, capital Đ", tekst("", "", "ĐORĐEVIĆ"), {10}},
        {"first name, capital Ž", tekst("", "ŽANA", ""), {12}},
        {"first name, small ž alone", tekst("", "ž", ""), {11, 12}},
        {"surname with an apostrophe", tekst("", "", "D'Angelo"), {4}},
        {"an apostrophe alone", tekst("", "", "'"), {4}},
        {"percent sign is no wildcard", tekst("", "50%", ""), {5}},
        {"percent sign alone", tekst("", "%", ""), {5}},
        {"underscore is no wildcard", tekst("", "", "a_b"), {5}},
        {"underscore alone", tekst("", "", "_"), {5}},
        {"double quote", tekst("", "", "O\"B"), {8}},
        {"asterisk", tekst("", "", "*"), {8}},
        {"bracket", tekst("", "", "*[x"), {8}},
        {"nothing matches", tekst("", "", "Zzz"), {}},
        {"born from", datumi(d("01.01.1970"), {}, {}, {}), {2, 5, 6, 10}},
        {"born up to: no birth date never matches", datumi({}, d("01.01.1970"), {}, {}), {1, 2, 9}},
        {"born between", datumi(d("07.03.1965"), d("01.01.1970"), {}, {}), {1, 2}},
        {"analysed in March 2005", datumi({}, {}, d("01.03.2005"), d("31.03.2005")), {2, 3, 4}},
        {"analysed from", datumi({}, {}, d("02.04.2005"), {}), {6, 7, 8, 9, 10, 11, 12}},
        {"analysed up to", datumi({}, {}, {}, d("27.02.2005")), {1}},
        {"analysed when nothing was", datumi({}, {}, d("01.01.2010"), {}), {}},
        {"surname and analysis dates", datumi({}, {}, d("01.03.2005"), d("31.03.2005"), tekst("", "", "ić")), {2, 3}},
        {"first name and surname", tekst("", "ana", "čedić"), {9}},
        {"ident, name and birth date", datumi(d("01.01.1970"), {}, {}, {}, tekst("000", "ana", "")), {2}},
    };
    // An archive of an earlier release is a file; the server's schema is of this version.
    for (const bool v1 : TestFolder::onServer() ? QList<bool>{false} : QList<bool>{false, true}) {
        // Each case becomes one row per kind of archive, with a suffix that keeps row names
        // distinct; both kinds share one expected list.
        for (const Slucaj& s : slucajevi)
            QTest::addRow("%s (%s)", s.ime, v1 ? "archive without the index" : "indexed") << v1 << s.k << s.ocekivano;
    }
}

void TestArhivaPretraga::criteria()
{
    QFETCH(bool, verzija1);
    QFETCH(TKriterijumi, k);
    QFETCH(QList<qint64>, ocekivano);
    TestFolder folder;
    // The second argument selects an archive of the earlier release, so ImaIndekse must be false
    // exactly for those rows.
    napraviArhivu(folder.file("Arhiva.mdb"), verzija1);
    upisi(folder.file("Arhiva.mdb"), kZaglavlja);
    TDataModule1 dm;
    QCOMPARE(dm.Otvori(), TDataModule1::Otvaranje::Otvorena);
    QCOMPARE(dm.ImaIndekse(), !verzija1);
    // On failure the module's own error text is printed.
    QVERIFY2(dm.Pretrazi(k), qPrintable(dm.greska()));
    QCOMPARE(kljucevi(dm.ADOQPretragaZRT), ocekivano);
    // Stepping reaches the same headers as the print walk.
    QList<qint64> koraci;
    // When no header matches, Tekuce gives null and koraci stays empty, as the "nothing matches"
    // row expects.
    if (const TZaglavlje* z = dm.ADOQPretragaZRT.Tekuce()) {
        koraci << z->AZR_Cdi;
        while (dm.ADOQPretragaZRT.Sledeci())
            koraci << dm.ADOQPretragaZRT.Tekuce()->AZR_Cdi;
    }
    QCOMPARE(koraci, ocekivano);
}

// The status bar text joins one parenthesised part per criterion with AND, in the order shown
// below, and the dates appear as typed. Criteria with nothing set give an empty text.
void TestArhivaPretraga::descriptionInTheStatusBar()
{
    TestFolder folder;
    napraviArhivu(folder.file("Arhiva.mdb"));
    upisi(folder.file("Arhiva.mdb"), kZaglavlja);
    TDataModule1 dm;
    QCOMPARE(dm.Otvori(), TDataModule1::Otvaranje::Otvorena);
    TKriterijumi k;
    k.Prezime = "ić";
    k.DatumOd = d("01.03.2005");
    k.tekstDatumOd = "01.03.2005";
    k.DatumDo = d("31.03.2005");
    k.tekstDatumDo = "31.03.2005";
    QString opis;
    QVERIFY(dm.Pretrazi(k, &opis));
    QCOMPARE(opis, QStringLiteral("(Prezime=ić) AND (01.03.2005<=Datum) AND (Datum<=31.03.2005)"));
    TKriterijumi sve;
    sve.IdentBr = "7";
    sve.Ime = "I";
    sve.Prezime = "P";
    sve.DatumRodjenjaOd = d("01.01.1900");
    sve.tekstDatumRodjenjaOd = "01.01.1900";
    sve.DatumRodjenjaDo = d("01.01.2000");
    sve.tekstDatumRodjenjaDo = "01.01.2000";
    // The same opis is passed again; the second search's description replaces the first.
    QVERIFY(dm.Pretrazi(sve, &opis));
    QCOMPARE(opis, QStringLiteral("(IdentNo=7) AND (Ime=I) AND (Prezime=P) AND (01.01.1900<=Datum rođenja) AND "
                                  "(Datum rođenja<=01.01.2000)"));
    QVERIFY(dm.Pretrazi(TKriterijumi{}, &opis));
    QCOMPARE(opis, QString());
}

// 1000 headers with every third, i % 3 == 0, a Marković, so 334 of them match. Petrov has no ić,
// so the two-character search finds the same 334, fewer characters than a trigram.
void TestArhivaPretraga::cursorStepsAcrossPagesInBoundedMemory_data()
{
    QTest::addColumn<QString>("prezime");
    QTest::addColumn<int>("ocekivano");
    QTest::newRow("whole archive") << QString() << 1000;
    QTest::newRow("every third through the index") << QStringLiteral("marković") << 334;
    QTest::newRow("every third by reading") << QStringLiteral("ić") << 334;
}

// Walks forward and back across the whole result and records the largest number of headers the
// cursor holds at any point.
void TestArhivaPretraga::cursorStepsAcrossPagesInBoundedMemory()
{
    QFETCH(QString, prezime);
    QFETCH(int, ocekivano);
    TestFolder folder;
    napraviArhivu(folder.file("Arhiva.mdb"));
    QList<ZaglavljeFixture> mnogo;
    for (int i = 0; i < 1000; ++i)
        mnogo << ZaglavljeFixture{QString::number(i), "Ime", i % 3 == 0 ? "Marković" : "Petrov", "2020-01-01"};
    upisi(folder.file("Arhiva.mdb"), mnogo);
    TDataModule1 dm;
    QCOMPARE(dm.Otvori(), TDataModule1::Otvaranje::Otvorena);
    TKriterijumi k;
    k.Prezime = prezime;
    QVERIFY(dm.Pretrazi(k));
    TKursorZaglavlja& c = dm.ADOQPretragaZRT;
    // Every row of this test has at least one match, so Tekuce is not null here.
    QList<qint64> napred{c.Tekuce()->AZR_Cdi};
    int najvise = c.UMemoriji();
    while (c.Sledeci()) {
        // Keys must rise strictly: no header repeated or skipped back across a page edge.
        QVERIFY(c.Tekuce()->AZR_Cdi > napred.last());
        napred << c.Tekuce()->AZR_Cdi;
        najvise = std::max(najvise, c.UMemoriji());
    }
    QCOMPARE(napred.size(), ocekivano);
    QVERIFY(c.greska().isEmpty());
    // The forward walk leaves the cursor on the last header; prepending while stepping back
    // rebuilds the forward order.
    QList<qint64> nazad{c.Tekuce()->AZR_Cdi};
    while (c.Prethodni()) {
        nazad.prepend(c.Tekuce()->AZR_Cdi);
        najvise = std::max(najvise, c.UMemoriji());
    }
    QCOMPARE(nazad, napred);
    // Holding at most three pages at once bounds memory for any result size.
    QVERIFY2(najvise <= 3 * TKursorZaglavlja::kStrana, qPrintable(QString::number(najvise)));
    // The same 101 is expected for 1000 and for 334 matching headers, so this count is capped by
    // the limit passed.
    QCOMPARE(dm.ZaglavljaZaStampu(TDataModule1::kGranicaStampe), std::optional<int>(101));
}

void TestArhivaPretraga::textAndDatesOnALargeArchive_data()
{
    QTest::addColumn<int>("prviDan");
    QTest::addColumn<int>("poslednjiDan");
    QTest::addColumn<bool>("krozIndeks");
    // 91 days are searched through the trigram index, while 2 days are read, as checked against
    // f->fts below.
    QTest::newRow("a long range: through the trigram index") << 10 << 100 << true;
    QTest::newRow("a few days: read") << 40 << 41 << false;
}

void TestArhivaPretraga::textAndDatesOnALargeArchive()
{
    QFETCH(int, prviDan);
    QFETCH(int, poslednjiDan);
    QFETCH(bool, krozIndeks);
    // Which path SQLite picks is asserted here, and the server chooses its own plan.
    if (TestFolder::onServer())
        QSKIP("SQLite's choice between its trigram index and reading; the server's planner chooses for itself");
    // 120 days of 300 headers; every third a Marković, the birth dates spread over 80 years.
    TestFolder folder;
    napraviArhivu(folder.file("Arhiva.mdb"));
    {
        QSqlDatabase db = Db::connection(folder.file("Arhiva.mdb"));
        // Generates i = 0..35999 with ident P%05d of i % 300 and analysis date 2020-01-01 plus i /
        // 300 days, which gives 120 days of 300. Birth dates are 1940-01-01 plus (i * 37) % 29200
        // days. Rows go in date order, so key i + 1 falls on day i / 300.
        izvrsiFixture(db, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 36000) "
                          "INSERT INTO ArhivaZRT (ZRT_CosIdentNo, PAC_DssIme, PAC_DssPrezime, ZRT_VldDatum, "
                          "PAC_VldDatumRodjenja) SELECT printf('P%05d', i % 300), 'Ime', "
                          "CASE i % 3 WHEN 0 THEN 'Marković' ELSE 'Petrov' END, "
                          "date('2020-01-01', printf('+%d days', i / 300)), "
                          "date('1940-01-01', printf('+%d days', (i * 37) % 29200)) FROM n");
        Db::close(folder.file("Arhiva.mdb"));
    }
    TDataModule1 dm;
    QCOMPARE(dm.Otvori(), TDataModule1::Otvaranje::Otvorena);
    TKriterijumi k;
    k.Prezime = "MARKOVIĆ";
    // For example, day 10 is 2020-01-11 and day 100 is 2020-04-10.
    k.DatumOd = QDate(2020, 1, 1).addDays(prviDan);
    k.DatumDo = QDate(2020, 1, 1).addDays(poslednjiDan);
    const std::optional<TFilter> f = dm.NapraviFilter(k);
    QVERIFY(f);
    QCOMPARE(!f->fts.isEmpty(), krozIndeks);
    // Dates become a key range because keys follow date: days 10 to 100 give kljucOd 3001 and
    // kljucDo 30300, and days 40 to 41 give 12001 and 12600.
    QCOMPARE(*f->kljucOd, qint64(prviDan) * 300 + 1);
    QCOMPARE(*f->kljucDo, qint64(poslednjiDan + 1) * 300);
    QVERIFY(dm.OtvoriZaglavlja(*f));
    QList<qint64> ocekivano;
    // Rows i with i % 3 == 0 in the range, as keys i + 1: for days 40 to 41 that is 12001, 12004
    // and so on, 200 keys.
    for (qint64 i = qint64(prviDan) * 300; i < qint64(poslednjiDan + 1) * 300; ++i) {
        if (i % 3 == 0)
            ocekivano << i + 1;
    }
    QCOMPARE(kljucevi(dm.ADOQPretragaZRT), ocekivano);

    // Birth dates, few and many, read each their own way, find what a plain count finds.
    for (const auto& [od, doDatuma] : {std::pair{QDate(1970, 5, 5), QDate(1970, 5, 5)},
                                       std::pair{QDate(1950, 1, 1), QDate(1969, 12, 31)}}) {
        // Birth dates are tried over one day and over twenty years. The expected count comes from
        // a plain inclusive BETWEEN on ISO text, and the cap of 100000 exceeds all 36000 rows, so
        // nothing is cut.
        TKriterijumi r;
        r.DatumRodjenjaOd = od;
        r.DatumRodjenjaDo = doDatuma;
        QVERIFY(dm.Pretrazi(r));
        QCOMPARE(dm.ZaglavljaZaStampu(100000),
                 std::optional<int>(queryValue(folder.file("Arhiva.mdb"),
                                               QStringLiteral("SELECT count(*) FROM ArhivaZRT WHERE PAC_VldDatumRodjenja "
                                                              "BETWEEN '%1' AND '%2'")
                                                   .arg(od.toString(Qt::ISODate), doDatuma.toString(Qt::ISODate)))
                                        .toInt()));
    }
}

void TestArhivaPretraga::newDayShowsAfterRefresh()
{
    TestFolder folder;
    napraviArhivu(folder.file("Arhiva.mdb"));
    upisi(folder.file("Arhiva.mdb"), kZaglavlja.mid(0, 2));
    TDataModule1 dm;
    QCOMPARE(dm.Otvori(), TDataModule1::Otvaranje::Otvorena);
    QVERIFY(dm.Sve());
    // The cursor now stands on key 2, the last header written so far.
    QVERIFY(dm.ADOQPretragaZRT.Sledeci());
    // A day closes while the viewer is open.
    upisi(folder.file("Arhiva.mdb"), kZaglavlja.mid(2, 3));
    // Stepping on past the former end reaches it, whole.
    QList<qint64> posle;
    while (dm.ADOQPretragaZRT.Sledeci())
        posle << dm.ADOQPretragaZRT.Tekuce()->AZR_Cdi;
    // Keys 3, 4 and 5 come from the three headers written after the search was opened.
    QCOMPARE(posle, (QList<qint64>{3, 4, 5}));
    // A refresh keeps the current header and sees what came after it.
    upisi(folder.file("Arhiva.mdb"), kZaglavlja.mid(5, 1));
    // Header 6 was written while the cursor stood on 5; after Osvezi the cursor stays on 5 and the
    // next step reaches 6.
    QVERIFY(dm.ADOQPretragaZRT.Osvezi());
    QCOMPARE(dm.ADOQPretragaZRT.Tekuce()->AZR_Cdi, 5);
    QVERIFY(dm.ADOQPretragaZRT.Sledeci());
    QCOMPARE(dm.ADOQPretragaZRT.Tekuce()->AZR_Cdi, 6);
    QVERIFY(!dm.ADOQPretragaZRT.Sledeci());
}

void TestArhivaPretraga::itemsOfIdentNumberAndDate()
{
    TestFolder folder;
    napraviArhivu(folder.file("Arhiva.mdb"));
    // Items belong to a header through ident and analysis date: two items for 0001 on 02-27, one
    // for 0001 on 03-01, and one with an empty ident on 03-01.
    upisi(folder.file("Arhiva.mdb"),
          {{"0001", "Ana", "A", "2005-02-27"}, {"0001", "Ana", "A", "2005-03-01"}, {"", "Bez", "Broja", "2005-03-01"}},
          {{"0001", "2005-02-27", "GLU", 5.25, "H"},
           {"0001", "2005-02-27", "UREA", QVariant(), "p"},
           {"0001", "2005-03-01", "CHOL", 4.0, ""},
           {"", "2005-03-01", "X", 1.0, ""}});
    TDataModule1 dm;
    QCOMPARE(dm.Otvori(), TDataModule1::Otvaranje::Otvorena);
    QVERIFY(dm.Sve());
    TStavkeModel* m = dm.ADOQPretragaSRT;
    // Sve leaves the first header current, so its two items are shown in the order written.
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(dm.BrojAnaliza(), QStringLiteral("2"));
    QCOMPARE(m->index(0, TStavkeModel::Skracenica).data().toString(), QStringLiteral("GLU"));
    QCOMPARE(m->index(0, TStavkeModel::Rezultat).data().toString(), QStringLiteral("5.25"));
    QCOMPARE(m->index(0, TStavkeModel::PatoloskaVrednost).data().toString(), QStringLiteral("H"));
    // A NULL result is shown as empty text.
    QCOMPARE(m->index(1, TStavkeModel::Rezultat).data().toString(), QString());
    QVERIFY(dm.ADOQPretragaZRT.Sledeci());
    // The test calls this after each step before it reads the item model.
    QVERIFY(dm.ADOQPretragaZRTAfterScroll());
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(m->index(0, TStavkeModel::Skracenica).data().toString(), QStringLiteral("CHOL"));
    // A header without a number has no items, whatever carries an empty number.
    QVERIFY(dm.ADOQPretragaZRT.Sledeci());
    QVERIFY(dm.ADOQPretragaZRTAfterScroll());
    // The item X has an empty ident and the same date as header 3, yet it must not show.
    QCOMPARE(m->rowCount(), 0);
    QCOMPARE(dm.BrojAnaliza(), QStringLiteral("0"));
    QCOMPARE(m->headerData(TStavkeModel::PatoloskaVrednost, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Patološka vrednost"));
}

void TestArhivaPretraga::deltaMarkWithItsPreviousValue_data()
{
    QTest::addColumn<QVariant>("oznaka");
    QTest::addColumn<QVariant>("prethodni");
    QTest::addColumn<QVariant>("datum");
    QTest::addColumn<QString>("delta");
    QTest::addColumn<QString>("prikazPrethodnog");
    // The previous value is shown as "value (short date)", with the date formatted the same way
    // the viewer is expected to.
    const QString dan = kratakDatum(QDate(2026, 12, 10));
    QTest::newRow("beyond the limit") << QVariant("D") << QVariant("80") << QVariant("2026-12-10") << "D"
                                      << QStringLiteral("80 (%1)").arg(dan);
    QTest::newRow("within the limit") << QVariant("") << QVariant("80") << QVariant("2026-12-10") << ""
                                      << QStringLiteral("80 (%1)").arg(dan);
    // Without a previous value both columns stay empty, whether the mark is empty or NULL.
    QTest::newRow("first result of the patient") << QVariant("") << QVariant() << QVariant() << "" << "";
    QTest::newRow("not checked") << QVariant() << QVariant() << QVariant() << "" << "";
}

void TestArhivaPretraga::deltaMarkWithItsPreviousValue()
{
    // Its fixture writes the archive's file directly; the server's archive is filled by the day close.
    if (TestFolder::onServer())
        QSKIP("the fixture writes the SQLite archive");
    QFETCH(QVariant, oznaka);
    QFETCH(QVariant, prethodni);
    QFETCH(QVariant, datum);
    QFETCH(QString, delta);
    QFETCH(QString, prikazPrethodnog);
    TestFolder folder;
    const QString path = folder.file("Arhiva.mdb");
    napraviArhivu(path);
    upisi(path, {{"0001", "Ana", "A", "2026-12-12"}},
          {{"0001", "2026-12-12", "CREA", 400.0, "H", QVariant("400"), QVariant("7")}});
    {
        // A unique connection name keeps this writer apart from the connections the test support
        // opens for the same file.
        const QString ime = QUuid::createUuid().toString();
        {
            // The inner scope destroys this QSqlDatabase before removeDatabase, because Qt wants
            // no handle to a connection still alive when it is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ime);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            // The archive has a single item, so this UPDATE without WHERE sets exactly that row.
            izvrsiFixture(db,
                          QStringLiteral("UPDATE ArhivaSRT SET SRT_CosDelta = ?, SRT_CosDeltaPrethodni = ?, "
                                         "SRT_VldDeltaPrethodni = ?"),
                          {oznaka, prethodni, datum});
        }
        QSqlDatabase::removeDatabase(ime);
    }
    TDataModule1 dm;
    QCOMPARE(dm.Otvori(), TDataModule1::Otvaranje::Otvorena);
    QVERIFY(dm.Sve());
    TStavkeModel* m = dm.ADOQPretragaSRT;
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(m->index(0, TStavkeModel::Rezultat).data().toString(), QStringLiteral("400"));
    QCOMPARE(m->index(0, TStavkeModel::Delta).data().toString(), delta);
    QCOMPARE(m->index(0, TStavkeModel::Prethodni).data().toString(), prikazPrethodnog);
    QCOMPARE(m->headerData(TStavkeModel::Prethodni, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Prethodni"));
}

void TestArhivaPretraga::archiveIsNeverWritten()
{
    TestFolder folder;
    napraviArhivu(folder.file("Arhiva.mdb"));
    upisi(folder.file("Arhiva.mdb"), kZaglavlja);
    TDataModule1 dm;
    QCOMPARE(dm.Otvori(), TDataModule1::Otvaranje::Otvorena);
    // A DELETE through the viewer's read-only connection must fail. The error wording differs:
    // "read-only" on the server, "readonly" from SQLite.
    QSqlQuery q(Db::readOnlyConnection(TDataModule1::fileName()));
    QVERIFY(!q.exec("DELETE FROM ArhivaZRT"));
    QVERIFY2(q.lastError().text().contains(TestFolder::onServer() ? "read-only" : "readonly"),
             qPrintable(q.lastError().text()));
    // The count through a writable connection proves all twelve headers are still there.
    QSqlQuery broj(Db::connection(TDataModule1::fileName()));
    QVERIFY(broj.exec("SELECT count(*) FROM ArhivaZRT") && broj.next());
    QCOMPARE(broj.value(0).toInt(), kZaglavlja.size());
}

void TestArhivaPretraga::openingChecksTheArchive_data()
{
    QTest::addColumn<QByteArray>("sadrzaj");
    QTest::addColumn<int>("ishod");
    // A null QByteArray means no file. QByteArray("") is empty but not null, so a zero-byte file
    // is written.
    QTest::newRow("no archive file") << QByteArray() << int(TDataModule1::Otvaranje::NemaFajla);
    QTest::newRow("an empty file") << QByteArray("") << int(TDataModule1::Otvaranje::NijeBaza);
    QTest::newRow("a text file") << QByteArray("Arhiva rezultata\r\n") << int(TDataModule1::Otvaranje::NijeBaza);
    // "buffer", "newer" and "v1" are not written as content; openingChecksTheArchive builds a
    // database of that kind instead.
    QTest::newRow("another database") << QByteArray("buffer") << int(TDataModule1::Otvaranje::NijeArhiva);
    QTest::newRow("a newer archive") << QByteArray("newer") << int(TDataModule1::Otvaranje::NovijaVerzija);
    QTest::newRow("an archive without the index") << QByteArray("v1") << int(TDataModule1::Otvaranje::Otvorena);
}

void TestArhivaPretraga::openingChecksTheArchive()
{
    QFETCH(QByteArray, sadrzaj);
    QFETCH(int, ishod);
    if (TestFolder::onServer())
        QSKIP("what lies in the archive's file");
    TestFolder folder;
    const QString path = folder.file("Arhiva.mdb");
    // A database of the Buffer schema is a valid database that is not an archive.
    if (sadrzaj == "buffer") {
        folder.createDatabase("Arhiva.mdb", int(Schema::File::Buffer));
    } else if (sadrzaj == "newer" || sadrzaj == "v1") {
        napraviArhivu(path, sadrzaj == "v1");
        if (sadrzaj == "newer") {
            // A user_version above anything this build knows makes the archive count as newer.
            queryValue(path, "PRAGMA user_version = 99");
            QCOMPARE(queryValue(path, "PRAGMA user_version").toInt(), 99);
        }
    } else if (!sadrzaj.isNull()) {
        // Raw bytes give a file that exists but is not a database.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(sadrzaj);
    }
    TDataModule1 dm;
    const TDataModule1::Otvaranje rezultat = dm.Otvori();
    QCOMPARE(int(rezultat), ishod);
    // Each refusal message must name the archive file by its absolute path.
    if (rezultat != TDataModule1::Otvaranje::Otvorena)
        QVERIFY(TDataModule1::PorukaOtvaranja(rezultat).contains(QFileInfo(path).absoluteFilePath()));
}

// Runs the slots under a QCoreApplication; the moc output is included next because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestArhivaPretraga)
#include "test_arhiva_pretraga.moc"
