// Westgard's multirule on short histories of z-scores: each rule fires just beyond its
// limit and stays quiet at it, on either side of the mean, within one material across runs,
// across the materials (levels) of one run, and across materials and runs together; R-4s
// never across runs.
#include "qc/UWestgard.h"

#include <QtTest>

#include <utility>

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
// A history as written in the table: runs separated by "|", each result "material:z" in the
// order measured. The last result is the one judged.
std::pair<QList<Westgard::Mera>, Westgard::Mera> istorija(const QString& tekst)
{
    QList<Westgard::Mera> mere;
    const QStringList runovi = tekst.split(QLatin1Char('|'));
    for (int run = 0; run < runovi.size(); ++run) {
        for (const QString& r : runovi[run].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList delovi = r.split(QLatin1Char(':'));
            if (delovi.size() != 2)
                qFatal("bad result in the table: %s", qPrintable(r));
            mere << Westgard::Mera{delovi[0].toLongLong(), run + 1, delovi[1].toDouble()};
        }
    }
    const Westgard::Mera nova = mere.takeLast();
    return {mere, nova};
}

// `run` repeated `n` times as runs of their own.
QString runova(int n, const QString& run)
{
    return QStringList(n, run).join(QStringLiteral(" | "));
}
} // namespace

void TestWestgard::rules_data()
{
    QTest::addColumn<QString>("istorija");
    QTest::addColumn<QString>("pravila");
    QTest::addColumn<bool>("odbacivanje");

    QTest::newRow("in control") << "1:0.5 | 1:-0.3 | 1:1.2" << "" << false;
    QTest::newRow("1-2s at +2 SD") << "1:2.0" << "" << false;
    QTest::newRow("1-2s beyond +2 SD") << "1:2.01" << "1-2s" << false;
    QTest::newRow("1-2s beyond -2 SD") << "1:-2.01" << "1-2s" << false;
    QTest::newRow("1-3s at +3 SD is 1-2s") << "1:3.0" << "1-2s" << false;
    QTest::newRow("1-3s beyond +3 SD") << "1:3.01" << "1-3s" << true;
    QTest::newRow("1-3s beyond -3 SD") << "1:-3.01" << "1-3s" << true;

    // 2-2s: within a material across runs, across the materials of one run.
    QTest::newRow("2-2s across runs, high") << "1:2.1 | 1:2.1" << "2-2s" << true;
    QTest::newRow("2-2s across runs, low") << "1:-2.5 | 1:-2.01" << "2-2s" << true;
    QTest::newRow("2-2s previous at +2 SD") << "1:2.0 | 1:2.1" << "1-2s" << false;
    QTest::newRow("2-2s not with a value between") << "1:2.5 | 1:0.3 | 1:2.1" << "1-2s" << false;
    QTest::newRow("2-2s across levels") << "1:2.1 2:2.1" << "2-2s" << true;
    QTest::newRow("2-2s across levels, low") << "2:0.2 | 1:-2.05 2:-2.2" << "2-2s" << true;
    QTest::newRow("2-2s other level at +2 SD") << "1:2.0 2:2.1" << "1-2s" << false;
    QTest::newRow("2-2s not across levels of two runs") << "1:0.1 2:2.1 | 1:2.1" << "1-2s" << false;
    QTest::newRow("2-2s with the material's previous run") << "1:2.2 2:0.1 | 2:0.3 1:2.1" << "2-2s" << true;

    // R-4s: only within one run.
    QTest::newRow("R-4s across levels") << "1:2.1 2:-2.1" << "R-4s" << true;
    QTest::newRow("R-4s across levels, low first") << "1:-2.1 2:2.1" << "R-4s" << true;
    QTest::newRow("R-4s other level at -2 SD") << "1:-2.0 2:2.5" << "1-2s" << false;
    QTest::newRow("R-4s other level at +2 SD") << "1:2.0 2:-2.1" << "1-2s" << false;
    QTest::newRow("R-4s range above 4 SD on one side is not") << "1:-3.6 2:0.5" << "" << false;
    QTest::newRow("R-4s never across runs") << "1:2.5 | 1:-2.5" << "1-2s" << false;
    QTest::newRow("R-4s never across runs of two levels") << "1:0.1 2:2.5 | 1:-2.5" << "1-2s" << false;
    QTest::newRow("R-4s with a third level of the run") << "1:2.5 2:-2.5 3:2.3" << "2-2s, R-4s" << true;

    // 4-1s: within a material across runs, and across levels and runs.
    QTest::newRow("4-1s high") << "1:1.1 | 1:1.5 | 1:1.01 | 1:1.2" << "4-1s" << true;
    QTest::newRow("4-1s low") << "1:-1.5 | 1:-1.2 | 1:-1.1 | 1:-1.01" << "4-1s" << true;
    QTest::newRow("4-1s one at +1 SD") << "1:1.0 | 1:1.5 | 1:1.1 | 1:1.2" << "" << false;
    QTest::newRow("4-1s only three values") << "1:1.5 | 1:1.1 | 1:1.2" << "" << false;
    QTest::newRow("4-1s sides mixed") << "1:-1.5 | 1:1.5 | 1:1.1 | 1:1.2" << "" << false;
    QTest::newRow("4-1s over 2 runs x 2 levels") << "1:1.2 2:1.5 | 1:1.1 2:1.3" << "4-1s" << true;
    QTest::newRow("4-1s over 2 runs x 2 levels, low") << "1:-1.2 2:-1.5 | 1:-1.1 2:-1.01" << "4-1s" << true;
    QTest::newRow("4-1s over 2 runs x 2 levels, one at +1 SD") << "1:1.2 2:1.0 | 1:1.1 2:1.3" << "" << false;
    QTest::newRow("4-1s over 2 runs x 2 levels, sides mixed") << "1:1.2 2:-1.5 | 1:1.1 2:1.3" << "" << false;
    QTest::newRow("4-1s over 1.5 runs x 2 levels") << "2:1.5 | 1:1.1 2:1.3" << "" << false;

    // 10x: within a material across runs, and across levels and runs.
    QTest::newRow("10x above") << runova(10, "1:0.1") << "10x" << true;
    QTest::newRow("10x below") << runova(9, "1:-0.4") + " | 1:-1.9" << "10x" << true;
    QTest::newRow("10x one on the mean") << "1:0.0 | " + runova(9, "1:0.1") << "" << false;
    QTest::newRow("10x only nine values") << runova(9, "1:0.3") << "" << false;
    QTest::newRow("10x older values do not count") << "1:-3.0 | " + runova(10, "1:0.2") << "10x" << true;
    QTest::newRow("10x over 5 runs x 2 levels") << runova(5, "1:0.3 2:0.4") << "10x" << true;
    QTest::newRow("10x over 5 runs x 2 levels, low") << runova(5, "1:-0.3 2:-0.6") << "10x" << true;
    QTest::newRow("10x over 5 runs x 2 levels, one on the mean") << "1:0.3 2:0.0 | " + runova(4, "1:0.3 2:0.4")
                                                                 << "" << false;
    QTest::newRow("10x over 4.5 runs x 2 levels") << "2:0.4 | " + runova(4, "1:0.3 2:0.4") << "" << false;

    QTest::newRow("several rules at once") << "1:1.5 | 1:1.5 | 1:2.5 | 1:3.5" << "1-3s, 2-2s, 4-1s" << true;
    QTest::newRow("warning not named with a rejection") << "1:-2.2 2:2.2" << "R-4s" << true;
}

void TestWestgard::rules()
{
    QFETCH(QString, istorija);
    QFETCH(QString, pravila);
    QFETCH(bool, odbacivanje);
    const auto [ranije, nova] = ::istorija(istorija);
    const Westgard::Ishod ishod = Westgard::Proveri(ranije, nova);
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
        const Westgard::Ishod i = Westgard::Proveri({Westgard::Mera{1, 1, a}}, Westgard::Mera{2, 1, b});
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
