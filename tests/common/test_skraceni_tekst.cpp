// A long text in a label of fixed height: word-wrapped, at most the lines that fit, the
// last one cut with "…" only when more would follow.
#include "SkraceniTekst.h"

#include <QFontMetrics>
#include <QtTest>

class TestSkraceniTekst : public QObject
{
    Q_OBJECT
private slots:
    void fitsTheLinesItIsGiven_data();
    void fitsTheLinesItIsGiven();
};

// Widths are counted in average character widths, so the cases hold for whatever default font the
// machine has; "skracen" says whether the result must end in "…".
void TestSkraceniTekst::fitsTheLinesItIsGiven_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<int>("sirinaUZnakovima");
    QTest::addColumn<int>("redova");
    QTest::addColumn<bool>("skracen");
    const QString dug = QStringLiteral("Kontrola van granica: Demo kontrola P, disketa 1, kanal 4, 1-3s, 2-2s (85.44) i još 7");
    QTest::newRow("short text, one line") << QStringLiteral("Kontrola van granica") << 40 << 1 << false;
    QTest::newRow("long text, wide enough for two lines") << dug << 60 << 2 << false;
    QTest::newRow("long text, two narrow lines") << dug << 25 << 2 << true;
    QTest::newRow("long text, one line") << dug << 30 << 1 << true;
    // With zero lines asked, the check below still allows std::max(1, redova) = 1 line, and that
    // line must come back cut.
    QTest::newRow("no line asked: one all the same") << dug << 30 << 0 << true;
}

void TestSkraceniTekst::fitsTheLinesItIsGiven()
{
    QFETCH(QString, tekst);
    QFETCH(int, sirinaUZnakovima);
    QFETCH(int, redova);
    QFETCH(bool, skracen);
    const QFont font;
    const QFontMetrics fm(font);
    // For 25 characters, sirina is 25 times the average width in pixels, and every returned line
    // must measure at most that.
    const int sirina = fm.averageCharWidth() * sirinaUZnakovima;
    const QString s = SkraceniTekst(tekst, font, sirina, redova);
    const QStringList linije = s.split(QLatin1Char('\n'));
    QVERIFY2(linije.size() <= std::max(1, redova), qPrintable(s));
    for (const QString& l : linije)
        QVERIFY2(fm.horizontalAdvance(l) <= sirina, qPrintable(l));
    QCOMPARE(s.endsWith(QChar(0x2026)), skracen);
    // Nothing is lost or reordered up to the cut.
    QString bezPrelaza = s;
    // Line breaks become blanks and the trailing "…" is chopped, so after simplified() the result
    // is a prefix of the input; an uncut result must equal it whole.
    bezPrelaza.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (skracen)
        bezPrelaza.chop(1);
    QVERIFY2(tekst.simplified().startsWith(bezPrelaza.simplified()), qPrintable(s));
    if (!skracen)
        QCOMPARE(bezPrelaza.simplified(), tekst.simplified());
}

QTEST_MAIN(TestSkraceniTekst)
#include "test_skraceni_tekst.moc"
