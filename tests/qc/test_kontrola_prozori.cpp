// The quality-control windows on a real working database: the chart shows exactly the
// stored control values with the rules they broke, the main window's warning stays until
// acknowledged with a note, the register is kept by keyboard and the proposed target is the
// one worked out by hand.
#include "QcFixtures.h"
#include "Schema.h"
#include "TestSupport.h"
#include "intake/UDekodiranje.h"
#include "intake/USkladistenjeRezultata.h"
#include "qc/UKontrolaKvaliteta.h"
#include "qc/UKontrolniMaterijali.h"
#include "qc/UUpozorenjeKontrole.h"

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QScatterSeries>
#include <QLineSeries>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using namespace intake;
using namespace qc;

class TestKontrolaProzori : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void chartShowsTheStoredValues();
    void warningStaysUntilAcknowledged();
    void registerByKeyboard();
    void materialWithResultsIsNotDeleted();
    void targetProposal();

private:
    void obradi(const QByteArray& tekst)
    {
        const auto o = s->ObradiPoruku(Dekodiranje::Dekodiraj(tekst, QByteArray("\x03")), 1, 0, controlCount);
        QVERIFY(o.upisana);
    }
    template <typename T>
    static QList<QPointF> tacke(QChart* chart, const QString& ime)
    {
        for (QAbstractSeries* a : chart->series())
            if (a->name() == ime)
                if (auto* s = qobject_cast<T*>(a))
                    return s->points();
        return {};
    }

    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<TSkladistenjeRezultata> s;
    int controlCount = 0;
    qint64 nivo1 = 0;
};

void TestKontrolaProzori::init()
{
    folder = std::make_unique<TestFolder>();
    folder->createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    s = std::make_unique<TSkladistenjeRezultata>(baza());
    controlCount = 0;
    nivo1 = materijal("Precinorm", 1, "9001");
    cilj(nivo1, 1, "1", 5.0, 0.2);
}

void TestKontrolaProzori::cleanup()
{
    s.reset();
    Db::close(QStringLiteral("Zirevor902.mdb"));
    folder.reset();
}

void TestKontrolaProzori::chartShowsTheStoredValues()
{
    // In control, a warning, a rejection (+4 SD) and a non-numeric result.
    for (const char* v : {"5.1", "4.92", "5.45", "5.8", "----", "5.03"})
        obradi(kontrola("9001", "1", {{"1", v}}));

    TfrmKontrolaKvaliteta w;
    w.OsveziMaterijale();
    QVERIFY(w.IzaberiSeriju({nivo1, 1, "1"}, QDate::currentDate().addDays(-1), QDate::currentDate()));
    QChart* chart = w.Grafikon()->chart();

    QList<QPointF> ocekivano;
    QSqlQuery q(baza());
    QVERIFY(q.exec("SELECT KRE_VltVreme, KRE_NusVrednost FROM tblKontrolniRezultati "
                   "WHERE KRE_NusVrednost IS NOT NULL ORDER BY KRE_CdiKontrolniRezultat"));
    while (q.next())
        ocekivano << QPointF(double(QDateTime::fromString(q.value(0).toString(), "yyyy-MM-dd HH:mm:ss.zzz")
                                        .toMSecsSinceEpoch()),
                             q.value(1).toDouble());
    QCOMPARE(ocekivano.size(), 5);
    QCOMPARE(tacke<QLineSeries>(chart, TfrmKontrolaKvaliteta::ImeVrednosti()), ocekivano);
    // Each point once: in control, or in the series of the rules it broke, drawn in colour.
    QCOMPARE(tacke<QScatterSeries>(chart, TfrmKontrolaKvaliteta::ImeUKontroli()),
             (QList<QPointF>{ocekivano[0], ocekivano[1], ocekivano[4]}));
    QCOMPARE(tacke<QScatterSeries>(chart, "1-2s"), QList<QPointF>{ocekivano[2]});
    const QList<QPointF> odbacene = tacke<QScatterSeries>(chart, "1-3s, 2-2s");
    QCOMPARE(odbacene, QList<QPointF>{ocekivano[3]});
    for (QAbstractSeries* a : chart->series())
        if (a->name() == "1-3s, 2-2s") {
            auto* sc = qobject_cast<QScatterSeries*>(a);
            QCOMPARE(sc->color(), QColor(200, 0, 0));
            QVERIFY(sc->pointLabelsVisible());
            QCOMPARE(sc->pointLabelsFormat(), QStringLiteral("1-3s, 2-2s"));
        }
    // The target lines at the stored target.
    QCOMPARE(tacke<QLineSeries>(chart, "+2 SD").first().y(), 5.4);
    QCOMPARE(tacke<QLineSeries>(chart, "-3 SD").first().y(), 4.4);

    // The rows below: every stored result, the non-numeric one too.
    auto* grd = w.findChild<QTableWidget*>("grdTacke");
    QCOMPARE(grd->rowCount(), 6);
    QCOMPARE(grd->item(3, 2)->text(), QStringLiteral("5.8"));
    QCOMPARE(grd->item(3, 5)->text(), QStringLiteral("4.00"));
    QCOMPARE(grd->item(3, 6)->text(), QStringLiteral("1-3s, 2-2s"));
    QCOMPARE(grd->item(4, 2)->text(), QStringLiteral("----"));
    QVERIFY(w.findChild<QLabel*>("lblStatistika")->text().startsWith("n: 5   Srednja vrednost: 5.26"));
}

void TestKontrolaProzori::warningStaysUntilAcknowledged()
{
    QWidget glavni;
    TfrmUpozorenjeKontrole u(&glavni);
    glavni.show();
    u.Osvezi();
    QVERIFY(u.isHidden());

    obradi(kontrola("9001", "1", {{"1", "5.7"}})); // +3.5 SD
    u.Osvezi();
    QVERIFY(u.isVisible());
    QCOMPARE(u.Tekst(), QStringLiteral("Kontrola van granica: Precinorm, disketa 1, kanal 1, 1-3s (5.7)"));

    // Without a note the warning stays.
    ScriptedDialogs dlg;
    QVERIFY(!u.btnPotvrdiClick());
    QCOMPARE(dlg.shown.size(), 1);
    u.Osvezi();
    QVERIFY(u.isVisible());

    u.findChild<QLineEdit*>("edtPotvrda")->setText(QString::fromUtf8("Ponovljeno, nova bočica"));
    QTest::keyClick(u.findChild<QLineEdit*>("edtPotvrda"), Qt::Key_Return);
    QVERIFY(u.isHidden());
    QCOMPARE(jedna("SELECT KPO_DssTekst FROM tblKontrolnePotvrde").toString(),
             QString::fromUtf8("Ponovljeno, nova bočica"));
    QCOMPARE(jedna("SELECT count(*) FROM tblKontrolnaKrsenja WHERE KKR_CdiKontrolnaPotvrda IS NULL "
                   "AND KKR_OplOdbacivanje = 1").toInt(), 0);

    // A new rejection brings it back.
    obradi(kontrola("9001", "1", {{"1", "4.2"}}));
    u.Osvezi();
    QVERIFY(u.isVisible());
    QCOMPARE(u.Tekst(), QStringLiteral("Kontrola van granica: Precinorm, disketa 1, kanal 1, 1-3s, R-4s (4.2)"));
    // Two rejected results wait: the newest is named, the other counted.
    obradi(kontrola("9001", "1", {{"1", "5.7"}}));
    u.Osvezi();
    QCOMPARE(u.Tekst(), QStringLiteral("Kontrola van granica: Precinorm, disketa 1, kanal 1, 1-3s, R-4s (5.7) i još 1"));
}

void TestKontrolaProzori::registerByKeyboard()
{
    ScriptedDialogs dlg;
    TfrmKontrolniMaterijali w;
    w.Prikazi();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* grd = w.findChild<QTableWidget*>("grdMaterijali");
    QCOMPARE(grd->rowCount(), 1);

    QTest::keyClick(grd, Qt::Key_Insert);
    QLineEdit* naziv = w.findChild<QLineEdit*>("edtNaziv");
    QVERIFY(naziv->text().isEmpty());
    QTest::keyClicks(naziv, "Precipath");
    QTest::keyClick(naziv, Qt::Key_Return); // no position or sample number yet
    QCOMPARE(dlg.shown.size(), 1);
    QTest::keyClicks(w.findChild<QLineEdit*>("edtSampleNo"), "9002");
    QTest::keyClick(w.findChild<QLineEdit*>("edtSampleNo"), Qt::Key_Return);
    QCOMPARE(grd->rowCount(), 2);
    const qint64 id = jedna("SELECT KMA_CdiKontrolniMaterijal FROM tblKontrolniMaterijali "
                            "WHERE KMA_DssNaziv = 'Precipath' AND KMA_CosSampleNo = '9002'").toLongLong();
    QVERIFY(id > 0);
    QCOMPARE(w.TekuciMaterijal(), id);

    // A target: SD must be above 0, a comma reads as the decimal point.
    QLineEdit* kanal = w.findChild<QLineEdit*>("edtKanal");
    QTest::keyClicks(kanal, "2");
    QTest::keyClicks(w.findChild<QLineEdit*>("edtSrednja"), "12,5");
    QTest::keyClicks(w.findChild<QLineEdit*>("edtSD"), "0");
    QTest::keyClick(w.findChild<QLineEdit*>("edtSD"), Qt::Key_Return);
    QCOMPARE(dlg.texts().last(), QStringLiteral("SD mora biti broj veći od nule."));
    w.findChild<QLineEdit*>("edtSD")->setText("0.5");
    QTest::keyClick(w.findChild<QLineEdit*>("edtSD"), Qt::Key_Return);
    QCOMPARE(jedna("SELECT KCI_NusSrednja || '/' || KCI_NusSD || '/' || KCI_CosKanal FROM tblKontrolniCiljevi "
                   "WHERE KCI_CdiKontrolniMaterijal = ?", {id}).toString(),
             QStringLiteral("12.5/0.5/2"));

    // Del on the list asks; No keeps it, Yes deletes it with its targets.
    auto* grdCiljevi = w.findChild<QTableWidget*>("grdCiljevi");
    QCOMPARE(grdCiljevi->rowCount(), 1);
    dlg.answer(mrNo);
    QTest::keyClick(grd, Qt::Key_Delete);
    QCOMPARE(jedna("SELECT count(*) FROM tblKontrolniMaterijali").toInt(), 2);
    dlg.answer(mrYes);
    QTest::keyClick(grd, Qt::Key_Delete);
    QCOMPARE(jedna("SELECT count(*) FROM tblKontrolniMaterijali").toInt(), 1);
    QCOMPARE(jedna("SELECT count(*) FROM tblKontrolniCiljevi WHERE KCI_CdiKontrolniMaterijal = ?", {id}).toInt(), 0);
    QCOMPARE(grd->rowCount(), 1);
}

void TestKontrolaProzori::materialWithResultsIsNotDeleted()
{
    obradi(kontrola("9001", "1", {{"1", "5.0"}}));
    ScriptedDialogs dlg;
    dlg.answer(mrYes);
    TfrmKontrolniMaterijali w;
    w.Prikazi();
    QVERIFY(!w.btnObrisiClick());
    QCOMPARE(dlg.texts().last(),
             QStringLiteral("Materijal ima zabeležene rezultate kontrole i ne može se obrisati. Označite ga kao "
                            "neaktivan."));
    QCOMPARE(jedna("SELECT count(*) FROM tblKontrolniMaterijali").toInt(), 1);
}

// Values 5.0, 5.2, 4.8, 5.4 in control and 9.9 rejected: the proposal is mean 5.1 and
// SD sqrt(((-0.1)^2 + 0.1^2 + (-0.3)^2 + 0.3^2) / 3) = sqrt(0.2 / 3) = 0.2581989.
void TestKontrolaProzori::targetProposal()
{
    for (const char* v : {"5.0", "5.2", "9.9", "4.8", "5.4"})
        obradi(kontrola("9001", "1", {{"1", v}}));
    ScriptedDialogs dlg;
    dlg.answer(mrYes);
    TfrmKontrolaKvaliteta w;
    w.OsveziMaterijale();
    QVERIFY(w.IzaberiSeriju({nivo1, 1, "1"}, QDate::currentDate(), QDate::currentDate()));
    w.btnPredloziClick();
    QCOMPARE(dlg.shown.size(), 1);
    QVERIFY2(dlg.texts().first().startsWith("Predlog iz poslednjih 4 vrednosti u kontroli: srednja vrednost 5.1, "
                                            "SD 0.258199."),
             qPrintable(dlg.texts().first()));
    QSqlQuery q(baza());
    QVERIFY(q.exec("SELECT KCI_NusSrednja, KCI_NusSD FROM tblKontrolniCiljevi WHERE KCI_VldOd = date('now', 'localtime')"));
    QVERIFY(q.next());
    QVERIFY(qAbs(q.value(0).toDouble() - 5.1) < 1e-9);
    QVERIFY(qAbs(q.value(1).toDouble() - 0.2581989) < 1e-6);
    QVERIFY(!q.next());
}

QTEST_MAIN(TestKontrolaProzori)
#include "test_kontrola_prozori.moc"
