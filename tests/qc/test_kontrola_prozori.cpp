// The quality-control windows on a real working database: the chart shows exactly the
// stored control values with the rules they broke, the main window's warning stays until
// acknowledged with a note, the register is kept by keyboard and the proposed target is the
// one worked out by hand.
#include "QcFixtures.h"
#include "Schema.h"
#include "TestSupport.h"
#include "ErrorLog.h"
#include "qc/UDMKontrola.h"
#include "intake/UDekodiranje.h"
#include "intake/USkladistenjeRezultata.h"
#include "qc/UKontrolaKvaliteta.h"
#include "qc/UKontrolniMaterijali.h"
#include "qc/UUpozorenjeKontrole.h"

#include "RegionalFormat.h"

#include <QCategoryAxis>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QLocale>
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

// Each slot gets a new database with one material, Precinorm (sample 9001), and its target 5.0 ±
// 0.2 on channel "1".
class TestKontrolaProzori : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void chartShowsTheStoredValues();
    void chartXAxisIsTheRunSequence();
    void opensOnTheFirstMaterialWithResults();
    void warningStaysUntilAcknowledged();
    void registerByKeyboard();
    void materialWithResultsIsNotDeleted();
    void duplicateActiveMaterialIsRefused_data();
    void duplicateActiveMaterialIsRefused();
    void targetThatWouldDefeatTheRulesIsRefused_data();
    void targetThatWouldDefeatTheRulesIsRefused();
    void targetProposal();
    void failedReadIsReportedNotShownEmpty_data();
    void failedReadIsReportedNotShownEmpty();

private:
    void obradi(const QByteArray& tekst)
    {
        // Diskette 1 and buffer position 0; QVERIFY fails the test when the message is not stored,
        // though it returns only from this helper.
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

    // Owns the test folder; released last in cleanup, after the connection is closed.
    std::unique_ptr<TestFolder> folder;
    // Intake that stores the control messages the windows then read.
    std::unique_ptr<TSkladistenjeRezultata> s;
    int controlCount = 0;
    // Id of Precinorm, the key of the series the windows are asked to show.
    qint64 nivo1 = 0;
};

void TestKontrolaProzori::init()
{
    folder = std::make_unique<TestFolder>();
    // The database must exist before the intake and the material are created on it.
    folder->createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    s = std::make_unique<TSkladistenjeRezultata>(baza());
    controlCount = 0;
    nivo1 = materijal("Precinorm", 1, "9001");
    cilj(nivo1, 1, "1", 5.0, 0.2);
}

void TestKontrolaProzori::cleanup()
{
    // Teardown in reverse order: intake, then connection, then folder.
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
    // The selected series must exist for the range yesterday to today, or IzaberiSeriju returns
    // false.
    QVERIFY(w.IzaberiSeriju({nivo1, 1, "1"}, QDate::currentDate().addDays(-1), QDate::currentDate()));
    QChart* chart = w.Grafikon()->chart();

    // Each stored result at its place in the run sequence; the one that is no number keeps
    // its place empty.
    QList<QPointF> ocekivano;
    QSqlQuery q(baza());
    QVERIFY(q.exec("SELECT KRE_NusVrednost FROM tblKontrolniRezultati ORDER BY KRE_CdiKontrolniRezultat"));
    // x is the row's place in id order, counted also for NULL values, which is why 5.03 lands at x
    // = 6.
    for (int i = 1; q.next(); ++i)
        if (!q.value(0).isNull())
            ocekivano << QPointF(i, q.value(0).toDouble());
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
            // A rejection is drawn in red and labelled with its rules.
            QCOMPARE(sc->color(), QColor(200, 0, 0));
            QVERIFY(sc->pointLabelsVisible());
            QCOMPARE(sc->pointLabelsFormat(), QStringLiteral("1-3s, 2-2s"));
        }
    // The target lines at the stored target.
    QCOMPARE(tacke<QLineSeries>(chart, "+2 SD").first().y(), 5.4);
    QCOMPARE(tacke<QLineSeries>(chart, "-3 SD").first().y(), 4.4);

    // The rows below: every stored result, the non-numeric one too.
    auto* grd = w.findChild<QTableWidget*>("grdTacke");
    // Six rows, so the non-numeric result is listed even though it has no point.
    QCOMPARE(grd->rowCount(), 6);
    QCOMPARE(grd->item(3, 2)->text(), QStringLiteral("5.8"));
    // Column 5 is the SD distance to two decimals: (5.8 - 5.0) / 0.2 = 4.00.
    QCOMPARE(grd->item(3, 5)->text(), QStringLiteral("4.00"));
    QCOMPARE(grd->item(3, 6)->text(), QStringLiteral("1-3s, 2-2s"));
    QCOMPARE(grd->item(4, 2)->text(), QStringLiteral("----"));
    // The mean takes all five numbers, the rejected ones too: (5.1 + 4.92 + 5.45 + 5.8 + 5.03) / 5
    // = 26.3 / 5 = 5.26.
    QVERIFY(w.findChild<QLabel*>("lblStatistika")->text().startsWith("n: 5   Srednja vrednost: 5.26"));
}

// Runs of two days, minutes and a day apart: the points stand one run apart, and the x
// axis names each day once, under its first run.
void TestKontrolaProzori::chartXAxisIsTheRunSequence()
{
    for (const char* v : {"5.1", "4.92", "5.0", "5.05", "4.95"})
        obradi(kontrola("9001", "1", {{"1", v}}));
    const QDate juce = QDate::currentDate().addDays(-1);
    // Moves the two oldest results to the same time yesterday.
    izvrsi("UPDATE tblKontrolniRezultati SET KRE_VltVreme = strftime('%Y-%m-%d %H:%M:%f', KRE_VltVreme, '-1 day') "
           "WHERE KRE_CdiKontrolniRezultat IN (SELECT KRE_CdiKontrolniRezultat FROM tblKontrolniRezultati "
           "ORDER BY KRE_CdiKontrolniRezultat LIMIT 2)");

    TfrmKontrolaKvaliteta w;
    w.OsveziMaterijale();
    QVERIFY(w.IzaberiSeriju({nivo1, 1, "1"}, juce, QDate::currentDate()));
    QChart* chart = w.Grafikon()->chart();
    const QList<QPointF> tacke = this->tacke<QLineSeries>(chart, TfrmKontrolaKvaliteta::ImeVrednosti());
    QCOMPARE(tacke.size(), 5);
    // x counts runs 1 to 5 whatever the time between them.
    for (int i = 0; i < tacke.size(); ++i)
        QCOMPARE(tacke[i].x(), double(i + 1));

    QCategoryAxis* osa = nullptr;
    for (QAbstractAxis* a : chart->axes(Qt::Horizontal))
        if (a->objectName() == TfrmKontrolaKvaliteta::ImeOseX())
            osa = qobject_cast<QCategoryAxis*>(a);
    QVERIFY(osa);
    // Half a run of margin on each side: 0.5 to 5.5.
    QCOMPARE(osa->min(), 0.5);
    QCOMPARE(osa->max(), 5.5);
    QCOMPARE(osa->categoriesLabels(), (QStringList{kratakDatum(juce), kratakDatum(QDate::currentDate())}));
    QCOMPARE(osa->endValue(kratakDatum(juce)), 1.0);
    // Yesterday's label ends at run 1 and today's at run 3, the first run of each day.
    QCOMPARE(osa->endValue(kratakDatum(QDate::currentDate())), 3.0);
    // The target lines span the whole axis.
    QCOMPARE(this->tacke<QLineSeries>(chart, "Srednja").first().x(), 0.5);
    QCOMPARE(this->tacke<QLineSeries>(chart, "Srednja").last().x(), 5.5);
}

// A material without results listed first: the window opens on the one with results, on
// its channel that has them (not on the one with only a target).
void TestKontrolaProzori::opensOnTheFirstMaterialWithResults()
{
    // A material with no results and no target.
    materijal("Aaa kontrola", 1, "9005");
    // The only result is on channel "7", which has no target, while channel "1" has a target but
    // no result.
    obradi(kontrola("9001", "1", {{"7", "40"}}));
    TfrmKontrolaKvaliteta w;
    w.Prikazi();
    QCOMPARE(w.findChild<QComboBox*>("cmbMaterijal")->currentData().toLongLong(), nivo1);
    // The window picks the channel with results, not the one with the target.
    QCOMPARE(w.findChild<QComboBox*>("cmbKanal")->currentText(), QStringLiteral("Disketa 1, kanal 7"));
    QCOMPARE(w.Tacke().size(), 1);
}

void TestKontrolaProzori::warningStaysUntilAcknowledged()
{
    QWidget glavni;
    TfrmUpozorenjeKontrole u(&glavni);
    glavni.show();
    // No open rejection, so the warning stays hidden.
    u.Osvezi();
    QVERIFY(u.isHidden());

    // (5.7 - 5.0) / 0.2 = +3.5 SD, which is over 3 SD.
    obradi(kontrola("9001", "1", {{"1", "5.7"}})); // +3.5 SD
    u.Osvezi();
    QVERIFY(u.isVisible());
    QCOMPARE(u.Tekst(), QStringLiteral("Kontrola van granica: Precinorm, disketa 1, kanal 1, 1-3s (5.7)"));

    // Without a note the warning stays.
    ScriptedDialogs dlg;
    // An empty note is refused with one message, and the warning stays.
    QVERIFY(!u.btnPotvrdiClick());
    QCOMPARE(dlg.shown.size(), 1);
    u.Osvezi();
    QVERIFY(u.isVisible());

    u.findChild<QLineEdit*>("edtPotvrda")->setText(QString::fromUtf8("Ponovljeno, nova bočica"));
    // Enter in the note field acknowledges, like the button.
    QTest::keyClick(u.findChild<QLineEdit*>("edtPotvrda"), Qt::Key_Return);
    QVERIFY(u.isHidden());
    QCOMPARE(jedna("SELECT KPO_DssTekst FROM tblKontrolnePotvrde").toString(),
             QString::fromUtf8("Ponovljeno, nova bočica"));
    // No rejection is left without an acknowledgement.
    QCOMPARE(jedna("SELECT count(*) FROM tblKontrolnaKrsenja WHERE KKR_CdiKontrolnaPotvrda IS NULL "
                   "AND KKR_OplOdbacivanje = 1").toInt(), 0);

    // A new rejection brings it back; -4 SD after +3.5 SD in the run before is no R-4s.
    obradi(kontrola("9001", "1", {{"1", "4.2"}}));
    u.Osvezi();
    QVERIFY(u.isVisible());
    QCOMPARE(u.Tekst(), QStringLiteral("Kontrola van granica: Precinorm, disketa 1, kanal 1, 1-3s (4.2)"));
    // Two rejected results wait: the newest is named, the other counted.
    obradi(kontrola("9001", "1", {{"1", "5.7"}}));
    u.Osvezi();
    QCOMPARE(u.Tekst(), QStringLiteral("Kontrola van granica: Precinorm, disketa 1, kanal 1, 1-3s (5.7) i još 1"));
    // In the main window's narrow box the label shows what fits, never a line cut by its edge.
    u.setFixedSize(300, 40);
    QApplication::processEvents();
    const QLabel* oznaka = u.findChild<QLabel*>("lblUpozorenje");
    QCOMPARE(oznaka->toolTip(), u.Tekst());
    const QFontMetrics fm(oznaka->font());
    const QStringList linije = oznaka->text().split(QLatin1Char('\n'));
    QVERIFY2(linije.size() * fm.lineSpacing() <= oznaka->contentsRect().height(), qPrintable(oznaka->text()));
    for (const QString& l : linije)
        QVERIFY2(fm.horizontalAdvance(l) <= oznaka->contentsRect().width(), qPrintable(l));
    QVERIFY2(oznaka->text().endsWith(QChar(0x2026)), qPrintable(oznaka->text()));
    // Lifts the fixed size set above.
    u.setMinimumSize(0, 0);
    u.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Each is acknowledged on its own: the note closes the one named, the other comes up.
    QLineEdit* potvrda = u.findChild<QLineEdit*>("edtPotvrda");
    // Typing into the field after the earlier note was taken shows the field is emptied after each
    // acknowledgement.
    QTest::keyClicks(potvrda, "Nova kalibracija");
    QTest::keyClick(potvrda, Qt::Key_Return);
    QVERIFY(u.isVisible());
    QCOMPARE(u.Tekst(), QStringLiteral("Kontrola van granica: Precinorm, disketa 1, kanal 1, 1-3s (4.2)"));
    QTest::keyClicks(potvrda, "Ponovljeno");
    QTest::keyClick(potvrda, Qt::Key_Return);
    QVERIFY(u.isHidden());
    // The three notes in the order given.
    QCOMPARE(jedna("SELECT group_concat(KPO_DssTekst, '|') FROM (SELECT KPO_DssTekst FROM tblKontrolnePotvrde "
                   "ORDER BY KPO_CdiKontrolnaPotvrda)").toString(),
             QString::fromUtf8("Ponovljeno, nova bočica|Nova kalibracija|Ponovljeno"));
}

void TestKontrolaProzori::registerByKeyboard()
{
    ScriptedDialogs dlg;
    TfrmKontrolniMaterijali w;
    w.Prikazi();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* grd = w.findChild<QTableWidget*>("grdMaterijali");
    // Only the material created in init is listed.
    QCOMPARE(grd->rowCount(), 1);

    // Ins on the list starts a new material with empty fields.
    QTest::keyClick(grd, Qt::Key_Insert);
    QLineEdit* naziv = w.findChild<QLineEdit*>("edtNaziv");
    QVERIFY(naziv->text().isEmpty());
    QTest::keyClicks(naziv, "Precipath");
    QTest::keyClick(naziv, Qt::Key_Return); // no position or sample number yet
    // A name with neither position nor sample number is refused with one message.
    QCOMPARE(dlg.shown.size(), 1);
    QTest::keyClicks(w.findChild<QLineEdit*>("edtSampleNo"), "9002");
    QTest::keyClick(w.findChild<QLineEdit*>("edtSampleNo"), Qt::Key_Return);
    QCOMPARE(grd->rowCount(), 2);
    const qint64 id = jedna("SELECT KMA_CdiKontrolniMaterijal FROM tblKontrolniMaterijali "
                            "WHERE KMA_DssNaziv = 'Precipath' AND KMA_CosSampleNo = '9002'").toLongLong();
    QVERIFY(id > 0);
    // The saved material becomes the current one, and targets are entered for it.
    QCOMPARE(w.TekuciMaterijal(), id);

    // A target: SD must be above 0, a comma reads as the decimal point.
    QLineEdit* kanal = w.findChild<QLineEdit*>("edtKanal");
    QTest::keyClicks(kanal, "2");
    // "12,5" is stored as 12.5.
    QTest::keyClicks(w.findChild<QLineEdit*>("edtSrednja"), "12,5");
    QTest::keyClicks(w.findChild<QLineEdit*>("edtSD"), "0");
    QTest::keyClick(w.findChild<QLineEdit*>("edtSD"), Qt::Key_Return);
    // An SD of 0 is refused with this message.
    QCOMPARE(dlg.texts().last(), QStringLiteral("SD mora biti broj veći od nule."));
    w.findChild<QLineEdit*>("edtSD")->setText("0.5");
    QTest::keyClick(w.findChild<QLineEdit*>("edtSD"), Qt::Key_Return);
    QCOMPARE(jedna("SELECT KCI_NusSrednja || '/' || KCI_NusSD || '/' || KCI_CosKanal FROM tblKontrolniCiljevi "
                   "WHERE KCI_CdiKontrolniMaterijal = ?", {id}).toString(),
             QStringLiteral("12.5/0.5/2"));

    // Del on the list asks; No keeps it, Yes deletes it with its targets.
    auto* grdCiljevi = w.findChild<QTableWidget*>("grdCiljevi");
    QCOMPARE(grdCiljevi->rowCount(), 1);
    // Del asks for confirmation: mrNo keeps the material, mrYes deletes it together with its
    // target.
    dlg.answer(mrNo);
    QTest::keyClick(grd, Qt::Key_Delete);
    QCOMPARE(jedna("SELECT count(*) FROM tblKontrolniMaterijali").toInt(), 2);
    dlg.answer(mrYes);
    QTest::keyClick(grd, Qt::Key_Delete);
    QCOMPARE(jedna("SELECT count(*) FROM tblKontrolniMaterijali").toInt(), 1);
    QCOMPARE(jedna("SELECT count(*) FROM tblKontrolniCiljevi WHERE KCI_CdiKontrolniMaterijal = ?", {id}).toInt(), 0);
    // The list returns to the one material from init.
    QCOMPARE(grd->rowCount(), 1);
}

void TestKontrolaProzori::materialWithResultsIsNotDeleted()
{
    obradi(kontrola("9001", "1", {{"1", "5.0"}}));
    ScriptedDialogs dlg;
    // Even with Yes as the answer, a material that has results is refused.
    dlg.answer(mrYes);
    TfrmKontrolniMaterijali w;
    w.Prikazi();
    QVERIFY(!w.btnObrisiClick());
    QCOMPARE(dlg.texts().last(),
             QStringLiteral("Materijal ima zabeležene rezultate kontrole i ne može se obrisati. Označite ga kao "
                            "neaktivan."));
    QCOMPARE(jedna("SELECT count(*) FROM tblKontrolniMaterijali").toInt(), 1);
}

void TestKontrolaProzori::duplicateActiveMaterialIsRefused_data()
{
    // Registered: Precinorm under sample number 9001, Pozicija under position 031.
    QTest::addColumn<QString>("pozicija");
    QTest::addColumn<QString>("uzorak");
    QTest::addColumn<bool>("aktivan");
    QTest::addColumn<QString>("poruka"); // empty: saved
    const QString uzorkom = QString::fromUtf8("Materijal nije sačuvan: Aktivan materijal Precinorm (nivo 1) već se "
                                              "šalje pod brojem uzorka 9001. Označite ga kao neaktivan ili upišite "
                                              "drugi broj.");
    // The fixture material Precinorm (9001) together with Pozicija (031) gives 2 rows before the
    // new one.
    QTest::newRow("same sample number") << "" << "9001" << true << uzorkom;
    // Leading zeros are ignored, as in the intake.
    QTest::newRow("same sample number, leading zeros") << "" << "009001" << true << uzorkom;
    // "31" typed as a position matches the registered "031".
    QTest::newRow("same position") << "31" << "" << true
                                   << QString::fromUtf8("Materijal nije sačuvan: Aktivan materijal Pozicija (nivo 1) "
                                                        "već se šalje pod pozicijom 031. Označite ga kao neaktivan "
                                                        "ili upišite drugi broj.");
    // An inactive material may repeat an active one's number.
    QTest::newRow("same sample number, new one inactive") << "" << "9001" << false << "";
    QTest::newRow("another sample number") << "" << "9010" << true << "";
}

// Typed into the register as a person would: Ins, the fields, Enter.
void TestKontrolaProzori::duplicateActiveMaterialIsRefused()
{
    QFETCH(QString, pozicija);
    QFETCH(QString, uzorak);
    QFETCH(bool, aktivan);
    QFETCH(QString, poruka);
    materijal("Pozicija", 1, {}, "031");
    ScriptedDialogs dlg;
    TfrmKontrolniMaterijali w;
    w.Prikazi();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* grd = w.findChild<QTableWidget*>("grdMaterijali");
    QTest::keyClick(grd, Qt::Key_Insert);
    QTest::keyClicks(w.findChild<QLineEdit*>("edtNaziv"), "Nova kontrola");
    QTest::keyClicks(w.findChild<QLineEdit*>("edtPozicija"), pozicija);
    QTest::keyClicks(w.findChild<QLineEdit*>("edtSampleNo"), uzorak);
    if (!aktivan)
        QTest::keyClick(w.findChild<QCheckBox*>("chkAktivan"), Qt::Key_Space);
    QTest::keyClick(w.findChild<QLineEdit*>("edtSampleNo"), Qt::Key_Return);

    // A refusal shows exactly one message; a save shows none.
    QCOMPARE(dlg.texts(), poruka.isEmpty() ? QStringList{} : QStringList{poruka});
    // Saved: 3 materials; refused: still 2.
    QCOMPARE(jedna("SELECT count(*) FROM tblKontrolniMaterijali").toInt(), poruka.isEmpty() ? 3 : 2);
    QCOMPARE(grd->rowCount(), poruka.isEmpty() ? 3 : 2);
    // A refused material keeps what was typed, to be corrected.
    if (!poruka.isEmpty())
        QCOMPARE(w.findChild<QLineEdit*>("edtSampleNo")->text(), uzorak);
}

void TestKontrolaProzori::targetThatWouldDefeatTheRulesIsRefused_data()
{
    QTest::addColumn<QString>("srednja");
    QTest::addColumn<QString>("sd");
    QTest::addColumn<QString>("poruka"); // empty: saved
    // Limits: the mean must lie within ±999999 and the SD must be above 0 and at most 999999.
    const QString srednjaVan = QString::fromUtf8("Srednja vrednost mora biti broj između -999999 i 999999.");
    const QString sdVan = QString::fromUtf8("SD mora biti broj veći od nule i najviše 999999.");
    QTest::newRow("mean inf") << "inf" << "0.2" << srednjaVan;
    QTest::newRow("mean -inf") << "-inf" << "0.2" << srednjaVan;
    QTest::newRow("mean nan") << "nan" << "0.2" << srednjaVan;
    QTest::newRow("mean 1e308") << "1e308" << "0.2" << srednjaVan;
    QTest::newRow("mean just above the limit") << "1000000" << "0.2" << srednjaVan;
    QTest::newRow("mean at the limit") << "-999999" << "0.2" << "";
    QTest::newRow("SD inf") << "5" << "inf" << sdVan;
    QTest::newRow("SD 1e308") << "5" << "1e308" << sdVan;
    // NaN gets the shorter SD message.
    QTest::newRow("SD nan") << "5" << "nan" << QString::fromUtf8("SD mora biti broj veći od nule.");
    QTest::newRow("SD just above the limit") << "5" << "999999.5" << sdVan;
    QTest::newRow("SD at the limit") << "5" << "999999" << "";
}

void TestKontrolaProzori::targetThatWouldDefeatTheRulesIsRefused()
{
    QFETCH(QString, srednja);
    QFETCH(QString, sd);
    QFETCH(QString, poruka);
    ScriptedDialogs dlg;
    TfrmKontrolniMaterijali w;
    w.Prikazi();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.TekuciMaterijal(), nivo1);
    // Ins on the targets grid starts a new target for the current material; channel "4" has no
    // target yet, so one row afterwards means it was saved.
    QTest::keyClick(w.findChild<QTableWidget*>("grdCiljevi"), Qt::Key_Insert);
    QTest::keyClicks(w.findChild<QLineEdit*>("edtKanal"), "4");
    QTest::keyClicks(w.findChild<QLineEdit*>("edtSrednja"), srednja);
    QTest::keyClicks(w.findChild<QLineEdit*>("edtSD"), sd);
    QTest::keyClick(w.findChild<QLineEdit*>("edtSD"), Qt::Key_Return);

    QCOMPARE(dlg.texts(), poruka.isEmpty() ? QStringList{} : QStringList{poruka});
    QCOMPARE(jedna("SELECT count(*) FROM tblKontrolniCiljevi WHERE KCI_CosKanal = '4'").toInt(),
             poruka.isEmpty() ? 1 : 0);
    // The register refuses it too, whoever calls it, with the same sentence.
    QString greska;
    bool sacuvan = true;
    try {
        // The same numbers passed straight to SacuvajCilj; a refusal arrives as Db::Error, whose
        // databaseText holds the sentence.
        DMKontrola::SacuvajCilj(baza(), KontrolniCilj{0, nivo1, 2, "4", QLocale::c().toDouble(srednja),
                                                      QLocale::c().toDouble(sd), QDate::currentDate()}, QStringLiteral("test"));
    } catch (const Db::Error& e) {
        sacuvan = false;
        greska = e.databaseText();
    }
    QCOMPARE(sacuvan, poruka.isEmpty());
    if (!poruka.isEmpty())
        QVERIFY2(greska.startsWith(QStringLiteral("Srednja vrednost mora biti broj između")) ||
                     greska.startsWith(QStringLiteral("SD mora biti broj veći od nule")),
                 qPrintable(greska));
}

// Values 5.0, 5.2, 4.8, 5.4 in control and 9.9 rejected: the proposal is mean 5.1 and
// SD sqrt(((-0.1)^2 + 0.1^2 + (-0.3)^2 + 0.3^2) / 3) = sqrt(0.2 / 3) = 0.2581989.
void TestKontrolaProzori::targetProposal()
{
    // 9.9 is +24.5 SD and rejected, so only the four values in control feed the proposal.
    for (const char* v : {"5.0", "5.2", "9.9", "4.8", "5.4"})
        obradi(kontrola("9001", "1", {{"1", v}}));
    ScriptedDialogs dlg;
    // Yes accepts the proposal, which is stored as a target valid from today.
    dlg.answer(mrYes);
    TfrmKontrolaKvaliteta w;
    w.OsveziMaterijale();
    QVERIFY(w.IzaberiSeriju({nivo1, 1, "1"}, QDate::currentDate(), QDate::currentDate()));
    w.btnPredloziClick();
    QCOMPARE(dlg.shown.size(), 1);
    // The message gives the SD to six significant digits, 0.258199.
    QVERIFY2(dlg.texts().first().startsWith("Predlog iz poslednjih 4 vrednosti u kontroli: srednja vrednost 5.1, "
                                            "SD 0.258199."),
             qPrintable(dlg.texts().first()));
    QSqlQuery q(baza());
    QVERIFY(q.exec("SELECT KCI_NusSrednja, KCI_NusSD FROM tblKontrolniCiljevi WHERE KCI_VldOd = date('now', 'localtime')"));
    QVERIFY(q.next());
    QVERIFY(qAbs(q.value(0).toDouble() - 5.1) < 1e-9);
    QVERIFY(qAbs(q.value(1).toDouble() - 0.2581989) < 1e-6);
    // Exactly one target is valid from today.
    QVERIFY(!q.next());
}

void TestKontrolaProzori::failedReadIsReportedNotShownEmpty_data()
{
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<bool>("registar");
    QTest::addColumn<QString>("poruka");
    QTest::addColumn<QString>("prozor");
    const QString rezultati = QStringLiteral("Rezultati kontrole se ne mogu pročitati: ");
    const QString materijali = QStringLiteral("Kontrolni materijali se ne mogu pročitati: ");
    // The chart window gives the same results message whichever of its three tables fails.
    QTest::newRow("chart: results") << "tblKontrolniRezultati" << false << rezultati << "TfrmKontrolaKvaliteta";
    QTest::newRow("chart: materials") << "tblKontrolniMaterijali" << false << rezultati << "TfrmKontrolaKvaliteta";
    QTest::newRow("chart: targets") << "tblKontrolniCiljevi" << false << rezultati << "TfrmKontrolaKvaliteta";
    // The register gives the materials message for both of its tables.
    QTest::newRow("register: materials") << "tblKontrolniMaterijali" << true << materijali
                                         << "TfrmKontrolniMaterijali";
    QTest::newRow("register: targets") << "tblKontrolniCiljevi" << true << materijali << "TfrmKontrolniMaterijali";
}

// A table the window reads is gone: the window says so and the error file names the
// statement, where the window used to show an empty chart or register as if nothing were stored.
void TestKontrolaProzori::failedReadIsReportedNotShownEmpty()
{
    QFETCH(QString, tabela);
    QFETCH(bool, registar);
    QFETCH(QString, poruka);
    QFETCH(QString, prozor);
    obradi(kontrola("9001", "1", {{"1", "5.1"}}));
    QSqlQuery q(baza());
    // Renaming the table makes every read of it fail with "no such table".
    QVERIFY(q.exec(QStringLiteral("ALTER TABLE %1 RENAME TO nestala").arg(tabela)));

    ScriptedDialogs dlg;
    // The warning is expected: QTest fails the test if it is not emitted and hides it if it is.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQL failed: .*no such table: ") + tabela));
    // Owns the window of either kind, so it is destroyed at the end of the test.
    std::unique_ptr<QWidget> w;
    if (registar) {
        auto* r = new TfrmKontrolniMaterijali;
        w.reset(r);
        r->Prikazi();
    } else {
        auto* k = new TfrmKontrolaKvaliteta;
        w.reset(k);
        k->Prikazi();
    }
    QCOMPARE(dlg.shown.size(), 1);
    QCOMPARE(dlg.shown.first().kind, mtError);
    // The message is the window's prefix followed by the database error text.
    QCOMPARE(dlg.texts().first(), poruka + QStringLiteral("no such table: ") + tabela);

    const QStringList log = ErrorLog::readFile(folder->file(DMKontrola::DatotekaGreske()));
    QCOMPARE(log.size(), 1);
    // The single log entry starts with the window's class name, then "DMKontrola: SQL failed:" and
    // the SELECT.
    QVERIFY2(log.first().startsWith(prozor + QStringLiteral("; DMKontrola: SQL failed: SELECT")), qPrintable(log.first()));
    QVERIFY2(log.first().contains(QStringLiteral("no such table: ") + tabela), qPrintable(log.first()));
}

QTEST_MAIN(TestKontrolaProzori)
#include "test_kontrola_prozori.moc"
