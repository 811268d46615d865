// Westgard's multirule on short series of z-scores: each rule fires just beyond its limit
// and stays quiet at it, on either side of the mean, within one level across runs and
// across the two levels of one run.
#include "qc/UWestgard.h"

#include <QtTest>

#include <cmath>
#include <optional>
#include <utility>

using Niz = QList<double>;
Q_DECLARE_METATYPE(Niz)

class TestWestgard : public QObject
{
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void orderOfLevelsDoesNotChangeTheOutcome_data();
    void orderOfLevelsDoesNotChangeTheOutcome();
    void zScore();
};

namespace {
const double kNema = std::nan("");

Niz puta(int n, double z)
{
    return Niz(n, z);
}
} // namespace

void TestWestgard::rules_data()
{
    QTest::addColumn<Niz>("prethodni");
    QTest::addColumn<double>("z");
    QTest::addColumn<double>("drugiNivo"); // NaN: a run of one level
    QTest::addColumn<QString>("pravila");
    QTest::addColumn<bool>("odbacivanje");

    QTest::newRow("in control") << Niz{0.5, -0.3} << 1.2 << kNema << "" << false;
    QTest::newRow("1-2s at +2 SD") << Niz{} << 2.0 << kNema << "" << false;
    QTest::newRow("1-2s beyond +2 SD") << Niz{} << 2.01 << kNema << "1-2s" << false;
    QTest::newRow("1-2s beyond -2 SD") << Niz{} << -2.01 << kNema << "1-2s" << false;
    QTest::newRow("1-3s at +3 SD is 1-2s") << Niz{} << 3.0 << kNema << "1-2s" << false;
    QTest::newRow("1-3s beyond +3 SD") << Niz{} << 3.01 << kNema << "1-3s" << true;
    QTest::newRow("1-3s beyond -3 SD") << Niz{} << -3.01 << kNema << "1-3s" << true;

    QTest::newRow("2-2s across runs, high") << Niz{2.1} << 2.1 << kNema << "2-2s" << true;
    QTest::newRow("2-2s across runs, low") << Niz{-2.5} << -2.01 << kNema << "2-2s" << true;
    QTest::newRow("2-2s previous at +2 SD") << Niz{2.0} << 2.1 << kNema << "1-2s" << false;
    QTest::newRow("2-2s not with a value between") << Niz{2.5, 0.3} << 2.1 << kNema << "1-2s" << false;
    QTest::newRow("2-2s across levels") << Niz{} << 2.1 << 2.1 << "2-2s" << true;
    QTest::newRow("2-2s across levels, low") << Niz{0.2} << -2.2 << -2.05 << "2-2s" << true;
    QTest::newRow("2-2s other level at +2 SD") << Niz{} << 2.1 << 2.0 << "1-2s" << false;

    QTest::newRow("R-4s across runs") << Niz{2.1} << -2.1 << kNema << "R-4s" << true;
    QTest::newRow("R-4s across runs, low first") << Niz{-2.1} << 2.1 << kNema << "R-4s" << true;
    QTest::newRow("R-4s previous at +2 SD") << Niz{2.0} << -2.1 << kNema << "1-2s" << false;
    QTest::newRow("R-4s across levels") << Niz{} << -2.1 << 2.1 << "R-4s" << true;
    QTest::newRow("R-4s other level at -2 SD") << Niz{} << 2.5 << -2.0 << "1-2s" << false;
    QTest::newRow("R-4s range above 4 SD on one side is not") << Niz{} << 0.5 << -3.6 << "" << false;

    QTest::newRow("4-1s high") << Niz{1.1, 1.5, 1.01} << 1.2 << kNema << "4-1s" << true;
    QTest::newRow("4-1s low") << Niz{-1.5, -1.2, -1.1} << -1.01 << kNema << "4-1s" << true;
    QTest::newRow("4-1s one at +1 SD") << Niz{1.0, 1.5, 1.1} << 1.2 << kNema << "" << false;
    QTest::newRow("4-1s only three values") << Niz{1.5, 1.1} << 1.2 << kNema << "" << false;
    QTest::newRow("4-1s sides mixed") << Niz{-1.5, 1.5, 1.1} << 1.2 << kNema << "" << false;

    QTest::newRow("10x above") << puta(9, 0.1) << 0.1 << kNema << "10x" << true;
    QTest::newRow("10x below") << puta(9, -0.4) << -1.9 << kNema << "10x" << true;
    QTest::newRow("10x one on the mean") << (Niz{0.0} + puta(8, 0.1)) << 0.1 << kNema << "" << false;
    QTest::newRow("10x only nine values") << puta(8, 0.3) << 0.3 << kNema << "" << false;
    QTest::newRow("10x older values do not count") << (Niz{-3.0} + puta(9, 0.2)) << 0.2 << kNema << "10x" << true;

    QTest::newRow("several rules at once") << Niz{1.5, 1.5, 2.5} << 3.5 << kNema << "1-3s, 2-2s, 4-1s" << true;
    QTest::newRow("warning not named with a rejection") << Niz{-2.2} << 2.2 << kNema << "R-4s" << true;
}

void TestWestgard::rules()
{
    QFETCH(Niz, prethodni);
    QFETCH(double, z);
    QFETCH(double, drugiNivo);
    QFETCH(QString, pravila);
    QFETCH(bool, odbacivanje);
    const std::optional<double> drugi = std::isnan(drugiNivo) ? std::nullopt : std::optional<double>(drugiNivo);
    const Westgard::Ishod ishod = Westgard::Proveri(prethodni, z, drugi);
    QCOMPARE(ishod.tekst(), pravila);
    QCOMPARE(ishod.odbacivanje(), odbacivanje);
    QCOMPARE(ishod.upozorenje(), !pravila.isEmpty() && !odbacivanje);
}

void TestWestgard::orderOfLevelsDoesNotChangeTheOutcome_data()
{
    QTest::addColumn<double>("prvi");
    QTest::addColumn<double>("drugi");
    QTest::addColumn<QString>("odbacivanje"); // empty: the run is not rejected
    QTest::newRow("2-2s") << 2.3 << 2.4 << "2-2s";
    QTest::newRow("R-4s") << -2.3 << 2.4 << "R-4s";
    QTest::newRow("one level at its limit") << 2.0 << 2.4 << "";
}

// Whichever level of a run arrives second, the run is judged the same.
void TestWestgard::orderOfLevelsDoesNotChangeTheOutcome()
{
    QFETCH(double, prvi);
    QFETCH(double, drugi);
    QFETCH(QString, odbacivanje);
    for (const auto& [a, b] : {std::pair{prvi, drugi}, std::pair{drugi, prvi}}) {
        const Westgard::Ishod i = Westgard::Proveri({}, b, a);
        QCOMPARE(i.odbacivanje(), !odbacivanje.isEmpty());
        if (i.odbacivanje())
            QCOMPARE(i.tekst(), odbacivanje);
    }
}

void TestWestgard::zScore()
{
    QCOMPARE(*Westgard::zScore(110, 100, 5), 2.0);
    QCOMPARE(*Westgard::zScore(92.5, 100, 5), -1.5);
    QVERIFY(!Westgard::zScore(110, 100, 0));
    QVERIFY(!Westgard::zScore(110, 100, -1));
}

QTEST_GUILESS_MAIN(TestWestgard)
#include "test_westgard.moc"
