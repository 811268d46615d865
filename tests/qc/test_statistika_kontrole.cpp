// Period statistics of a control series and the proposed target, against values worked
// out by hand.
#include "QcFixtures.h"
#include "Schema.h"
#include "TestSupport.h"
#include "qc/UDMKontrola.h"
#include "qc/UStatistikaKontrole.h"

#include <QtTest>

#include <memory>

using namespace intake;
using namespace qc;
using Niz = QList<double>;
// Lets QList<double> serve as a column type of the test data.
Q_DECLARE_METATYPE(Niz)

class TestStatistikaKontrole : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void periodStatistics_data();
    void periodStatistics();
    void periodReadFromTheDatabase();
    void proposalFromTheLast20InControl();
    void proposalWithoutEnoughValues();

private:
    void rezultat(qint64 materijal, double vrednost, const QString& vreme, bool odbacen = false);
    std::unique_ptr<TestFolder> folder;
    qint64 m = 0;
};

void TestStatistikaKontrole::init()
{
    folder = std::make_unique<TestFolder>();
    folder->createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    m = materijal("Precinorm", 1, "9001");
}

void TestStatistikaKontrole::cleanup()
{
    Db::close(QStringLiteral("Zirevor902.mdb"));
    folder.reset();
}

// Inserts a result with target 5.0, SD 0.2, disketa 1 and channel "1". When odbacen is set, it
// adds a rejecting '1-3s' violation tied to that row through last_insert_rowid(), so the two
// inserts must run back to back on one connection.
void TestStatistikaKontrole::rezultat(qint64 materijal, double vrednost, const QString& vreme, bool odbacen)
{
    izvrsi("INSERT INTO tblKontrolniRezultati (KRE_CdiKontrolniMaterijal, KRE_OpiDisketa, KRE_CosKanal, "
           "KRE_CosRezultat, KRE_NusVrednost, KRE_NusSrednja, KRE_NusSD, KRE_VltVreme) "
           "VALUES (?, 1, '1', ?, ?, 5.0, 0.2, ?)",
           {materijal, QString::number(vrednost), vrednost, vreme});
    if (odbacen)
        izvrsi("INSERT INTO tblKontrolnaKrsenja (KKR_CdiKontrolniRezultat, KKR_CosPravilo, KKR_OplOdbacivanje) "
               "VALUES (last_insert_rowid(), '1-3s', 1)");
}

void TestStatistikaKontrole::periodStatistics_data()
{
    QTest::addColumn<Niz>("vrednosti");
    QTest::addColumn<double>("cilj");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("srednja");
    QTest::addColumn<double>("sd");  // -1: none
    QTest::addColumn<double>("cv");
    QTest::addColumn<double>("biasProcenat");
    // Deviations -0.1, 0.1, 0, 0.3, -0.3: squares sum to 0.2, / 4 = 0.05, SD = 0.2236068.
    QTest::newRow("five values") << Niz{4.9, 5.1, 5.0, 5.3, 4.7} << 4.8 << 5 << 5.0 << 0.22360680 << 4.4721360
                                 << 4.1666667;
    // Mean 120, deviations -2 and 2: SD = sqrt(8) = 2.8284271; bias -5 of 125 = -4 %.
    QTest::newRow("two values, below target") << Niz{118, 122} << 125.0 << 2 << 120.0 << 2.8284271 << 2.3570226
                                              << -4.0;
    // A single value has no SD, so SD and CV are −1. The value equals the target, so the bias is
    // 0.
    QTest::newRow("one value") << Niz{7.5} << 7.5 << 1 << 7.5 << -1.0 << -1.0 << 0.0;
}

void TestStatistikaKontrole::periodStatistics()
{
    QFETCH(Niz, vrednosti);
    QFETCH(double, cilj);
    QFETCH(int, n);
    QFETCH(double, srednja);
    QFETCH(double, sd);
    QFETCH(double, cv);
    QFETCH(double, biasProcenat);
    const auto s = StatistikaKontrole::Izracunaj(vrednosti, cilj);
    QCOMPARE(s.n, n);
    QVERIFY(qAbs(s.srednja - srednja) < 1e-9);
    // CV is checked only when an SD exists.
    QCOMPARE(s.sd.has_value(), sd >= 0);
    if (s.sd) {
        QVERIFY2(qAbs(*s.sd - sd) < 1e-7, qPrintable(QString::number(*s.sd, 'g', 12)));
        QVERIFY2(qAbs(*s.cvProcenat - cv) < 1e-6, qPrintable(QString::number(*s.cvProcenat, 'g', 12)));
    }
    // The bias is present even for one value.
    QVERIFY(s.biasProcenat);
    QVERIFY2(qAbs(*s.biasProcenat - biasProcenat) < 1e-6, qPrintable(QString::number(*s.biasProcenat, 'g', 12)));
    // The bias is the signed mean minus the target, for example 120 − 125 = −5.
    QVERIFY(qAbs(*s.bias - (srednja - cilj)) < 1e-9);
}

// The period takes whole days: values of the day before and after stay out.
void TestStatistikaKontrole::periodReadFromTheDatabase()
{
    // The boundaries: 23:59:59.999 of the 9th and midnight of the 13th fall outside, while
    // midnight of the 10th and 23:59:59.999 of the 12th fall inside.
    rezultat(m, 9.0, "2026-03-09 23:59:59.999");
    rezultat(m, 4.9, "2026-03-10 00:00:00.000");
    rezultat(m, 5.1, "2026-03-10 14:00:00.000");
    rezultat(m, 5.0, "2026-03-11 08:00:00.000");
    rezultat(m, 5.3, "2026-03-12 08:00:00.000");
    rezultat(m, 4.7, "2026-03-12 23:59:59.999");
    rezultat(m, 1.0, "2026-03-13 00:00:00.000");
    const auto tacke = DMKontrola::Tacke(baza(), {m, 1, "1"}, QDate(2026, 3, 10), QDate(2026, 3, 12));
    QList<double> v;
    for (const auto& t : tacke)
        v << *t.vrednost;
    QCOMPARE(v, (QList<double>{4.9, 5.1, 5.0, 5.3, 4.7}));
    // These are the values of "five values", so the mean is 5 and the SD is 0.2236068.
    const auto s = StatistikaKontrole::Izracunaj(v, 4.8);
    QVERIFY(qAbs(s.srednja - 5.0) < 1e-9);
    QVERIFY(qAbs(*s.sd - 0.2236068) < 1e-6);
}

// Values 1 to 25, of which 23 broke a rejecting rule: the last twenty in control are 5 to
// 22, 24 and 25; mean 14.6, SD 6.0818972 (worked out by hand from the sum of squares).
void TestStatistikaKontrole::proposalFromTheLast20InControl()
{
    // The minutes 01 to 25 keep the times in insertion order, and only value 23 is rejected.
    for (int i = 1; i <= 25; ++i)
        rezultat(m, i, QStringLiteral("2026-03-10 08:%1:00.000").arg(i, 2, 10, QLatin1Char('0')), i == 23);
    // A value of another material, which must not count.
    rezultat(materijal("Drugi", 2, "9002"), 1000, "2026-03-10 09:00:00.000");
    const QList<double> uKontroli = DMKontrola::VrednostiUKontroli(baza(), {m, 1, "1"}, QDate(2026, 3, 10));
    // The 25 values minus the rejected one leave 24.
    QCOMPARE(uKontroli.size(), 24);
    const auto p = StatistikaKontrole::Predlozi(uKontroli);
    QVERIFY(p);
    QCOMPARE(p->n, 20);
    // 5 to 22 sum to 243, and adding 24 and 25 gives 292, so 292 / 20 = 14.6.
    QVERIFY(qAbs(p->srednja - 14.6) < 1e-9);
    QVERIFY(qAbs(p->sd - 6.0818972) < 1e-6);
    // Values after the chosen day do not count.
    QVERIFY(DMKontrola::VrednostiUKontroli(baza(), {m, 1, "1"}, QDate(2026, 3, 9)).isEmpty());
}

void TestStatistikaKontrole::proposalWithoutEnoughValues()
{
    // One value, or three equal values whose SD is 0, give no proposal, while two differing values
    // give one.
    QVERIFY(!StatistikaKontrole::Predlozi({5.0}));
    QVERIFY(!StatistikaKontrole::Predlozi({5.0, 5.0, 5.0}));
    QVERIFY(StatistikaKontrole::Predlozi({5.0, 5.2}));
}

QTEST_GUILESS_MAIN(TestStatistikaKontrole)
#include "test_statistika_kontrole.moc"
