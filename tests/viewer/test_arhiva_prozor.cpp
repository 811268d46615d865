// The viewer's windows offscreen on a small archive: stepping both ways with the end
// message, held keys and buttons that move only the patient panel, the search and its
// clearing, the status panels, the "p" rows, the hidden birth date, and the notice to
// Velmar on closing.
#include "ArhivaFixture.h"
#include "LokalnaVeza.h"
#include "RegionalFormat.h"
#include "TestSupport.h"
#include "UDataModule.h"
#include "UMain.h"
#include "UPretraga.h"

#include <QCheckBox>
#include <QChartView>
#include <QComboBox>
#include <QTableWidget>
#include <QXYSeries>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPushButton>
#include <QTableView>
#include "ReportTemplate.h"
#include "UIstorijaRezultata.h"
#include "UStampaArhive.h"
#include "ReportRender.h"

#include <QtTest>

#include <memory>

using namespace Arhiva;

namespace {
// Five headers in sample-number order. The third has an empty sample number and no birth date, so
// F6 meets it as an empty ident. The last flag decides whether the birth date is shown: the tests
// expect it visible for 0001 and 0004 and hidden for 0002.
const QList<ZaglavljeFixture> kZaglavlja = {
    {"0001", "Ana", "Petrović", "2005-02-27", "1965-03-07", true},
    {"0002", "Jovana", "Jović", "2005-03-01", "1970-01-01", false},
    {"", "Bez", "Broja", "2005-03-02", QVariant(), false},
    {"0004", "Čedomir", "Čedić", "2005-03-15", "1980-05-05", true},
    {"0005", "Marko", "D'Angelo", "2005-04-01", "1990-06-15", true},
};
// Items are tied to a header by sample number and date. 0001 gets three (its count panel reads 3),
// 0002 one, the number-less header none, 0004 two and 0005 one. The last string is the
// pathological mark that rowsWithPAreRed checks: "p", "H" and "" are rows 0 to 2 of 0001, and "L"
// is row 0 of 0002.
const QList<StavkaFixture> kStavke = {
    {"0001", "2005-02-27", "GLU", 5.5, "p"},   {"0001", "2005-02-27", "UREA", 9.1, "H"},
    {"0001", "2005-02-27", "CHOL", 4.0, ""},   {"0002", "2005-03-01", "GLU", 4.4, "L"},
    {"0004", "2005-03-15", "GLU", 6.0, ""},    {"0004", "2005-03-15", "UREA", 3.3, ""},
    {"0005", "2005-04-01", "GLU", 4.9, ""},
};

// Each test builds its own Prozor, so every test starts from a fresh archive file, module, viewer
// and search window, and none inherits another's position, filter or dialogs.
struct Prozor {
    // Declared first so it is destroyed last, after the destructor has released the window, the
    // module and the database connection that use its files.
    TestFolder folder;
    // Records every message dialog the code under test shows and returns the scripted answer.
    // Tests read `shown` for kind, buttons and type, and `texts()` for the strings.
    ScriptedDialogs dijalozi;
    // Owned here and lent as a raw pointer to both windows, so it must outlive them; the
    // destructor enforces that order.
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<TfrmMain> w;
    std::unique_ptr<TfrmPretraga> pretraga;

    // `javljaVelmaru`: the window's own notice on closing, else none.
    explicit Prozor(const QList<ZaglavljeFixture>& zaglavlja = kZaglavlja, bool javljaVelmaru = false,
                    const QList<StavkaFixture>& stavke = kStavke)
    {
        // The schema is made first and the fixture rows are written into the same file before the
        // module opens it. A failed open aborts the whole run with qFatal instead of failing one
        // test.
        napraviArhivu(folder.file("Arhiva.mdb"));
        upisi(folder.file("Arhiva.mdb"), zaglavlja, stavke);
        dm = std::make_unique<TDataModule1>();
        if (dm->Otvori() != TDataModule1::Otvaranje::Otvorena)
            qFatal("the fixture archive does not open");
        w = std::make_unique<TfrmMain>(dm.get());
        // Unless a test asks for the real notice, closing is made silent, so windows destroyed by
        // other tests send nothing to a listener in the runtime folder.
        if (!javljaVelmaru)
            w->JaviVelmaru = [] {};
        // The search window gets the module and the viewer and is then handed to the viewer, which
        // shows it on F7 and applies its criteria.
        pretraga = std::make_unique<TfrmPretraga>(dm.get(), w.get());
        w->PostaviPretragu(pretraga.get());
        w->show();
        w->activateWindow();
        // QTest key clicks go to the focused window, so every test depends on the viewer being
        // active here; if it never activates the run is aborted.
        if (!QTest::qWaitForWindowActive(w.get()))
            qFatal("the window does not become active");
    }
    ~Prozor()
    {
        // Torn down in reverse order of use: the search window, then the viewer, then the module.
        // Closing the named connection afterwards lets the next test open its own fresh file.
        pretraga.reset();
        w.reset();
        dm.reset();
        Db::close(TDataModule1::fileName());
    }
    // Looks in the viewer first and then the search window. For names that exist in both, such as
    // edtPrezime and edtIdentBr, this always returns the viewer's field, which is why kriterijum
    // exists. A missing name aborts the run.
    template <typename T> T* nadji(const char* ime) const
    {
        T* t = w->findChild<T*>(QString::fromLatin1(ime));
        if (!t)
            t = pretraga->findChild<T*>(QString::fromLatin1(ime));
        if (!t)
            qFatal("no %s", ime);
        return t;
    }
    QString tekst(const char* ime) const { return nadji<QLineEdit>(ime)->text(); }
    // A criteria field of the search window (the patient panel has fields of the same names).
    QLineEdit* kriterijum(const char* ime) const
    {
        // Searches the search window only, so the criteria field is found even though the viewer
        // has a field of the same name.
        auto* e = pretraga->findChild<QLineEdit*>(QString::fromLatin1(ime));
        if (!e)
            qFatal("no %s", ime);
        return e;
    }
    QString panel(const char* ime) const { return nadji<QLabel>(ime)->text(); }
    QAbstractItemModel* stavke() const { return nadji<QTableView>("dbgSifrarnik")->model(); }
    // Tells which header's items the grid currently shows, separately from the patient panel. An
    // empty grid, as for the number-less header, gives an empty string.
    QString identStavki() const
    {
        return stavke()->rowCount() ? stavke()->index(0, TStavkeModel::Id).data().toString() : QString();
    }
    void taster(Qt::Key k, bool ponavljanje, QEvent::Type tip = QEvent::KeyPress)
    {
        // QTest's key clicks never mark a press as auto-repeated, so the event is built by hand
        // with that flag. sendEvent delivers it to the grid synchronously, and the test can check
        // the panels right after each call.
        QKeyEvent e(tip, k, Qt::NoModifier, QString(), ponavljanje);
        QApplication::sendEvent(nadji<QTableView>("dbgSifrarnik"), &e);
    }
    // Counts only dialogs with exactly this text, so a test can show that the end message appeared
    // once however many steps ran past the end.
    int poruka(const QString& tekst) const { return int(dijalozi.texts().count(tekst)); }
    // Every text of the shipped frArhiva.frf printed over the current filter.
    QString odstampano() const
    {
        // Prints whatever the module's current filter holds. A test must therefore run Pretrazi
        // first if it wants anything narrower than all headers.
        TStampaArhive stampa;
        QString greska;
        Report::Template sablon;
        Report::PreparedReport izvestaj;
        // Any failing stage (preparing the data, loading the template, laying out the report)
        // aborts with that stage's error text.
        if (!stampa.Pripremi(*dm, &greska) ||
            !Report::load(QStringLiteral(LABHOST_TEMPLATES "/frArhiva.frf"), sablon, &greska) ||
            !Report::prepare(sablon, stampa.Podaci(), izvestaj, &greska))
            qFatal("the print fails: %s", qPrintable(greska));
        QStringList tekstovi;
        for (int i = 0; i < izvestaj.pageCount(); ++i)
            tekstovi << izvestaj.texts(i);
        // The texts are joined with '|' so a test can split them back and ask for one whole
        // printed text, not just a substring.
        return tekstovi.join(QLatin1Char('|'));
    }
};
// One patient over three days (the middle one under another sample number, found by his
// personal number), another with the same names and birth date but another personal
// number, and a third without birth date.
const QList<ZaglavljeFixture> kIstorija = {
    {"0007", "Jelena", "Marković", "2026-01-10", "1961-04-12", true},
    {"0003", "Jelena", "Marković", "2026-03-01", "1961-04-12", true},
    {"0012", "Jelena", "Marković", "2026-03-03", "1961-04-12", true},
    {"0020", "Jelena", "Marković", "2026-03-02", "1961-04-12", true},
    {"0030", "Bez", "Datuma", "2026-03-03", QVariant(), true},
};
// KREA is always on channel 10 and GLU on 11, and each result is stored both as a number and as
// text. Only 0012's KREA is marked H. By date the KREA values run 70 (January), 80 (1 March), 95
// (2 March, the other person), 400 (3 March).
const QList<StavkaFixture> kStavkeIstorije = {
    {"0007", "2026-01-10", "KREA", 70.0, "", QVariant("70"), QVariant("10")},
    {"0003", "2026-03-01", "KREA", 80.0, "", QVariant("80"), QVariant("10")},
    {"0003", "2026-03-01", "GLU", 5.1, "", QVariant("5.1"), QVariant("11")},
    {"0012", "2026-03-03", "KREA", 400.0, "H", QVariant("400"), QVariant("10")},
    {"0020", "2026-03-02", "KREA", 95.0, "", QVariant("95"), QVariant("10")},
    {"0030", "2026-03-03", "GLU", 6.6, "", QVariant("6.6"), QVariant("11")},
};

// The report as a PDF at `pdf`, read back by poppler's pdftotext; empty when it cannot be written.
QString pdfUTekst(const Report::PreparedReport& izvestaj, const QString& pdf)
{
    // On a write failure the error is only logged and an empty string returned, so the caller's
    // contains checks then fail and print that empty text.
    QString greska;
    if (!Report::writePdf(izvestaj, pdf, &greska)) {
        qWarning("%s", qPrintable(greska));
        return {};
    }
    return pdfText(pdf);
}

// The personal numbers of kIstorija: the first three are one person.
void jmbgIstorije(const QString& path)
{
    // A unique connection name keeps this side connection apart from the module's own connection
    // to the same file.
    const QString ime = QUuid::createUuid().toString();
    {
        // The handle lives in its own block so it is destroyed before removeDatabase; otherwise Qt
        // warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ime);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        // 0007, 0003 and 0012 share one personal number and are one person across three days under
        // two sample numbers. 0020 gets a different one, and 0030 keeps whatever the fixture
        // wrote.
        izvrsiFixture(db, QStringLiteral("UPDATE ArhivaZRT SET PAC_CosJmbg = '1204961715012' "
                                         "WHERE ZRT_CosIdentNo IN ('0007', '0003', '0012')"));
        izvrsiFixture(db, QStringLiteral("UPDATE ArhivaZRT SET PAC_CosJmbg = '0101990710006' WHERE ZRT_CosIdentNo = '0020'"));
    }
    QSqlDatabase::removeDatabase(ime);
}
} // namespace

class TestArhivaProzor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstHeaderWithItemsAndPanels();
    void stepsBothWaysWithMessageAtTheEnd();
    void birthDateHiddenAndEmptyNumberHasNoItems();
    void analyserShownOnceASecondOneIsConfigured();
    void heldKeyMovesOnlyThePanel();
    void heldButtonMovesOnlyThePanel();
    void searchAndClearFilter();
    void invalidDateDoesNotSearch_data();
    void invalidDateDoesNotSearch();
    void rowsWithPAreRed_data();
    void rowsWithPAreRed();
    void positionAmongTheFoundHeaders();
    void sampleWithoutPatientIsShownAsSuch();
    void resultsShowAsWrittenInTheDay_data();
    void resultsShowAsWrittenInTheDay();
    void printAsksBeforeMoreThanHundred();
    void captionsAndCommands();
    void printOfTheFilterThroughTheTemplate();
    void closingTellsVelmar();
    void historyOfTheFoundPatient_data();
    void historyOfTheFoundPatient();
    void cumulativeReportReadBackWithPdftotext();
    void printShowsAcknowledgementAndPersonalNumber();

private:
    // Lives as long as the test object, so the runtime folder set in initTestCase stays valid for
    // every test, including the local server in closingTellsVelmar.
    QTemporaryDir runtime;
};

void TestArhivaProzor::initTestCase()
{
    // The local socket of a Velmar lies in the runtime folder: one of the test's own.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
}

// On opening, the first header in order is shown with all three of its items. Both filter panels
// are empty while nothing is filtered, and opening shows no dialog.
void TestArhivaProzor::firstHeaderWithItemsAndPanels()
{
    Prozor p;
    QCOMPARE(p.tekst("edtIdentBr"), QStringLiteral("0001"));
    QCOMPARE(p.tekst("edtIme"), QStringLiteral("Ana"));
    QCOMPARE(p.tekst("edtPrezime"), QStringLiteral("Petrović"));
    QCOMPARE(p.tekst("edtPol"), QStringLiteral("ženski"));
    QCOMPARE(p.tekst("edtOdeljenje"), QStringLiteral("Interno"));
    QCOMPARE(p.tekst("edtDatum"), kratakDatum(QDate(2005, 2, 27)));
    QCOMPARE(p.tekst("edtDatumRodjenja"), kratakDatum(QDate(1965, 3, 7)));
    QVERIFY(p.nadji<QCheckBox>("cbxPrikaziDatRodj")->isChecked());
    QCOMPARE(p.stavke()->rowCount(), 3);
    QCOMPARE(p.identStavki(), QStringLiteral("0001"));
    QCOMPARE(p.panel("lblBrojAnaliza"), QStringLiteral("Broj analiza"));
    QCOMPARE(p.panel("pnlBrAnaliza"), QStringLiteral("3"));
    QCOMPARE(p.nadji<QLabel>("pnlBrAnaliza")->toolTip(), QStringLiteral("Broj analiza po pacijentu"));
    QCOMPARE(p.nadji<QLabel>("pnlFilter")->toolTip(), QStringLiteral("Uslov pod kojim je tabela filtrirana"));
    QCOMPARE(p.panel("pnlFiterText"), QString());
    QCOMPARE(p.panel("pnlFilter"), QString());
    QVERIFY(p.dijalozi.shown.isEmpty());
}

// Four F6 presses walk all five headers, the empty sample number included. The fifth press raises
// one information message with only OK and stays on 0005, whose items are already shown.
void TestArhivaProzor::stepsBothWaysWithMessageAtTheEnd()
{
    Prozor p;
    QStringList idenati{p.tekst("edtIdentBr")};
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(p.w.get(), Qt::Key_F6);
        idenati << p.tekst("edtIdentBr");
    }
    QCOMPARE(idenati, (QStringList{"0001", "0002", "", "0004", "0005"}));
    QCOMPARE(p.identStavki(), QStringLiteral("0005"));
    QVERIFY(p.dijalozi.shown.isEmpty());
    QTest::keyClick(p.w.get(), Qt::Key_F6);
    QCOMPARE(p.dijalozi.texts(), QStringList{"Poslednji zapis!"});
    QCOMPARE(p.dijalozi.shown.first().kind, mtInformation);
    QCOMPARE(p.dijalozi.shown.first().buttons, TMsgDlgButtons(mbOK));
    QCOMPARE(p.tekst("edtIdentBr"), QStringLiteral("0005"));
    // Four F5 presses return from the fifth header to the first, and the count panel follows the
    // items back to 3.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(p.w.get(), Qt::Key_F5);
    QCOMPARE(p.tekst("edtIdentBr"), QStringLiteral("0001"));
    QCOMPARE(p.panel("pnlBrAnaliza"), QStringLiteral("3"));
    // At the first header F5 says nothing.
    QTest::keyClick(p.w.get(), Qt::Key_F5);
    QCOMPARE(p.tekst("edtIdentBr"), QStringLiteral("0001"));
    // The count is still 1 from the end-of-list message, so the extra F5 added none.
    QCOMPARE(p.dijalozi.shown.size(), 1);
}

// Birth-date visibility follows each header's own flag as the viewer steps. isVisibleTo is
// relative to the viewer, so it does not depend on how the offscreen window itself is shown.
void TestArhivaProzor::birthDateHiddenAndEmptyNumberHasNoItems()
{
    Prozor p;
    QVERIFY(p.nadji<QLabel>("lblDatRodj")->isVisibleTo(p.w.get()));
    QTest::keyClick(p.w.get(), Qt::Key_F6);
    QCOMPARE(p.tekst("edtIdentBr"), QStringLiteral("0002"));
    QVERIFY(!p.nadji<QCheckBox>("cbxPrikaziDatRodj")->isChecked());
    QVERIFY(!p.nadji<QLabel>("lblDatRodj")->isVisibleTo(p.w.get()));
    QVERIFY(!p.nadji<QLineEdit>("edtDatumRodjenja")->isVisibleTo(p.w.get()));
    QCOMPARE(p.stavke()->rowCount(), 1);
    QTest::keyClick(p.w.get(), Qt::Key_F6);
    QCOMPARE(p.tekst("edtIme"), QStringLiteral("Bez"));
    // The header with an empty sample number matches no items, so the grid is empty and the count
    // panel reads 0, not blank.
    QCOMPARE(p.stavke()->rowCount(), 0);
    QCOMPARE(p.panel("pnlBrAnaliza"), QStringLiteral("0"));
    // On 0004 the flag is set again, so the birth-date field reappears with that header's date.
    QTest::keyClick(p.w.get(), Qt::Key_F6);
    QVERIFY(p.nadji<QLineEdit>("edtDatumRodjenja")->isVisibleTo(p.w.get()));
    QCOMPARE(p.tekst("edtDatumRodjenja"), kratakDatum(QDate(1980, 5, 5)));
}

// A laboratory of one analyser sees the patient panel as it always was; with a second one
// configured each header names its analyser (archives of before: analyser 1).
void TestArhivaProzor::analyserShownOnceASecondOneIsConfigured()
{
    // With one analyser configured, both analyser widgets stay hidden.
    Prozor p;
    QVERIFY(!p.nadji<QLabel>("lblAnalizator")->isVisibleTo(p.w.get()));
    QVERIFY(!p.nadji<QLineEdit>("edtAnalizator")->isVisibleTo(p.w.get()));
    // The second configuration file is written while the viewer is open. The test expects the next
    // step (F6) to pick it up without reopening, and the fixture header, which sets no analyser,
    // then shows analyser 1.
    QFile ini(p.folder.file("ComPodesavanja2.Ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[ComPort1]\r\nPort=/dev/ttyS1\r\n");
    ini.close();
    QTest::keyClick(p.w.get(), Qt::Key_F6);
    QCOMPARE(p.tekst("edtIdentBr"), QStringLiteral("0002"));
    QVERIFY(p.nadji<QLabel>("lblAnalizator")->isVisibleTo(p.w.get()));
    QCOMPARE(p.nadji<QLabel>("lblAnalizator")->text(), QStringLiteral("Analizator:"));
    QCOMPARE(p.tekst("edtAnalizator"), QStringLiteral("1"));
}

// Held keys: repeated presses move only the patient panel, and the items and their count catch up
// on release.
void TestArhivaProzor::heldKeyMovesOnlyThePanel()
{
    Prozor p;
    QTest::keyClick(p.w.get(), Qt::Key_F6); // the press before the key repeats
    // Two repeats go from 0002 over the empty header to 0004, while the grid and count panel still
    // show 0002's single item.
    for (int i = 0; i < 2; ++i)
        p.taster(Qt::Key_F6, true);
    QCOMPARE(p.tekst("edtIdentBr"), QStringLiteral("0004"));
    QCOMPARE(p.identStavki(), QStringLiteral("0002")); // the items wait for the release
    QCOMPARE(p.panel("pnlBrAnaliza"), QStringLiteral("1"));
    p.taster(Qt::Key_F6, false, QEvent::KeyRelease);
    QCOMPARE(p.identStavki(), QStringLiteral("0004"));
    QCOMPARE(p.panel("pnlBrAnaliza"), QStringLiteral("2"));

    // Held to the end: said once, and the last header's items are shown.
    QTest::keyClick(p.w.get(), Qt::Key_F5);
    for (int i = 0; i < 5; ++i)
        p.taster(Qt::Key_F6, true);
    QCOMPARE(p.tekst("edtIdentBr"), QStringLiteral("0005"));
    QCOMPARE(p.poruka("Poslednji zapis!"), 1);
    QCOMPARE(p.identStavki(), QStringLiteral("0005"));
    p.taster(Qt::Key_F6, false, QEvent::KeyRelease);

    // F5 held at the first header: silent.
    for (int i = 0; i < 8; ++i)
        p.taster(Qt::Key_F5, true);
    QCOMPARE(p.tekst("edtIdentBr"), QStringLiteral("0001"));
    QCOMPARE(p.identStavki(), QStringLiteral("0005"));
    p.taster(Qt::Key_F5, false, QEvent::KeyRelease);
    QCOMPARE(p.identStavki(), QStringLiteral("0001"));
    QCOMPARE(p.dijalozi.shown.size(), 1);
}

// Held buttons: a press steps once at once, the repeat timer steps once per tick, and items load
// on release. The test calls PonavljanjeKorak directly so the number of ticks is exact and no real
// time passes.
void TestArhivaProzor::heldButtonMovesOnlyThePanel()
{
    Prozor p;
    auto* sledeci = p.nadji<QPushButton>("btnSledeci");
    auto* prethodni = p.nadji<QPushButton>("btnPrethodni");
    // A click is one step, with its items.
    QTest::mouseClick(sledeci, Qt::LeftButton);
    QCOMPARE(p.tekst("edtIdentBr"), QStringLiteral("0002"));
    QCOMPARE(p.identStavki(), QStringLiteral("0002"));

    // The press itself steps to the empty header, and the single tick reaches 0004. The grid still
    // shows 0002 until release.
    QTest::mousePress(sledeci, Qt::LeftButton);
    QVERIFY(p.w->findChild<QTimer*>("tmrPonavljanje")->isActive());
    p.w->PonavljanjeKorak(); // the repeat timer's ticks
    QCOMPARE(p.tekst("edtIdentBr"), QStringLiteral("0004"));
    QCOMPARE(p.identStavki(), QStringLiteral("0002"));
    QTest::mouseRelease(sledeci, Qt::LeftButton);
    QVERIFY(!p.w->findChild<QTimer*>("tmrPonavljanje")->isActive());
    QCOMPARE(p.identStavki(), QStringLiteral("0004"));

    // Held to the end: the message once, the button let go, the items of the last header.
    QTest::mousePress(sledeci, Qt::LeftButton);
    for (int i = 0; i < 3; ++i)
        p.w->PonavljanjeKorak();
    QCOMPARE(p.poruka("Poslednji zapis!"), 1);
    QVERIFY(!p.w->findChild<QTimer*>("tmrPonavljanje")->isActive());
    QVERIFY(!sledeci->isDown());
    QCOMPARE(p.identStavki(), QStringLiteral("0005"));

    // Prethodni held past the first header keeps it there, silently, until released.
    QTest::mousePress(prethodni, Qt::LeftButton);
    for (int i = 0; i < 6; ++i)
        p.w->PonavljanjeKorak();
    QCOMPARE(p.tekst("edtIdentBr"), QStringLiteral("0001"));
    QVERIFY(p.w->findChild<QTimer*>("tmrPonavljanje")->isActive());
    QCOMPARE(p.identStavki(), QStringLiteral("0005"));
    QTest::mouseRelease(prethodni, Qt::LeftButton);
    QCOMPARE(p.identStavki(), QStringLiteral("0001"));
    QCOMPARE(p.dijalozi.shown.size(), 1);
}

// The search window is not modal. Criteria are a surname substring and an inclusive analysis-date
// range. For example, "ić" with 1 to 31 March matches 0002 (1 March, included) and 0004 (15
// March), but not 0001 (27 February) or the other surnames.
void TestArhivaProzor::searchAndClearFilter()
{
    Prozor p;
    QTest::keyClick(p.w.get(), Qt::Key_F7);
    QVERIFY(p.pretraga->isVisible());
    QVERIFY(!p.pretraga->isModal());
    p.kriterijum("edtPrezime")->setText("ić");
    p.kriterijum("meDatumOd")->setText(kratakDatum(QDate(2005, 3, 1)));
    p.kriterijum("meDatumDo")->setText(kratakDatum(QDate(2005, 3, 31)));
    QTest::mouseClick(p.nadji<QPushButton>("btnPrimeni"), Qt::LeftButton);
    QVERIFY(!p.pretraga->isVisible());
    QCOMPARE(p.tekst("edtIdentBr"), QStringLiteral("0002"));
    QCOMPARE(p.identStavki(), QStringLiteral("0002"));
    QCOMPARE(p.panel("pnlFiterText"), QStringLiteral("Filtrirano po uslovu"));
    // The filter panel spells the applied criteria, joined with AND, with dates in the regional
    // short format from kratakDatum.
    QCOMPARE(p.panel("pnlFilter"), QStringLiteral("(Prezime=ić) AND (%1<=Datum) AND (Datum<=%2)")
                                        .arg(kratakDatum(QDate(2005, 3, 1)), kratakDatum(QDate(2005, 3, 31))));
    QTest::keyClick(p.w.get(), Qt::Key_F6);
    QCOMPARE(p.tekst("edtIdentBr"), QStringLiteral("0004"));
    QTest::keyClick(p.w.get(), Qt::Key_F6);
    QCOMPARE(p.dijalozi.texts(), QStringList{"Poslednji zapis!"});

    // The criteria stay for the next showing; Očisti empties them.
    QTest::keyClick(p.w.get(), Qt::Key_F7);
    QCOMPARE(p.kriterijum("edtPrezime")->text(), QStringLiteral("ić"));
    // Očisti empties only the criteria fields; the filter already applied to the viewer stays
    // until F8.
    QTest::mouseClick(p.nadji<QPushButton>("btnOcisti"), Qt::LeftButton);
    QCOMPARE(p.kriterijum("edtPrezime")->text(), QString());
    QCOMPARE(p.kriterijum("meDatumOd")->text(), QString());
    QCOMPARE(p.panel("pnlFilter").isEmpty(), false); // the viewer's filter stays
    QTest::mouseClick(p.nadji<QPushButton>("btnOdustani"), Qt::LeftButton);
    QVERIFY(!p.pretraga->isVisible());

    // F8 drops the filter and returns to the first header of the whole archive with its three
    // items.
    QTest::keyClick(p.w.get(), Qt::Key_F8);
    QCOMPARE(p.panel("pnlFiterText"), QString());
    QCOMPARE(p.panel("pnlFilter"), QString());
    QCOMPARE(p.tekst("edtIdentBr"), QStringLiteral("0001"));
    QCOMPARE(p.panel("pnlBrAnaliza"), QStringLiteral("3"));

    // A search with no criteria: every header, empty panels.
    QTest::keyClick(p.w.get(), Qt::Key_F7);
    QTest::mouseClick(p.nadji<QPushButton>("btnPrimeni"), Qt::LeftButton);
    QCOMPARE(p.panel("pnlFiterText"), QString());
    QCOMPARE(p.tekst("edtIdentBr"), QStringLiteral("0001"));
}

// Each row puts an unparsable date into one of the four date fields: analysis date from/to
// (meDatumOd/Do) and birth date from/to (meDatumPocetni/Krajnji).
void TestArhivaProzor::invalidDateDoesNotSearch_data()
{
    QTest::addColumn<QString>("polje");
    QTest::addColumn<QString>("tekst");
    QTest::newRow("31 February, analysis date") << "meDatumOd" << "31.02.2020";
    QTest::newRow("letters, birth date from") << "meDatumPocetni" << "jučе";
    QTest::newRow("month 13, birth date up to") << "meDatumKrajnji" << "01.13.1970";
    QTest::newRow("no year, analysis date up to") << "meDatumDo" << "01.03.";
}

void TestArhivaProzor::invalidDateDoesNotSearch()
{
    QFETCH(QString, polje);
    QFETCH(QString, tekst);
    Prozor p;
    // The viewer is moved to 0002 first so that a search that did run (the surname matches only
    // 0004) would show as a change.
    QTest::keyClick(p.w.get(), Qt::Key_F6);
    QTest::keyClick(p.w.get(), Qt::Key_F7);
    p.kriterijum("edtPrezime")->setText("Čedić");
    auto* datum = p.pretraga->findChild<QLineEdit*>(polje);
    datum->setText(tekst);
    QTest::mouseClick(p.nadji<QPushButton>("btnPrimeni"), Qt::LeftButton);
    // The plain message comes once, focus returns to the bad field, and the search window stays
    // open.
    QCOMPARE(p.dijalozi.texts(), QStringList{"Datum nije valjano unesen!"});
    QCOMPARE(p.dijalozi.shown.first().type, YUDlg::Request::Plain);
    QCOMPARE(p.pretraga->focusWidget(), datum);
    QVERIFY(p.pretraga->isVisible());
    // No search ran: the viewer stays where it was, unfiltered.
    QCOMPARE(p.tekst("edtIdentBr"), QStringLiteral("0002"));
    QCOMPARE(p.panel("pnlFilter"), QString());
}

// koraka is the number of F6 presses to the header, red is the item row, izabran is whether the
// row is drawn selected, and the last two are the expected text colour and boldness.
void TestArhivaProzor::rowsWithPAreRed_data()
{
    QTest::addColumn<int>("koraka"); // F6 presses to the header
    QTest::addColumn<int>("red");
    QTest::addColumn<bool>("izabran");
    QTest::addColumn<QColor>("boja");
    QTest::addColumn<bool>("podebljano");
    // Unselected rows take a strong colour per mark (red for p and H, blue for L) and are bold.
    // Selected rows switch to a light colour so they stay readable on the highlight. Unmarked rows
    // are plain black, or white when selected.
    QTest::newRow("p") << 0 << 0 << false << QColor(255, 0, 0) << true;
    QTest::newRow("p selected") << 0 << 0 << true << QColor(0, 255, 255) << true;
    QTest::newRow("H red") << 0 << 1 << false << QColor(200, 0, 0) << true;
    QTest::newRow("H selected, light red") << 0 << 1 << true << QColor(255, 190, 190) << true;
    QTest::newRow("L blue") << 1 << 0 << false << QColor(0, 0, 220) << true;
    QTest::newRow("L selected, light blue") << 1 << 0 << true << QColor(190, 215, 255) << true;
    QTest::newRow("empty") << 0 << 2 << false << QColor(0, 0, 0) << false;
    QTest::newRow("empty selected") << 0 << 2 << true << QColor(255, 255, 255) << false;
}

void TestArhivaProzor::rowsWithPAreRed()
{
    QFETCH(int, koraka);
    QFETCH(int, red);
    QFETCH(bool, izabran);
    QFETCH(QColor, boja);
    QFETCH(bool, podebljano);
    Prozor p;
    for (int i = 0; i < koraka; ++i)
        QTest::keyClick(p.w.get(), Qt::Key_F6);
    auto* grid = p.nadji<QTableView>("dbgSifrarnik");
    // The grid's delegate must be the named colouring delegate; a plain delegate would fail the
    // cast.
    auto* crtanje = qobject_cast<TtvSifrarnikCrtanje*>(grid->itemDelegate());
    QVERIFY(crtanje);
    QCOMPARE(crtanje->objectName(), QStringLiteral("tvSifrarnik"));
    // Three columns are checked so the whole row is coloured, not only the mark's cell.
    for (int kolona : {int(TStavkeModel::Id), int(TStavkeModel::Rezultat), int(TStavkeModel::Jedinice)}) {
        QStyleOptionViewItem o;
        o.initFrom(grid);
        if (izabran)
            o.state |= QStyle::State_Selected;
        // Calling initStyleOption directly yields the palette and font the delegate would paint
        // with, with no painting. Selected rows are read from HighlightedText and others from
        // Text.
        crtanje->initStyleOption(&o, p.stavke()->index(red, kolona));
        QCOMPARE(o.palette.color(izabran ? QPalette::HighlightedText : QPalette::Text), boja);
        QCOMPARE(o.font.bold(), podebljano);
    }
}

// The position panel reads "i od n" over the headers currently found.
void TestArhivaProzor::positionAmongTheFoundHeaders()
{
    Prozor p;
    QCOMPARE(p.panel("pnlPolozaj"), QStringLiteral("1 od 5"));
    QStringList polozaji;
    for (Qt::Key k : {Qt::Key_F6, Qt::Key_F6, Qt::Key_F6, Qt::Key_F6, Qt::Key_F6, Qt::Key_F5, Qt::Key_F5}) {
        QTest::keyClick(p.w.get(), k);
        polozaji << p.panel("pnlPolozaj");
    }
    // The sixth F6 finds no further header and stays.
    QCOMPARE(polozaji, (QStringList{"2 od 5", "3 od 5", "4 od 5", "5 od 5", "5 od 5", "4 od 5", "3 od 5"}));
    // A search counts what it found: Petrović, Jović, Čedić.
    QTest::keyClick(p.w.get(), Qt::Key_F7);
    p.kriterijum("edtPrezime")->setText("ić");
    QTest::mouseClick(p.nadji<QPushButton>("btnPrimeni"), Qt::LeftButton);
    QCOMPARE(p.panel("pnlPolozaj"), QStringLiteral("1 od 3"));
    QTest::keyClick(p.w.get(), Qt::Key_F6);
    QTest::keyClick(p.w.get(), Qt::Key_F6);
    QCOMPARE(p.tekst("edtPrezime"), QStringLiteral("Čedić"));
    QCOMPARE(p.panel("pnlPolozaj"), QStringLiteral("3 od 3"));
    QTest::keyClick(p.w.get(), Qt::Key_F8);
    QCOMPARE(p.panel("pnlPolozaj"), QStringLiteral("1 od 5"));
    // A search that finds nothing.
    TKriterijumi nista;
    nista.Prezime = QStringLiteral("nema takvog");
    QVERIFY(p.dm->Pretrazi(nista));
    p.w->PrikaziPacijenta();
    QCOMPARE(p.panel("pnlPolozaj"), QStringLiteral("0 od 0"));
}

void TestArhivaProzor::sampleWithoutPatientIsShownAsSuch()
{
    // As the day close archives a sample whose number had no patient: no patient columns.
    QList<ZaglavljeFixture> zaglavlja = kZaglavlja;
    // A sixth header with empty names and its last field set. The viewer shows "bez pacijenta" in
    // place of the surname and an empty first name.
    zaglavlja << ZaglavljeFixture{"UZ77", "", "", "2005-04-02", QVariant(), false, "", "", true};
    QList<StavkaFixture> stavke = kStavke;
    // The second item has no number, only the text "<5", and the grid shows that text as the
    // result.
    stavke << StavkaFixture{"UZ77", "2005-04-02", "GLU", 7.7, "H", "7.7", "10"}
           << StavkaFixture{"UZ77", "2005-04-02", "UREA", QVariant(), "", "<5", "11"};
    Prozor p(zaglavlja, false, stavke);
    QCOMPARE(p.tekst("edtPrezime"), QStringLiteral("Petrović"));
    // Five F6 presses from the first header reach the sixth, UZ77.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(p.w.get(), Qt::Key_F6);
    QCOMPARE(p.tekst("edtIdentBr"), QStringLiteral("UZ77"));
    QCOMPARE(p.tekst("edtPrezime"), QStringLiteral("bez pacijenta"));
    QCOMPARE(p.tekst("edtIme"), QString());
    QCOMPARE(p.panel("pnlBrAnaliza"), QStringLiteral("2"));
    QCOMPARE(p.stavke()->index(1, TStavkeModel::Rezultat).data().toString(), QStringLiteral("<5"));
    // The header before it, of a patient, shows his name again.
    QTest::keyClick(p.w.get(), Qt::Key_F5);
    QCOMPARE(p.tekst("edtPrezime"), QStringLiteral("D'Angelo"));
    // Printed the same way.
    TKriterijumi k;
    k.IdentBr = QStringLiteral("UZ77");
    QVERIFY(p.dm->Pretrazi(k));
    const QString sve = p.odstampano();
    QVERIFY2(sve.contains(QStringLiteral("bez pacijenta")), qPrintable(sve));
    QVERIFY2(sve.contains(QStringLiteral("<5")), qPrintable(sve));
}

// tekst is the result text as stored, broj the numeric column, skracenica the code-list
// abbreviation and kanal the channel. The last two columns are what the grid and print must show.
void TestArhivaProzor::resultsShowAsWrittenInTheDay_data()
{
    QTest::addColumn<QVariant>("tekst");
    QTest::addColumn<QVariant>("broj");
    QTest::addColumn<QString>("skracenica");
    QTest::addColumn<QVariant>("kanal");
    QTest::addColumn<QString>("rezultat");
    QTest::addColumn<QString>("naziv");
    const QVariant nista;
    // The stored text is shown as written whenever it is present, even where the number is empty
    // or rounds away. For example, "1e-400" with number 0.0 still shows "1e-400", and "0.10" keeps
    // its trailing zero. Only a row without text falls back to formatting the number (5.5 shows
    // "5.5").
    QTest::newRow("less than") << QVariant("<5") << nista << "UREA" << QVariant("11") << "<5" << "UREA";
    QTest::newRow("decimal comma") << QVariant("5,1") << nista << "UREA" << QVariant("11") << "5,1" << "UREA";
    QTest::newRow("letters") << QVariant("abc") << nista << "UREA" << QVariant("11") << "abc" << "UREA";
    QTest::newRow("beyond a double") << QVariant("1e309") << nista << "UREA" << QVariant("11") << "1e309" << "UREA";
    QTest::newRow("below a double") << QVariant("1e-400") << QVariant(0.0) << "UREA" << QVariant("11") << "1e-400"
                                    << "UREA";
    QTest::newRow("trailing zero") << QVariant("0.10") << QVariant(0.1) << "UREA" << QVariant("11") << "0.10"
                                   << "UREA";
    QTest::newRow("archived before the text was kept") << nista << QVariant(5.5) << "UREA" << nista << "5.5"
                                                       << "UREA";
    // With an empty abbreviation the name is built from the channel, so channel 13 shows "kanal
    // 13".
    QTest::newRow("channel gone from the code list") << QVariant("80") << QVariant(80.0) << "" << QVariant("13")
                                                     << "80" << "kanal 13";
}

void TestArhivaProzor::resultsShowAsWrittenInTheDay()
{
    QFETCH(QVariant, tekst);
    QFETCH(QVariant, broj);
    QFETCH(QString, skracenica);
    QFETCH(QVariant, kanal);
    QFETCH(QString, rezultat);
    QFETCH(QString, naziv);
    // A one-header archive, so the single item is row 0 of both the grid and the print.
    Prozor p({ZaglavljeFixture{"T1", "Ana", "Test", "2006-01-10"}}, false,
             {StavkaFixture{"T1", "2006-01-10", skracenica, broj, "", tekst, kanal}});
    QCOMPARE(p.stavke()->rowCount(), 1);
    QCOMPARE(p.stavke()->index(0, TStavkeModel::Rezultat).data().toString(), rezultat);
    QCOMPARE(p.stavke()->index(0, TStavkeModel::Skracenica).data().toString(), naziv);
    const QString sve = p.odstampano();
    // Splitting on '|' requires the result to be one whole printed text. A shorter value such as
    // "5.5" would otherwise also match inside a longer text.
    QVERIFY2(sve.split(QLatin1Char('|')).contains(rezultat), qPrintable(sve));
    QVERIFY2(sve.contains(naziv), qPrintable(sve));
}

// 101 headers, numbered 1000 to 1100. The first 100 share one surname and the last has another, so
// a search by that surname finds exactly 100.
void TestArhivaProzor::printAsksBeforeMoreThanHundred()
{
    QList<ZaglavljeFixture> mnogo;
    for (int i = 0; i < 101; ++i)
        mnogo << ZaglavljeFixture{QString::number(1000 + i), "Ana", i < 100 ? "Petrović" : "Jović", "2020-01-01"};
    Prozor p(mnogo);
    // Above 100 headers PotvrdiStampu asks Yes/No. No refuses the print, Yes allows it, and each
    // call asks again.
    p.dijalozi.answer(mrNo);
    QVERIFY(!p.w->PotvrdiStampu());
    QCOMPARE(p.dijalozi.shown.size(), 1);
    QCOMPARE(p.dijalozi.shown.first().buttons, TMsgDlgButtons(mbYes | mbNo));
    p.dijalozi.answer(mrYes);
    QVERIFY(p.w->PotvrdiStampu());
    // A filter of 100 headers prints without asking; the dataset holds each with its items.
    TKriterijumi k;
    k.Prezime = "petrović";
    // The search is not case-sensitive, so the lower-case surname finds all 100 headers. At
    // exactly 100 no question is asked, which the dialog count of 2 shows.
    QVERIFY(p.dm->Pretrazi(k));
    QVERIFY(p.w->PotvrdiStampu());
    QCOMPARE(p.dijalozi.shown.size(), 2);
    int zaglavlja = 0;
    // StampaniPodaci hands each filtered header with its item list to the callback. Counting the
    // calls shows every one of the 100 headers is present.
    QVERIFY(p.dm->StampaniPodaci([&zaglavlja](const TZaglavlje& z, const QList<TStavka>&) {
        ++zaglavlja;
        return z.PAC_DssPrezime == QStringLiteral("Petrović");
    }));
    QCOMPARE(zaglavlja, 100);
}

void TestArhivaProzor::printOfTheFilterThroughTheTemplate()
{
    // The shipped frArhiva.frf over the filter: each header with its own items only.
    Prozor p;
    TKriterijumi k;
    k.Prezime = "petrović";
    QVERIFY(p.dm->Pretrazi(k));
    TStampaArhive stampa;
    QString greska;
    QVERIFY2(stampa.Pripremi(*p.dm, &greska), qPrintable(greska));
    QCOMPARE(stampa.BrojZaglavlja(), 1);
    Report::Template sablon;
    QVERIFY2(Report::load(QStringLiteral(LABHOST_TEMPLATES "/frArhiva.frf"), sablon, &greska), qPrintable(greska));
    Report::PreparedReport izvestaj;
    QVERIFY2(Report::prepare(sablon, stampa.Podaci(), izvestaj, &greska), qPrintable(greska));
    QVERIFY(izvestaj.pageCount() >= 1);
    QStringList tekstovi;
    for (int i = 0; i < izvestaj.pageCount(); ++i)
        tekstovi << izvestaj.texts(i);
    const QString sve = tekstovi.join(QLatin1Char('|'));
    QVERIFY2(sve.contains(QStringLiteral("Petrović")), qPrintable(sve));
    QVERIFY2(sve.contains(QStringLiteral("UREA naziv")), qPrintable(sve));
    QVERIFY2(!sve.contains(QStringLiteral("Jović")), qPrintable(sve));
}

// Checks each button's caption with its key hint, the F8 and F9 shortcuts on the actions, the
// fixed window sizes and selected column widths.
void TestArhivaProzor::captionsAndCommands()
{
    Prozor p;
    const QList<std::pair<const char*, const char*>> dugmad = {
        {"btnPrethodni", "Prethodni\n[F5]"}, {"btnSledeci", "Sledeći\n[F6]"},    {"btnPretraga", "Pretraga\n[F7]"},
        {"btnSve", "Obriši filter\n[F8]"},   {"btnStampa", "Štampaj\n[F9]"},     {"btnZatvori", "Zatvori\n[ESC]"},
        {"btnPrimeni", "Primeni\n[F7]"},     {"btnOdustani", "Odustani\n[ESC]"}, {"btnOcisti", "Očisti [F9]"}};
    for (const auto& [ime, natpis] : dugmad)
        QCOMPARE(p.nadji<QPushButton>(ime)->text(), QString::fromUtf8(natpis));
    QCOMPARE(p.w->findChild<QAction*>("actSve")->shortcut(), QKeySequence(Qt::Key_F8));
    QCOMPARE(p.w->findChild<QAction*>("actStampa")->shortcut(), QKeySequence(Qt::Key_F9));
    QVERIFY(p.nadji<QPushButton>("btnStampa")->isEnabled());
    QCOMPARE(p.w->size(), QSize(803, 386));
    QCOMPARE(p.pretraga->size(), QSize(647, 211));
    auto* grid = p.nadji<QTableView>("dbgSifrarnik");
    QCOMPARE(grid->columnWidth(TStavkeModel::Id), 83);
    QCOMPARE(grid->columnWidth(TStavkeModel::PatoloskaVrednost), 118);
    QCOMPARE(grid->columnWidth(TStavkeModel::ZeneDo), 58);
    // The previous value with its date is read whole.
    QVERIFY(grid->columnWidth(TStavkeModel::Prethodni) >=
            grid->fontMetrics().horizontalAdvance(QStringLiteral("1610.0 (%1)").arg(kratakDatum(QDate(2026, 12, 9)))));
    QCOMPARE(p.nadji<QPushButton>("btnIstorija")->text(), QStringLiteral("Istorija pacijenta\n[Ctrl+H]"));
    QCOMPARE(p.w->findChild<QAction*>("actIstorija")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    // The close button hides the viewer.
    QTest::mouseClick(p.nadji<QPushButton>("btnZatvori"), Qt::LeftButton);
    QVERIFY(!p.w->isVisible());
}

// The local server listens under the name LokalnaVeza derives from the title, inside the runtime
// folder set in initTestCase. Only this test builds the viewer with the real close notice.
void TestArhivaProzor::closingTellsVelmar()
{
    QLocalServer velmar;
    QVERIFY(velmar.listen(LokalnaVeza::ImeServera(QString::fromLatin1(LokalnaVeza::kNaslovVelmara))));
    Prozor p(kZaglavlja, true);
    QSignalSpy zatvoren(p.w.get(), &TfrmMain::Zatvoren);
    // The closed signal fires once, synchronously, on Escape. The connection and its line arrive
    // through the event loop, hence QTRY.
    QTest::keyClick(p.w.get(), Qt::Key_Escape);
    QCOMPARE(zatvoren.size(), 1);
    QTRY_VERIFY(velmar.hasPendingConnections());
    QLocalSocket* veza = velmar.nextPendingConnection();
    QTRY_VERIFY(veza->canReadLine());
    QCOMPARE(veza->readLine(), QByteArray("Our broadcast message\n"));
}

// ident is the sample number searched, podudaranje the text expected in the match label (empty
// means unchecked), and krea the KREA results expected in the table.
void TestArhivaProzor::historyOfTheFoundPatient_data()
{
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("podudaranje");
    QTest::addColumn<QStringList>("krea"); // the channel's results in the table, newest first
    // 0012 shares a personal number with 0007 and 0003, giving 400, 80 and 70. 0020 has the same
    // names and birth date but another personal number, so only its own 95. 0030 has no birth date
    // and no KREA item, so no KREA rows at all.
    QTest::newRow("personal number: three days under two numbers")
        << "0012" << "po JMBG-u" << QStringList{"400", "80", "70"};
    QTest::newRow("another person of the same names") << "0020" << "po JMBG-u" << QStringList{"95"};
    QTest::newRow("no birth date: only the sample's own day") << "0030" << "" << QStringList{};
}

void TestArhivaProzor::historyOfTheFoundPatient()
{
    // Its fixture writes the archive's file directly; the server's archive is filled by the day close.
    if (TestFolder::onServer())
        QSKIP("the fixture writes the SQLite archive");
    QFETCH(QString, ident);
    QFETCH(QString, podudaranje);
    QFETCH(QStringList, krea);
    Prozor p(kIstorija, false, kStavkeIstorije);
    jmbgIstorije(p.folder.file("Arhiva.mdb"));
    // Found as a person would: the search by the sample number, then Ctrl+H.
    QTest::keyClick(p.w.get(), Qt::Key_F7);
    p.kriterijum("edtIdentBr")->setText(ident);
    QTest::mouseClick(p.nadji<QPushButton>("btnPrimeni"), Qt::LeftButton);
    QCOMPARE(p.identStavki(), ident);
    // Ctrl+H must open the history of the found header with no dialog, which the next line checks
    // by showing any dialog texts on failure.
    QTest::keyClick(p.w.get(), Qt::Key_H, Qt::ControlModifier);

    QVERIFY2(p.dijalozi.shown.isEmpty(), qPrintable(p.dijalozi.texts().join('|')));
    TfrmIstorijaRezultata* istorija = p.w->Istorija();
    QVERIFY(istorija);
    QVERIFY(istorija->isVisible());
    QVERIFY(istorija->findChild<QLabel*>(QStringLiteral("lblPacijent"))->text().contains(ident));
    if (!podudaranje.isEmpty())
        QVERIFY(istorija->findChild<QLabel*>(QStringLiteral("lblPodudaranje"))->text().contains(podudaranje));
    auto* tabela = istorija->findChild<QTableWidget*>(QStringLiteral("tblIstorija"));
    QStringList kreaUTabeli;
    // Column 0 holds the abbreviation and column 3 the result. Only KREA rows are collected, in
    // table order.
    for (int r = 0; r < tabela->rowCount(); ++r) {
        if (tabela->item(r, 0)->text() == QLatin1String("KREA"))
            kreaUTabeli << tabela->item(r, 3)->text();
    }
    QCOMPARE(kreaUTabeli, krea);
    // The trend of the first channel, oldest left.
    const QList<QAbstractSeries*> serije = istorija->Grafikon()->chart()->series();
    QVERIFY(!serije.isEmpty());
    const QList<QPointF> tacke = static_cast<QXYSeries*>(serije.first())->points();
    const auto* kanal = istorija->findChild<QComboBox*>(QStringLiteral("cbxKanal"));
    // The chart plots the channel chosen in the combo. If that is KREA, there is one point per
    // KREA row, and the rightmost point equals the newest, first table row. Otherwise the chosen
    // channel has a single point here.
    if (kanal->currentText() == QLatin1String("KREA")) {
        QCOMPARE(tacke.size(), krea.size());
        QCOMPARE(tacke.last().y(), krea.first().toDouble());
    } else {
        QCOMPARE(tacke.size(), 1);
    }
}

// The cumulative report printed from Arhiva: the found day's result with the earlier ones.
void TestArhivaProzor::cumulativeReportReadBackWithPdftotext()
{
    // Its fixture writes the archive's file directly; the server's archive is filled by the day close.
    if (TestFolder::onServer())
        QSKIP("the fixture writes the SQLite archive");
    Prozor p(kIstorija, false, kStavkeIstorije);
    jmbgIstorije(p.folder.file("Arhiva.mdb"));
    // The cumulative template is copied into the archive's folder, where the history window is
    // expected to find it.
    QVERIFY(QFile::copy(QStringLiteral(LABHOST_TEMPLATES "/KumulativniIzvestaj.frf"),
                        p.folder.file("KumulativniIzvestaj.frf")));
    QTest::keyClick(p.w.get(), Qt::Key_F7);
    p.kriterijum("edtIdentBr")->setText(QStringLiteral("0012"));
    QTest::mouseClick(p.nadji<QPushButton>("btnPrimeni"), Qt::LeftButton);
    // The button opens the history just as Ctrl+H does in historyOfTheFoundPatient.
    QTest::mouseClick(p.nadji<QPushButton>("btnIstorija"), Qt::LeftButton);
    QVERIFY(p.w->Istorija() && p.w->Istorija()->isVisible());

    // PripremiIzvestaj reports failure in ok and greska, and an empty result in prazno; both are
    // checked before the PDF is written.
    const KumulativniIzvestaj::Priprema izvestaj = p.w->Istorija()->PripremiIzvestaj();

    QVERIFY2(izvestaj.ok, qPrintable(izvestaj.greska));
    QVERIFY(!izvestaj.prazno);
    const QString tekst = pdfUTekst(izvestaj.izvestaj, p.folder.file("kumulativ.pdf"));
    QVERIFY2(tekst.contains(QStringLiteral("Kumulativni izveštaj")), qPrintable(tekst));
    QVERIFY(tekst.contains(QStringLiteral("Marković Jelena")));
    QVERIFY(tekst.contains(QStringLiteral("1204961715012")));
    QString kreaRed, gluRed;
    // simplified() collapses the column spacing in the extracted text, so each channel's row
    // compares as single-space-separated words.
    for (const QString& linija : tekst.split(QLatin1Char('\n'))) {
        if (linija.trimmed().startsWith(QLatin1String("KREA")))
            kreaRed = linija.simplified();
        if (linija.trimmed().startsWith(QLatin1String("GLU")))
            gluRed = linija.simplified();
    }
    // The found day's result under its date, then the earlier ones; the other person of the
    // same names (95) is not among them.
    QVERIFY2(tekst.contains(kratakDatum(QDate(2026, 3, 3))), qPrintable(tekst));
    // The found day is labelled by its own date, never by "Danas".
    QVERIFY(!tekst.contains(QStringLiteral("Danas")));
    // The KREA row lists the found day's 400 bare, then 80 and 70 with their dates, newest first;
    // 95 of the other person is absent. GLU had no result on the found day, so only its earlier
    // 5.1 appears.
    QCOMPARE(kreaRed, QStringLiteral("KREA 400 80 (%1) 70 (%2)")
                          .arg(kratakDatum(QDate(2026, 3, 1)), kratakDatum(QDate(2026, 1, 10))));
    QCOMPARE(gluRed, QStringLiteral("GLU 5.1 (%1)").arg(kratakDatum(QDate(2026, 3, 1))));
}

// As Velmar's report: the personal number beside the patient, and under him each critical
// result with to whom and by whom it was reported and when, or that it was not.
void TestArhivaProzor::printShowsAcknowledgementAndPersonalNumber()
{
    // Its fixture writes the archive's file directly; the server's archive is filled by the day close.
    if (TestFolder::onServer())
        QSKIP("the fixture writes the SQLite archive");
    Prozor p(kIstorija, false, kStavkeIstorije);
    jmbgIstorije(p.folder.file("Arhiva.mdb"));
    {
        // A separate uniquely named connection marks the items, and its handle closes before
        // removeDatabase, as in jmbgIstorije.
        const QString ime = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ime);
            db.setDatabaseName(p.folder.file("Arhiva.mdb"));
            QVERIFY(db.open());
            // 0012's KREA is marked HH with the full acknowledgement (reported to, by, when, read
            // back). 0030's GLU is marked LL with none, so it must print as not confirmed.
            izvrsiFixture(db, QStringLiteral(
                                  "UPDATE ArhivaSRT SET SRT_CosPatVred = 'HH', SRT_DssKriticnoJavljeno = 'dr Petrović',"
                                  " SRT_DssKriticnoJavio = 'Ana', SRT_VltKriticnoPotvrda = '2026-03-03 10:15:00.000',"
                                  " SRT_OplKriticnoProcitano = 1 WHERE ZRT_CosIdentNo = '0012'"));
            izvrsiFixture(db, QStringLiteral("UPDATE ArhivaSRT SET SRT_CosPatVred = 'LL' WHERE ZRT_CosIdentNo = '0030'"));
        }
        QSqlDatabase::removeDatabase(ime);
    }
    TKriterijumi k;
    // Equal bounds make an inclusive one-day range, which finds 0012 and 0030 on 3 March.
    k.DatumOd = k.DatumDo = QDate(2026, 3, 3);
    QVERIFY(p.dm->Pretrazi(k));
    TStampaArhive stampa;
    QString greska;
    Report::Template sablon;
    Report::PreparedReport izvestaj;
    QVERIFY2(stampa.Pripremi(*p.dm, &greska), qPrintable(greska));
    QVERIFY2(Report::load(QStringLiteral(LABHOST_TEMPLATES "/frArhiva.frf"), sablon, &greska), qPrintable(greska));
    QVERIFY2(Report::prepare(sablon, stampa.Podaci(), izvestaj, &greska), qPrintable(greska));

    // The text is flattened to single spaces so sentences that wrap across lines in the PDF can be
    // matched whole.
    const QString tekst = pdfUTekst(izvestaj, p.folder.file("arhiva.pdf")).simplified();

    QVERIFY2(tekst.contains(QStringLiteral("JMBG: 1204961715012")), qPrintable(tekst));
    // Only 0012 has a personal number among the two printed headers, so the label appears once.
    QCOMPARE(tekst.count(QStringLiteral("JMBG:")), 1); // the other patient has none
    QVERIFY2(tekst.contains(QStringLiteral("HH/LL – kritična vrednost. KREA 400 HH: javljeno dr Petrović, javio Ana, "
                                           "2026-03-03 10:15, pročitano nazad")),
             qPrintable(tekst));
    QVERIFY(tekst.contains(QStringLiteral("HH/LL – kritična vrednost. GLU 6.6 LL: nije potvrđeno")));
}

// QTEST_MAIN provides the application the widgets need and runs each private slot in turn, with
// the _data slots feeding their rows; the moc include is needed because the Q_OBJECT class is in
// this .cpp file.
QTEST_MAIN(TestArhivaProzor)
#include "test_arhiva_prozor.moc"
