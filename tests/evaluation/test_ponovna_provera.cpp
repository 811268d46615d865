// The re-evaluation of the working day: age bands in all four units, both sexes, ranges by
// sex alone, results that are not numbers, items that are not visited; a failed run that
// leaves the earlier flags; the progress window around a run.
#include "DbTransaction.h"
#include "ErrorLog.h"
#include "IntakeFixtures.h"
#include "Schema.h"
#include "TestSupport.h"
#include "evaluation/UProgressProveraPatVred.h"
#include "evaluation/UProvera.h"

#include <QLabel>
#include <QProgressBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

using namespace intake;

namespace {
// One patient of the day. poStarosti goes into PAC_StampajDatRodj, and the rows with false are
// those judged by sex alone.
struct Pacijent {
    const char* ident;
    const char* pol;
    int danaStar; // -1: no date of birth
    bool poStarosti;
};

// Each with an age in a different band of channel 10 on disk set 1.
const Pacijent kPacijenti[] = {
    {"Z3D", "ženski", 3, true},      // 0 - 6 dana
    {"M14D", "muški", 14, true},     // 1 - 4 nedelja
    {"Z100D", "ženski", 100, true},  // 2 - 12 meseci
    {"M5G", "muški", 5 * 365, true}, // 2 - 18 godina
    {"M40G", "muški", 40 * 365, true},
    {"X30G", "", 30 * 365, true},    // neither: the range that holds for both sexes
    {"ZPOL", "ženski", 30 * 365, false},
    {"MPOL", "muški", 30 * 365, false},
    {"XPOL", "", 30 * 365, false},   // by sex alone and neither sex: both sexes' span
};

// One item of the day, with its flag before and after the run. A before flag of X marks an item
// the run must not visit; posecenih counts the others.
struct Slucaj {
    const char* naziv;
    const char* ident; // "" for a header without patient
    const char* kanal;
    int disketa;
    const char* rezultat;
    const char* pre;   // the flag before the run
    const char* posle; // and after it
};

// Worked examples against dan(). Days 0-6: women 10-20, so Z3D's 25 is H. Weeks 1-4: men 21-31, so
// M14D's 31 sits on the limit unflagged and 20 is L. Adults: men 4.0-6.0, so M40G's 5.5 gets no
// flag though it exceeds the women's 5.1.
const Slucaj kSlucajevi[] = {
    {"days band above", "Z3D", "10", 1, "25", "p", "H"},
    {"days band below", "Z3D", "10", 1, "5", "p", "L"},
    {"days band within", "Z3D", "10", 1, "15", "H", ""},
    {"weeks band below", "M14D", "10", 1, "20", "p", "L"},
    {"weeks band above", "M14D", "10", 1, "32", "p", "H"},
    {"weeks band on the limit", "M14D", "10", 1, "31", "p", ""},
    {"months band above", "Z100D", "10", 1, "41", "p", "H"},
    {"years band below", "M5G", "10", 1, "40", "p", "L"},
    {"adult man above", "M40G", "10", 1, "6.1", "p", "H"},
    {"adult man, the women's limits do not apply", "M40G", "10", 1, "5.5", "p", ""},
    {"less-than sign is no number", "M40G", "10", 1, "<5", "H", ""},
    {"decimal comma is no number", "M40G", "10", 1, "5,1", "L", ""},
    {"empty result", "M40G", "10", 1, "", "L", ""},
    {"blanks around the number", "M40G", "10", 1, " 6.1\t", "p", "H"},
    {"no-break space before the number", "M40G", "10", 1, "\u00a03.9", "p", "L"},
    {"digit beyond ASCII is no number", "M40G", "10", 1, "\u0669", "H", ""},
    {"no sex: within the range of both sexes", "X30G", "10", 1, "5.2", "p", ""},
    {"no sex: below the range of both sexes", "X30G", "10", 1, "3.4", "p", "L"},
    {"disk set 2 has its own ranges", "M40G", "10", 2, "250", "p", "H"},
    {"disk set 2 within", "M40G", "10", 2, "150", "H", ""},
    {"sex alone, woman below", "ZPOL", "10", 1, "2", "p", "L"},
    {"sex alone, woman above", "ZPOL", "10", 1, "60", "p", "H"},
    {"sex alone, woman within the span of all bands", "ZPOL", "10", 1, "45", "H", ""},
    {"sex alone, man below", "MPOL", "10", 1, "3", "p", "L"},
    {"sex alone, not a number", "MPOL", "10", 1, "abc", "L", ""},
    {"sex alone, neither sex: above both sexes' span", "XPOL", "10", 1, "999", "H", "H"},
    {"sex alone, neither sex: within both sexes' span", "XPOL", "10", 1, "50.5", "H", ""},
    {"channel without ranges", "M40G", "30", 1, "999", "H", ""},
    {"header without patient: left alone", "", "10", 1, "999", "X", "X"},
    {"channel not in the code list: left alone", "M40G", "77", 1, "999", "X", "X"},
    {"channel not in the code list of its disk set: left alone", "M40G", "10", 3, "999", "X", "X"},
};

void dan()
{
    // One transaction: each commit waits for the disk.
    izvrsi(QStringLiteral("BEGIN"));
    const int k1 = kanal(1, "10");
    // Each range is given as from, unit, to, unit, then the women's lower and upper limits, then
    // the men's, the order the adult cases bear out.
    opseg(k1, 0, "dana", 6, "dana", 10, 20, 11, 21);
    opseg(k1, 1, "nedelja", 4, "nedelja", 20, 30, 21, 31);
    // Two bands start at 2 but in different units, months and years, so the unit decides the band
    // for Z100D and M5G.
    opseg(k1, 2, "meseci", 12, "meseci", 30, 40, 31, 41);
    opseg(k1, 2, "godina", 18, "godina", 40, 50, 41, 51);
    // In the adult band, X30G with no sex gets both sexes' span 3.5-6.0, so 5.2 is within and 3.4
    // is L.
    opseg(k1, 18, "godina", 150, "godina", 3.5, 5.1, 4.0, 6.0);
    const int k2 = kanal(2, "10");
    // Disk set 2 of channel 10 has one band for every age, 100-200, so M40G's 250 is H there,
    // while disk set 1 would use 4.0-6.0.
    opseg(k2, 0, "dana", 150, "godina", 100, 200, 100, 200);
    // Channel 30 has no ranges: its item is visited and its old H is cleared. Channel 77, and
    // channel 10 on disk set 3, are not in the code list, so those items keep X.
    kanal(1, "30");

    const QDate danas = QDate::currentDate();
    for (const Pacijent& p : kPacijenti) {
        // Birth dates are counted back from today, so each danaStar falls in its band on whatever
        // day the test runs.
        pacijent(QString::fromUtf8(p.ident), QString::fromUtf8(p.pol), danas.addDays(-p.danaStar));
        // Sex-alone patients span all bands of their sex. ZPOL has women 3.5-50, so 2 is L, 60 is
        // H and 45 is within. XPOL has both sexes up to 51, so 999 is H and 50.5 is within.
        izvrsi(QStringLiteral("UPDATE tblPacijenti SET PAC_StampajDatRodj = ? WHERE PAC_CosIdentNo = ?"),
               {int(p.poStarosti), QString::fromUtf8(p.ident)});
    }
    for (const Slucaj& s : kSlucajevi) {
        // An empty ident becomes BEZPACIJENTA, for which no patient is created, giving a header
        // without a patient.
        const QString ident = *s.ident ? QString::fromUtf8(s.ident) : QStringLiteral("BEZPACIJENTA");
        // ZRT_CosFrame carries the case name, so zastava() can find each item by it.
        izvrsi(QStringLiteral("INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosIdentNo, ZRT_CosFrame) VALUES (?, ?)"),
               {ident, QString::fromUtf8(s.naziv)});
        // Results are stored exactly as in the table. The run itself must therefore trim blanks
        // and the no-break space, yet refuse "<5", "5,1" and a non-ASCII digit, which all end with
        // no flag.
        izvrsi(QStringLiteral("INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova, SRT_CosKanal, "
                              "SRT_OpiDisketa, SRT_CosRezultat, SRT_CosPatVred) "
                              "VALUES ((SELECT max(ZRT_CdiZaglavljeRezultataTestova) FROM tblZaglavljeRezultataTestova), "
                              "?, ?, ?, ?)"),
               {QString::fromUtf8(s.kanal), s.disketa, QString::fromUtf8(s.rezultat), QString::fromUtf8(s.pre)});
    }
    izvrsi(QStringLiteral("COMMIT"));
}

// The flag of the item of case `naziv`.
QString zastava(const QString& naziv)
{
    return jedna(QStringLiteral("SELECT i.SRT_CosPatVred FROM tblStavkeRezultataTestova i "
                                "JOIN tblZaglavljeRezultataTestova h "
                                "ON h.ZRT_CdiZaglavljeRezultataTestova = i.SRT_CdiZaglavljeRezultataTestova "
                                "WHERE h.ZRT_CosFrame = ?"),
                 {naziv})
        .toString();
}

// sveZastave and zastavePre list flags in case order, so comparing them checks that every item
// kept its flag from before the run.
QStringList sveZastave()
{
    QStringList z;
    for (const Slucaj& s : kSlucajevi)
        z << zastava(QString::fromUtf8(s.naziv));
    return z;
}

QStringList zastavePre()
{
    QStringList z;
    for (const Slucaj& s : kSlucajevi)
        z << QString::fromUtf8(s.pre);
    return z;
}

// The last visited item fails to be written: every write before it is in the same run.
void kvarUpisa()
{
    // The failure is tied to a BEFORE UPDATE of SRT_CosPatVred on the item whose result is "<5".
    // It carries the text "disk I/O error", which the failing-run tests look for.
    kvarPri(QStringLiteral("BEFORE UPDATE OF SRT_CosPatVred ON tblStavkeRezultataTestova"),
            QStringLiteral("NEW.SRT_CosRezultat = '<5'"), QStringLiteral("disk I/O error"));
}

int posecenih()
{
    int n = 0;
    for (const Slucaj& s : kSlucajevi)
        n += QByteArray(s.pre) != "X";
    return n;
}
} // namespace

class TestPonovnaProvera : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void itemsGetTheFlagOfTheirRange_data();
    void itemsGetTheFlagOfTheirRange();
    void progressRisesFromZeroToHundred();
    void emptyDayEndsAtHundred();
    void failedRunLeavesTheEarlierFlags();
    void waitsForALockedDatabase();
    void progressWindowCaptionSizeAndFlags();
    void progressWindowRunsTheEvaluationOnce();
    void progressWindowReportsAFailedRun();

private:
    std::unique_ptr<TestFolder> folder;
    // ishodDana and posleDana hold the outcome and flags of the single run made in initTestCase.
    // regOpGreske records whether that run left either regional-settings error file.
    Provera::Ishod ishodDana;
    QHash<QString, QString> posleDana;
    bool regOpGreske = true;
};

// The cases of the table share one day and one run.
void TestPonovnaProvera::initTestCase()
{
    folder = std::make_unique<TestFolder>();
    folder->createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    dan();
    // One run over the shared day; the table test then only reads what it left.
    ishodDana = Provera::PonovnaProvera(QStringLiteral("test"));
    for (const Slucaj& s : kSlucajevi)
        posleDana.insert(QString::fromUtf8(s.naziv), zastava(QString::fromUtf8(s.naziv)));
    // Checked right after the run, before cleanup releases the folder.
    regOpGreske = QFile::exists(folder->file(QStringLiteral("GreskaRegOp1.txt"))) ||
                  QFile::exists(folder->file(QStringLiteral("GreskaRegOp2.txt")));
    // The shared database is closed and the folder released; init then makes a fresh day for each
    // other test.
    cleanup();
}

void TestPonovnaProvera::init()
{
    // The table test reads the results of the shared run, so it gets no day of its own.
    if (QByteArray(QTest::currentTestFunction()) == "itemsGetTheFlagOfTheirRange")
        return;
    folder = std::make_unique<TestFolder>();
    folder->createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    dan();
}

void TestPonovnaProvera::cleanup()
{
    Db::close(QStringLiteral("Zirevor902.mdb"));
    folder.reset();
}

void TestPonovnaProvera::itemsGetTheFlagOfTheirRange_data()
{
    QTest::addColumn<QString>("naziv");
    QTest::addColumn<QString>("posle");
    for (const Slucaj& s : kSlucajevi)
        QTest::newRow(s.naziv) << QString::fromUtf8(s.naziv) << QString::fromUtf8(s.posle);
}

void TestPonovnaProvera::itemsGetTheFlagOfTheirRange()
{
    QFETCH(QString, naziv);
    QFETCH(QString, posle);
    QVERIFY2(ishodDana.ok, qPrintable(ishodDana.greska));
    // Every visited item counts, whether its flag changed or not, and none of the three left alone
    // counts.
    QCOMPARE(ishodDana.stavki, posecenih());
    QCOMPARE(posleDana.value(naziv), posle);
    // A result that is not a number is no regional-settings fault.
    QVERIFY(!regOpGreske);
}

void TestPonovnaProvera::progressRisesFromZeroToHundred()
{
    QList<int> koraci;
    QVERIFY(Provera::PonovnaProvera(QStringLiteral("test"), [&](int p) { koraci << p; }).ok);
    // At least a start and an end: the values start at 0, end at 100 and strictly rise, so none
    // repeats.
    QVERIFY(koraci.size() >= 2);
    QCOMPARE(koraci.first(), 0);
    QCOMPARE(koraci.last(), 100);
    for (qsizetype i = 1; i < koraci.size(); ++i)
        QVERIFY(koraci[i] > koraci[i - 1]);
}

void TestPonovnaProvera::emptyDayEndsAtHundred()
{
    // With no items at all, the run still succeeds and reports 100 at the end.
    izvrsi(QStringLiteral("DELETE FROM tblStavkeRezultataTestova"));
    QList<int> koraci;
    const Provera::Ishod ishod = Provera::PonovnaProvera(QStringLiteral("test"), [&](int p) { koraci << p; });
    QVERIFY(ishod.ok);
    QCOMPARE(ishod.stavki, 0);
    QCOMPARE(koraci.last(), 100);
}

void TestPonovnaProvera::failedRunLeavesTheEarlierFlags()
{
    kvarUpisa();
    const Provera::Ishod ishod = Provera::PonovnaProvera(QStringLiteral("test"));
    QVERIFY(!ishod.ok);
    QVERIFY2(ishod.greska.contains(QStringLiteral("disk I/O error")), qPrintable(ishod.greska));
    // All flags equal their before values, so the writes made before the failing item are undone
    // with it, and no transaction is left open.
    QCOMPARE(sveZastave(), zastavePre());
    QVERIFY(!Db::inTransaction(baza()));
    // The first line of Greska.txt names the step that failed.
    const QStringList log = ErrorLog::readFile(folder->file(QStringLiteral("Greska.txt")));
    QVERIFY(!log.isEmpty());
    QCOMPARE(log.first(), QStringLiteral("proc. Provera, DataModule1.ADOQUpdateSRT.Parameters.ParamByName("
                                         "SRT_CdiStavkeRezulataTestova).Value := FieldByName("
                                         "SRT_CdiStavkeRezulataTestova).AsInteger;"));
}

void TestPonovnaProvera::waitsForALockedDatabase()
{
    // The intake holds the write lock for a moment: the run waits for it and finishes.
    QSemaphore drzi, pusti;
    // A second thread opens its own connection and holds a transaction on the same database.
    QThread* prijem = QThread::create([&] {
        {
            QSqlDatabase db = Db::connection(QStringLiteral("Zirevor902.mdb"));
            Db::Transaction tx(db);
            // drzi tells the main thread the lock is held. pusti is never released, so tryAcquire
            // waits its full 300 ms before the commit.
            drzi.release();
            pusti.tryAcquire(1, 300);
            tx.commit();
        }
        // The inner block ends first, so db and tx are gone before the thread closes its
        // connection.
        Db::close(QStringLiteral("Zirevor902.mdb"));
    });
    prijem->start();
    // The run starts only once the other thread holds the transaction, so it meets the lock and
    // must outlast the 300 ms.
    drzi.acquire();
    const Provera::Ishod ishod = Provera::PonovnaProvera(QStringLiteral("test"));
    prijem->wait();
    delete prijem;
    QVERIFY2(ishod.ok, qPrintable(ishod.greska));
    // A written flag shows the run did its work after the wait.
    QCOMPARE(zastava(QStringLiteral("days band above")), QStringLiteral("H"));
}

void TestPonovnaProvera::progressWindowCaptionSizeAndFlags()
{
    TfrmProgressProveraPatVred w;
    // Constructing the window sets the global frmProgressProveraPatVred to point at it.
    QCOMPARE(frmProgressProveraPatVred, &w);
    QCOMPARE(w.objectName(), QStringLiteral("frmProgressProveraPatVred"));
    QCOMPARE(w.size(), QSize(688, 39));
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(w.font().family(), QStringLiteral("Arial"));
    auto* label = w.findChild<QLabel*>(QStringLiteral("Label1"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Računam patološke vrednosti molim vas sačekajte!"));
    QVERIFY(label->font().bold());
    QVERIFY(label->alignment() & Qt::AlignHCenter);
    QCOMPARE(w.cxProgressBar1()->objectName(), QStringLiteral("cxProgressBar1"));
}

void TestPonovnaProvera::progressWindowRunsTheEvaluationOnce()
{
    ScriptedDialogs dialogs;
    TfrmProgressProveraPatVred w;
    QSignalSpy pocinje(&w, &TfrmProgressProveraPatVred::Pocinje);
    QSignalSpy zavrsena(&w, &TfrmProgressProveraPatVred::Zavrsena);
    bool vidljivNaPocetku = true;
    connect(&w, &TfrmProgressProveraPatVred::Pocinje, this, [&] { vidljivNaPocetku = w.isVisible(); });
    w.Pokreni();
    QVERIFY(w.isVisible());
    // Pokreni returns with the window shown and the run still going, so its end is awaited below.
    QVERIFY(w.Radi());
    QCOMPARE(pocinje.size(), 1);
    QVERIFY(!vidljivNaPocetku); // polling is off before the window shows
    w.Pokreni();                 // a second start while it runs does nothing
    QCOMPARE(pocinje.size(), 1);
    // QTRY_VERIFY keeps the event loop running until the window hides at the end of the run.
    QTRY_VERIFY(!w.isVisible());
    QVERIFY(!w.Radi());
    QCOMPARE(zavrsena.size(), 1);
    // Zavrsena carries true for a successful run. The bar ends at 100, and the window's last
    // outcome has the same item count as the shared run.
    QCOMPARE(zavrsena[0][0].toBool(), true);
    QCOMPARE(w.cxProgressBar1()->value(), 100);
    QCOMPARE(w.PoslednjiIshod().stavki, posecenih());
    QCOMPARE(zastava(QStringLiteral("weeks band above")), QStringLiteral("H"));
    // A successful run shows no dialog.
    QVERIFY(dialogs.shown.isEmpty());
}

void TestPonovnaProvera::progressWindowReportsAFailedRun()
{
    kvarUpisa();
    ScriptedDialogs dialogs;
    TfrmProgressProveraPatVred w;
    QSignalSpy zavrsena(&w, &TfrmProgressProveraPatVred::Zavrsena);
    w.Pokreni();
    QTRY_VERIFY(!w.isVisible());
    QCOMPARE(zavrsena.size(), 1);
    // The failed run ends with Zavrsena false and one plain dialog, and every flag stays as it was
    // before.
    QCOMPARE(zavrsena[0][0].toBool(), false);
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Greška u proc. Provera, molim vas javite Viloru")});
    QCOMPARE(dialogs.shown[0].type, YUDlg::Request::Plain);
    QCOMPARE(sveZastave(), zastavePre());
}

QTEST_MAIN(TestPonovnaProvera)
#include "test_ponovna_provera.moc"
