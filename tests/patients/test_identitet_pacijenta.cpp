// Who a patient is across days: by personal number when both records have one, else by
// surname, first name and birth date together; nobody; two people who fit are reported.
#include "UIdentitetPacijenta.h"

#include <QtTest>

using Identitet::Nacin;
using Identitet::Pacijent;

// Registering Pacijent as a metatype lets it be a QTest data column and lets QList<Pacijent> be
// one too.
Q_DECLARE_METATYPE(Pacijent)

namespace {
const QDate kRodjen(1961, 4, 12);
// Every field but the personal number defaults to one shared surname, first name and birth date,
// so each data row spells out only the field it varies.
Pacijent p(const QString& jmbg, const QString& prezime = QStringLiteral("Marković"),
           const QString& ime = QStringLiteral("Jelena"), const QDate& rodjen = kRodjen)
{
    return {jmbg, prezime, ime, rodjen};
}
} // namespace

class TestIdentitetPacijenta : public QObject
{
    Q_OBJECT
private slots:
    void matching_data();
    void matching();
    void codesRoundTrip();
};

void TestIdentitetPacijenta::matching_data()
{
    QTest::addColumn<Pacijent>("trazeni");
    QTest::addColumn<QList<Pacijent>>("kandidati");
    QTest::addColumn<int>("nacin");
    // The indices into kandidati that Uporedi must report; QCOMPARE checks the lists element by
    // element, so their order counts as well.
    QTest::addColumn<QList<int>>("pogodjeni");

    const QString j1 = QStringLiteral("1204961715012");
    const QString j2 = QStringLiteral("0101990710006");
    QTest::newRow("same personal number, other names") << p(j1) << QList<Pacijent>{p(j1, QStringLiteral("Petrović"))}
                                                       << int(Nacin::Jmbg) << QList<int>{0};
    // The first candidate has no number but the same names and birth date, yet only index 1 is
    // reported: a matching number is enough, and the name match is not added to it.
    QTest::newRow("personal number wins over names")
        << p(j1) << QList<Pacijent>{p(QString()), p(j1)} << int(Nacin::Jmbg) << QList<int>{1};
    QTest::newRow("other personal number is another person")
        << p(j1) << QList<Pacijent>{p(j2)} << int(Nacin::Nema) << QList<int>{};
    QTest::newRow("names and birth date, none has a number")
        << p(QString()) << QList<Pacijent>{p(QString(), QStringLiteral(" MARKOVIĆ "), QStringLiteral("jelena"))}
        << int(Nacin::ImeIDatum) << QList<int>{0};
    // The earlier record has a number and today's has none, so numbers cannot be compared; both
    // earlier records fit by names and birth date, giving indices 0 and 1.
    QTest::newRow("names and birth date, only the earlier has a number")
        << p(QString()) << QList<Pacijent>{p(j1), p(QString())} << int(Nacin::ImeIDatum) << QList<int>{0, 1};
    // The reverse case: today's record has the number and the earlier one has none, so names and
    // birth date decide.
    QTest::newRow("names and birth date, only today has a number")
        << p(j1) << QList<Pacijent>{p(QString())} << int(Nacin::ImeIDatum) << QList<int>{0};
    QTest::newRow("other birth date") << p(QString()) << QList<Pacijent>{p(QString(), QStringLiteral("Marković"),
                                                                             QStringLiteral("Jelena"), kRodjen.addDays(1))}
                                      << int(Nacin::Nema) << QList<int>{};
    QTest::newRow("other first name") << p(QString()) << QList<Pacijent>{p(QString(), QStringLiteral("Marković"),
                                                                             QStringLiteral("Jelica"))}
                                      << int(Nacin::Nema) << QList<int>{};
    // An invalid QDate on both sides is not taken as the same birth date, so identical names alone
    // match nobody.
    QTest::newRow("no birth date matches nobody")
        << p(QString(), QStringLiteral("Marković"), QStringLiteral("Jelena"), QDate())
        << QList<Pacijent>{p(QString(), QStringLiteral("Marković"), QStringLiteral("Jelena"), QDate())}
        << int(Nacin::Nema) << QList<int>{};
    QTest::newRow("no earlier records") << p(j1) << QList<Pacijent>{} << int(Nacin::Nema) << QList<int>{};
    // j1 and j2 are two different numbers behind one name and birth date, so these are two people;
    // the outcome is Dvosmisleno, and every candidate that fits is listed.
    QTest::newRow("two people of one name and birth date")
        << p(QString()) << QList<Pacijent>{p(j1), p(j2), p(QString())} << int(Nacin::Dvosmisleno)
        << QList<int>{0, 1, 2};
    // The same number j1 on two days plus a record without a number is one person, so the outcome
    // is ImeIDatum rather than Dvosmisleno.
    QTest::newRow("one person on several days")
        << p(QString()) << QList<Pacijent>{p(j1), p(j1), p(QString())} << int(Nacin::ImeIDatum)
        << QList<int>{0, 1, 2};
}

void TestIdentitetPacijenta::matching()
{
    QFETCH(Pacijent, trazeni);
    QFETCH(QList<Pacijent>, kandidati);
    QFETCH(int, nacin);
    QFETCH(QList<int>, pogodjeni);
    // The expected Nacin is kept as an int in the data table, so the outcome's enum is cast before
    // it is compared.
    const Identitet::Podudaranje ishod = Identitet::Uporedi(trazeni, kandidati);
    QCOMPARE(int(ishod.nacin), nacin);
    QCOMPARE(ishod.kandidati, pogodjeni);
}

void TestIdentitetPacijenta::codesRoundTrip()
{
    // Each of the four values must survive Kod followed by IzKoda and must have a non-empty
    // description.
    for (const Nacin n : {Nacin::Nema, Nacin::Jmbg, Nacin::ImeIDatum, Nacin::Dvosmisleno}) {
        QCOMPARE(Identitet::IzKoda(Identitet::Kod(n)), n);
        QVERIFY(!Identitet::Opis(n).isEmpty());
    }
    // A code that is not known maps back to Nema, not to an error.
    QCOMPARE(Identitet::IzKoda(QStringLiteral("nepoznato")), Nacin::Nema);
}

QTEST_GUILESS_MAIN(TestIdentitetPacijenta)
#include "test_identitet_pacijenta.moc"
