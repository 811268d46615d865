// The personal number's check: thirteen digits whose last is the check digit of the first
// twelve; an empty number is allowed. Patient entry refuses a wrong one and stores a right
// one; an empty one is stored as none.
#include "DbConnection.h"
#include "Schema.h"
#include "TestSupport.h"
#include "patients/UJmbg.h"
#include "patients/UPacijenti.h"

#include <QSqlQuery>
#include <QtTest>

class TestJmbg : public QObject
{
    Q_OBJECT
private slots:
    void check_data();
    void check();
    void patientEntryChecksAndStoresIt();
};

void TestJmbg::check_data()
{
    QTest::addColumn<QString>("jmbg");
    QTest::addColumn<int>("ishod");
    // Ispravan, a wrong length and a wrong check digit are the outcomes the rows use most; Prazan
    // is written out where it is used.
    const int ok = int(Jmbg::Ishod::Ispravan), duzina = int(Jmbg::Ishod::NijeTrinaestCifara),
              cifra = int(Jmbg::Ishod::PogresnaKontrolnaCifra);
    // Weighted sum of the first twelve digits with weights 7,6,5,4,3,2 repeated:
    // 0+6+0+4+27+18+0+42+5+0+0+0=102, 102 mod 11 = 3, and 11−3 = 8 is the last digit.
    QTest::newRow("valid") << "0101990710008" << ok;
    QTest::newRow("valid, other") << "1505985710013" << ok;
    // Remainder 0 gives 11, and remainder 1 gives 10; both become check digit 0, so a 1 after
    // remainder 1 is refused.
    QTest::newRow("remainder 0: 11 gives check digit 0") << "0101901000000" << ok;
    QTest::newRow("remainder 1: 10 gives check digit 0") << "0101901000060" << ok;
    QTest::newRow("remainder 1: not 1") << "0101901000061" << cifra;
    // All ones: the weights add up to 54, 54 mod 11 = 10, and 11−10 = 1.
    QTest::newRow("remainder 10: check digit 1") << "1111111111111" << ok;
    QTest::newRow("check digit off by one") << "0101990710009" << cifra;
    // Swapping the first two digits changes the weighted sum, so the same check digit no longer
    // fits.
    QTest::newRow("two digits swapped") << "1001990710008" << cifra;
    // Blanks around the number are trimmed before it is checked.
    QTest::newRow("blanks around are not part of it") << "  0202020202027 " << ok;
    QTest::newRow("twelve digits") << "010199071000" << duzina;
    QTest::newRow("fourteen digits") << "01019907100080" << duzina;
    // The letter O in place of a zero is reported as not thirteen digits, not as a wrong check
    // digit.
    QTest::newRow("a letter") << "01019907100O8" << duzina;
    QTest::newRow("a blank inside") << "010199 710008" << duzina;
    QTest::newRow("empty: optional") << "" << int(Jmbg::Ishod::Prazan);
    QTest::newRow("only blanks: optional") << "   " << int(Jmbg::Ishod::Prazan);
}

void TestJmbg::check()
{
    QFETCH(QString, jmbg);
    QFETCH(int, ishod);
    QCOMPARE(int(Jmbg::Proveri(jmbg)), ishod);
    // Only Ispravan and Prazan let the number through, and exactly those two must have an empty
    // message; every other outcome needs text for the user.
    const bool prolazi = ishod == int(Jmbg::Ishod::Ispravan) || ishod == int(Jmbg::Ishod::Prazan);
    QCOMPARE(Jmbg::Poruka(Jmbg::Ishod(ishod)).isEmpty(), prolazi);
}

void TestJmbg::patientEntryChecksAndStoresIt()
{
    const QDate danas(2026, 3, 2);
    const QString datum = Pacijenti::PrikazDatuma(QDate(1990, 1, 1));
    // A valid number, and then no number at all (the default argument), both give no complaint.
    QCOMPARE(Pacijenti::ProveriPolja(datum, QStringLiteral("101"), danas, QStringLiteral("0101990710008")),
             QList<Pacijenti::Zamerka>{});
    QCOMPARE(Pacijenti::ProveriPolja(datum, QStringLiteral("101"), danas), QList<Pacijenti::Zamerka>{});
    // A wrong check digit gives exactly one complaint, tied to the Jmbg field, with the text the
    // user sees.
    const QList<Pacijenti::Zamerka> z =
        Pacijenti::ProveriPolja(datum, QStringLiteral("101"), danas, QStringLiteral("0101990710009"));
    QCOMPARE(z.size(), 1);
    QCOMPARE(z.first().polje, Pacijenti::Zamerka::Polje::Jmbg);
    QCOMPARE(z.first().tekst, QStringLiteral("JMBG nije ispravan: kontrolna cifra se ne slaže."));

    TestFolder folder;
    // A new working database in a temporary folder for the storing half of the test.
    folder.createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    TPacijent sa;
    sa.prezime = QStringLiteral("Petrović");
    sa.identNo = QStringLiteral("101");
    sa.datumRodjenja = QDate(1990, 1, 1);
    sa.jmbg = QStringLiteral("0101990710008");
    QCOMPARE(Pacijenti::Dodaj(sa, QStringLiteral("test")), Pacijenti::Upis::Upisan);
    TPacijent bez = sa;
    bez.identNo = QStringLiteral("102");
    // A cleared number must be stored as NULL, not as an empty string, which the count below
    // checks.
    bez.jmbg.clear();
    QCOMPARE(Pacijenti::Dodaj(bez, QStringLiteral("test")), Pacijenti::Upis::Upisan);
    QList<TPacijent> svi = Pacijenti::Svi();
    QCOMPARE(svi.size(), 2);
    // The test expects the patient added first at index 0.
    QCOMPARE(svi[0].jmbg, QStringLiteral("0101990710008"));
    QCOMPARE(svi[1].jmbg, QString());
    QSqlQuery q(Db::connection(QStringLiteral("Zirevor902.mdb")));
    QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM tblPacijenti WHERE PAC_CosJmbg IS NULL")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    // The query is finished before the connection is closed below.
    q.finish();
    // A changed valid number is written by Izmeni and read back.
    sa.jmbg = QStringLiteral("1505985710013");
    QCOMPARE(Pacijenti::Izmeni(sa, QStringLiteral("test")), Pacijenti::Upis::Upisan);
    QCOMPARE(Pacijenti::Svi()[0].jmbg, QStringLiteral("1505985710013"));
    Db::close(QStringLiteral("Zirevor902.mdb"));
}

QTEST_MAIN(TestJmbg)
#include "test_jmbg.moc"
