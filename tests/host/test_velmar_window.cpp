// The main window of Velmar on real database files in a temporary program folder: its
// components, start-up, the intake's hand-over, the worker's messages, the print marks,
// the drawing of flagged results, the archive viewer and the closing sequence.
#include "AnalyserMessage.h"
#include "ArchiveFixture.h"
#include "DbConnection.h"
#include "ErrorLog.h"
#include "Schema.h"
#include "TestSupport.h"
#include "archiving/UArhiviranjeProgress.h"
#include "archiving/UDMPrebacivanjeUArhivu.h"
#include "intake/UObradaPrimljenogKodaThread.h"
#include "archiving/UPorukaPriZatvaranju.h"
#include "intake/UPrijemIzBuffera.h"
#include "app/USamoJednaInstanca.h"
#include "app/UPovezivanjeProzora.h"
#include "app/UVelmar.h"
#include "day/UIzdavanje.h"
#include "day/UProveraRezultata.h"
#include "users/USesija.h"
#include "evaluation/UOpsegZaPrikaz.h"
#include "RegionalFormat.h"
#include "day/URezultatiDelegate.h"
#include "patients/UDupliraniIdentNo.h"
#include "patients/UPrazanId.h"
#include "patients/UUnosPodataka.h"
#include "reference/UAnalize.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>
#include <thread>

namespace {
// The warning every start-up in a test folder shows first: the tests compare the whole list of
// shown texts against a list holding only kZelvanNeRadi to check that nothing else was asked or
// reported.
const QString kZelvanNeRadi = QStringLiteral("Ne mogu da pokrenem proces Zelvan!");
// The confirmation shown at start-up when headers of an earlier day are found, just before they
// are moved to the archive. Its only button is OK, and it comes right after kZelvanNeRadi.
const QString kPrethodniDan =
    QStringLiteral("Ostali su vam podaci od prethodnog radnog dana, počinjem da ih arhiviram");
// The closing question with Yes, No and Cancel. Yes moves the day to the archive before the window
// closes, and Cancel keeps the window open with both timers running.
const QString kPitanjeArhiva = QStringLiteral("Da li želite pre izlaska da prebacim podatke u arhivu?");
// Asked, as a warning with Yes and No, when the window is closed with three unhandled rows in
// Buffer.mdb. The "\r" is part of the compared text, so the line break must stay exactly as the
// window builds it.
const QString kPitanjeBuffer = QStringLiteral("Buffer nije prazan! Ukoliko izađete moguće je da će neki "
                                              "podaci biti izgubljeni.\rDa li ste sigurni?");
// Asked when a header is held in tblDupliraniIdentNoZaglavlje at closing. No keeps the window open
// and Yes lets it close.
const QString kPitanjeDuplirani =
    QStringLiteral("Postoje duplirani Id, da li ste sigurni da hoćete da izađete iz programa?");

// The connection by file name that every helper, fixture and query of these tests shares with the
// window.
QSqlDatabase zirevor()
{
    return Db::connection(QStringLiteral("Zirevor902.mdb"));
}

// Prepares the statement, binds the values positionally in list order and runs it. Any failure
// ends the whole run through qFatal instead of failing one test, so a broken set-up statement
// cannot pass unnoticed. The returned query sits before its first row.
QSqlQuery izvrseno(QSqlDatabase db, const QString& sql, const QVariantList& vrednosti = {})
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        qFatal("%s", qPrintable(Db::describeFailure(q)));
    for (const QVariant& v : vrednosti)
        q.addBindValue(v);
    if (!Db::exec(q))
        qFatal("%s", qPrintable(Db::describeFailure(q)));
    return q;
}

// For statements whose rows are not needed: inserts, updates, triggers, schema changes.
void izvrsi(QSqlDatabase db, const QString& sql, const QVariantList& vrednosti = {})
{
    izvrseno(db, sql, vrednosti);
}

// The first column of the first row, or an invalid QVariant when there is no row. toInt then gives
// 0, so a missing row reads the same as a count of zero.
QVariant jedna(QSqlDatabase db, const QString& sql, const QVariantList& vrednosti = {})
{
    QSqlQuery q = izvrseno(db, sql, vrednosti);
    return q.next() ? q.value(0) : QVariant();
}

// A complete result message as the receiver stores it in Buffer.mdb.
QString porukaUBufferu(const QByteArray& ident, const QList<AnalyserMessage::Item>& items)
{
    // Sample "12" and position "3" are the same in every message. Only the identification number
    // and the items vary between tests.
    AnalyserMessage::Fields f;
    f.sample = "12";
    f.position = "3";
    f.ident = ident;
    f.items = items;
    // Framed with a single 0x03 byte as terminator. fromLatin1 maps each byte to one character, so
    // toLatin1 gives the same bytes back when a test enqueues the text directly.
    return QString::fromLatin1(AnalyserMessage::frame(f, QByteArray(1, '\x03')));
}

void uBuffer(const QString& tekst)
{
    // One row is one complete message. The intake picks it up on its next poll, here usually
    // forced with Timer1Timer.
    izvrsi(Db::connection(QStringLiteral("Buffer.mdb")), QStringLiteral("INSERT INTO Buffer (BUF_DssCode) VALUES (?)"),
           {tekst});
}

qint64 redovaUBufferu()
{
    // Counts the rows still waiting. The closing tests use it to tell drained from kept rows.
    return jedna(Db::connection(QStringLiteral("Buffer.mdb")), QStringLiteral("SELECT COUNT(*) FROM Buffer")).toLongLong();
}

// The worker reported (before the test looked, or within a generous bound).
bool uradio(QSignalSpy& spy)
{
    // The spy is checked first because a queued report may already have been delivered before the
    // call; wait(30000) only sees signals that arrive after it starts.
    return !spy.isEmpty() || spy.wait(30000);
}

// Lets the queued signals and the deferred calls run.
void pusti()
{
    // One pass of processEvents can post further events: a queued signal whose slot defers a call.
    // Three passes let such chains of two or three steps finish.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}
} // namespace

// Keys as the system delivers them: to the window that has the keyboard.
void otkucaj(const QString& tekst)
{
    // The focus window is looked up again for every character, because a window that comes up
    // between two keys may take the keyboard, and the test checks where each key lands. A failing
    // QVERIFY here returns only from this function.
    for (const QChar c : tekst) {
        QWindow* w = QGuiApplication::focusWindow();
        QVERIFY(w);
        // keyClick takes a char, so toLatin1 limits the text to Latin-1; every caller types plain
        // ASCII.
        QTest::keyClick(w, c.toLatin1());
    }
}

void pritisni(Qt::Key key)
{
    // Sent to the window that has the keyboard rather than to a chosen widget, so the key goes
    // where a real key would.
    QWindow* w = QGuiApplication::focusWindow();
    QVERIFY(w);
    QTest::keyClick(w, key);
}

// The windows that work beside the main one, wired as the program wires them.
struct RadniProzori {
    // Wires the entry, held-set and analyses windows to the main window the way the program does.
    // The members are built before the body runs, so the wiring calls get live objects. All four
    // windows are destroyed with this struct at the end of the test, before cleanup destroys the
    // main window.
    explicit RadniProzori(TfrmMain& glavni)
    {
        PoveziUnosIDrzaneSkupove(glavni, unos, duplirani, prazan);
        PoveziAnalize(glavni, analize);
    }
    // Patient entry. Held-set arrivals must leave the keyboard here while a person types.
    TfrmUnosPodataka unos;
    // Shown by drzaniSkupStize when the incoming number already has results.
    TfrmDupliraniIdentNo duplirani;
    // Shown by drzaniSkupStize when the incoming message has no number.
    TfrmPrazanId prazan;
    // Opened modally from the main window's button. The hand-entry steps run inside its event
    // loop.
    TfrmAnalize analize;
};

// Calls `f` once, when the watched window is shown.
class NaPrikazu : public QObject
{
public:
    // The callback runs inside the event filter, while the watched window is being shown, so it
    // can act in the middle of whatever call showed it.
    explicit NaPrikazu(std::function<void()> f) : f(std::move(f)) {}
    bool pozvan = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // pozvan is set before f runs, so a show caused by f itself does not run f again. Tests
        // also read it afterwards to prove that the window appeared at all.
        if (event->type() == QEvent::Show && !pozvan) {
            pozvan = true;
            f();
        }
        // Never consumes the event: the watched window behaves as if no filter were installed.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> f;
};

// Every test function gets a fresh program folder from init, and most build their own TfrmMain
// through pokreni. Only progress and poruka live for the whole run.
class TestVelmarWindow : public QObject
{
    Q_OBJECT
private slots:
    // initTestCase runs once; init and cleanup wrap every test function and every row of its data
    // table.
    void initTestCase();
    void init();
    void cleanup();
    void validationByF12ShowsStatesAndAsksWhoMay_data();
    void validationByF12ShowsStatesAndAsksWhoMay();

    void buttonsCaptionsKeysAndHints_data();
    void buttonsCaptionsKeysAndHints();
    void windowComponents();
    void gridColumns();
    void resultHeadersAndValuesReadable();
    void resultsShowUnitAndRangeOfThePatient_data();
    void resultsShowUnitAndRangeOfThePatient();
    void rangeThatCannotBeReadIsLeftBlankAndRecorded();
    void windowOpensAtTheSizeItWasLeft_data();
    void windowOpensAtTheSizeItWasLeft();
    void resizedWindowGrowsItsGridsAndIsRemembered();
    void startUpOnAFreshDay();
    void startUpWithAnEarlierDayArchivesItFirst();
    void diskSetIsTheOneDownWhenTheMessageCompleted();
    void resultStoredFloodIsOneAppendAndKeepsTheRow();
    void storedHeadersAreAppendedAWindowsChangeReadsTheListAgain();
    void heldSetsAreHandedToTheirWindows_data();
    void heldSetsAreHandedToTheirWindows();
    void heldSetsLeftFromAnEarlierRunAreShownAtStart_data();
    void heldSetsLeftFromAnEarlierRunAreShownAtStart();
    void intakeLogKeepsOnlyItsLastLines_data();
    void intakeLogKeepsOnlyItsLastLines();
    void heldSetArrivingWhileTypingLeavesTheKeyboard_data();
    void heldSetArrivingWhileTypingLeavesTheKeyboard();
    void heldSetArrivingAtTheMainWindowTakesTheKeyboard();
    void watchdogRestartsPollingOfASleepingWorker();
    void timersSwitchedByTheOtherWindows();
    void messageQueuedBeforeALateIdleReportIsStored_data();
    void messageQueuedBeforeALateIdleReportIsStored();
    void focusInPatientsGridShowsItsResults();
    void flaggedResultsDrawn_data();
    void flaggedResultsDrawn();
    void deltaMarkStandsBesideTheResultWithItsPrevious();
    void historyOfTheSelectedPatientByKeyAndMenu();
    void doubleClickTogglesPrintMarkTwice();
    void doubleClickFailureIsReported();
    void patientPrintMarks();
    void dropDownMenusOpenUnderTheArrow_data();
    void dropDownMenusOpenUnderTheArrow();
    void archiveViewerHidesAndComesBack();
    void archiveButtonGroupAfterArchiving();
    void failedExportStopsTheDayClose();
    void pressAndEscapeDuringTheTransferWaitForIt();
    void functionKeysRunTheirActions_data();
    void functionKeysRunTheirActions();
    void escapeInAnyControlStartsClosing_data();
    void escapeInAnyControlStartsClosing();
    void closingWithThreeBufferedRows_data();
    void closingWithThreeBufferedRows();
    void closingWithAHeldDuplicate();
    void closingWithTwoBufferedRowsDrainsThem();
    void closingWithArchivingMovesTheDay();
    void cancelOnTheArchiveQuestionKeepsRunning();
    void closingQuestionAboutSamplesWithoutPatientIsNotCovered();
    void secondCopyEndsAndBringsTheFirstForward();

private:
    // A fresh program folder with the three databases and the template of Buffer.mdb.
    void noviFolder();
    // The window, shown: its start-up has run.
    TfrmMain* pokreni();
    // Finds a child of the window by object name. A missing one ends the run through qFatal, so a
    // renamed widget fails loudly instead of dereferencing null in the test.
    template <typename T> T* deo(const char* name) const
    {
        T* w = prozor->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no %s", name);
        return w;
    }
    // The upper grid lists the day's headers with their patients. The results of the current
    // header appear in cxGrid1.
    QTableView* pacijentiGrid() const { return deo<QTableView>("dbgRezultatPoPacijentima"); }
    QTableView* rezultatiGrid() const { return deo<QTableView>("cxGrid1"); }
    // The window's intake controller. Its two timers are the polling timer (150 ms) and the
    // watchdog (1000 ms), as windowComponents checks.
    TKontrolerPrijema* kontroler() const { return prozor->Kontroler(); }
    QTimer* timer1() const { return kontroler()->Timer1(); }
    QTimer* pomTimer() const { return kontroler()->PomTimer(); }
    // Closes the window the way the user does and tells whether it closed.
    bool zatvori();
    // A day of `n` patients, each with one header of today and two items on disk set 1.
    QList<qint64> dan(int n);
    // The held set of `ident` (empty: one without number) brought by the intake; its window
    // is on screen afterwards.
    QWidget* drzaniSkupStize(RadniProzori& p, const QByteArray& ident);

    // Both are created once in initTestCase and only hidden in cleanup. Tests read their
    // visibility, and they install event filters on progress to act while a transfer is under way.
    std::unique_ptr<TfrmProgressArhiviranje> progress;
    std::unique_ptr<TfrmPorukaPriZatvaranju> poruka;
    // Reset last in cleanup, after the window and the database connections, because removing the
    // folder needs its files closed.
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TfrmMain> prozor;
};

// A title unique to this process means the single-instance lock cannot collide with a real Velmar,
// or with another test run, on the same machine.
void TestVelmarWindow::initTestCase()
{
    // Its own title: the single-instance lock of a Velmar that runs beside the tests is
    // not this one.
    QCoreApplication::setApplicationName(QStringLiteral("VelmarTest%1").arg(QCoreApplication::applicationPid()));
    // Made before any window exists, so every later test finds them ready.
    progress = std::make_unique<TfrmProgressArhiviranje>();
    poruka = std::make_unique<TfrmPorukaPriZatvaranju>();
}

void TestVelmarWindow::init()
{
    // Each data row starts with new databases and a new dialog recorder, so no test sees another's
    // rows or answers.
    noviFolder();
}

void TestVelmarWindow::cleanup()
{
    // The window goes first, while the dialog recorder and the connections it uses still exist.
    prozor.reset();
    poruka->hide();
    progress->hide();
    dialogs.reset();
    // The named connections are closed so the files can be deleted when the folder is reset; an
    // open connection would keep a handle on them.
    for (const char* f : {"Zirevor902.mdb", "Buffer.mdb", "Arhiva.mdb"})
        Db::close(QLatin1String(f));
    folder.reset();
}

void TestVelmarWindow::noviFolder()
{
    // Three working databases plus an empty Buffer.mdb in Prazne, the template that the program
    // copies from.
    folder = std::make_unique<TestFolder>();
    folder->createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    folder->createDatabase(QStringLiteral("Buffer.mdb"), int(Schema::File::Buffer));
    folder->createDatabase(QStringLiteral("Arhiva.mdb"), int(Schema::File::Arhiva));
    QDir(folder->path()).mkdir(QStringLiteral("Prazne"));
    folder->createDatabase(QStringLiteral("Prazne/Buffer.mdb"), int(Schema::File::Buffer));
    // Created after the databases and before any window, so every dialog of this test is recorded
    // from the first.
    dialogs = std::make_unique<ScriptedDialogs>();
    // Two channels on disk set 1 (GLU on "1", UREA on "2") and two on disk set 3 (CHOL on "1",
    // TRIG on "2"), so the same channel number means a different analysis per set. The band tuple
    // reads age from, age to, female low and high, male low and high;
    // resultsShowUnitAndRangeOfThePatient bears this out with its woman, man and girl rows.
    ArchiveFixture::kanal(zirevor(), 1, QStringLiteral("1"), QStringLiteral("GLU"), 1, {{0, 120, 3.9, 6.1, 3.9, 6.1}});
    ArchiveFixture::kanal(zirevor(), 1, QStringLiteral("2"), QStringLiteral("UREA"), 2, {{0, 120, 2.5, 7.5, 2.5, 7.5}});
    ArchiveFixture::kanal(zirevor(), 3, QStringLiteral("1"), QStringLiteral("CHOL"), 3, {{0, 120, 3.0, 5.2, 3.0, 5.2}});
    ArchiveFixture::kanal(zirevor(), 3, QStringLiteral("2"), QStringLiteral("TRIG"), 4, {{0, 120, 0.5, 1.7, 0.5, 1.7}});
}

TfrmMain* TestVelmarWindow::pokreni()
{
    // The constructor alone already sets the global frmMain and reads the saved size, as other
    // tests show; the start-up work waits for show.
    prozor = std::make_unique<TfrmMain>();
    // A true result means another instance holds the lock; every later step would test the wrong
    // window, so the run stops.
    if (prozor->DrugaInstanca())
        qFatal("another copy holds the lock");
    prozor->show();
    return prozor.get();
}

bool TestVelmarWindow::zatvori()
{
    // close runs the whole closing sequence, questions included, and its result is false whenever
    // an answer or a held header keeps the window open.
    return prozor->close();
}

// Patient i gets number IDi, surname Prezimei, and results "5.i" on channel 1 and "4.i" on channel
// 2. For example, dan(2) gives ID1 with 5.1 and 4.1, and ID2 with 5.2 and 4.2. The header keys are
// returned in patient order.
QList<qint64> TestVelmarWindow::dan(int n)
{
    QList<qint64> zaglavlja;
    for (int i = 1; i <= n; ++i) {
        const QString ident = QStringLiteral("ID%1").arg(i);
        ArchiveFixture::pacijent(zirevor(), ident, QStringLiteral("Prezime%1").arg(i), QStringLiteral("Z"),
                                 QDate(1970, 1, i), false);
        const qint64 z = ArchiveFixture::zaglavlje(zirevor(), ident);
        ArchiveFixture::stavka(zirevor(), z, QStringLiteral("1"), QStringLiteral("5.%1").arg(i));
        ArchiveFixture::stavka(zirevor(), z, QStringLiteral("2"), QStringLiteral("4.%1").arg(i));
        zaglavlja << z;
    }
    return zaglavlja;
}

QWidget* TestVelmarWindow::drzaniSkupStize(RadniProzori& p, const QByteArray& ident)
{
    // The spy is made before the message is stored, so the idle report of this pass cannot slip
    // past it.
    QSignalSpy idle(prozor->Worker(), &TObradaPrimljenogKodaThread::WM_WORKER_IDLE);
    uBuffer(porukaUBufferu(ident, {{"1", "9.9", ""}}));
    // One poll is run at once instead of waiting up to 150 ms for the timer.
    kontroler()->Timer1Timer();
    if (!uradio(idle))
        qFatal("the intake did not report");
    pusti();
    // No number sends the set to the empty-number window, and any number to the duplicate window;
    // this matches the two held tables in heldSetsAreHandedToTheirWindows.
    QWidget* w = ident.isEmpty() ? static_cast<QWidget*>(&p.prazan) : &p.duplirani;
    // The callers type into this window next, so a missing one would make their failures
    // meaningless; the run stops instead.
    if (!w->isVisible())
        qFatal("the held set's window did not come up");
    return w;
}

// ---------------------------------------------------------------------------------------

void TestVelmarWindow::buttonsCaptionsKeysAndHints_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    // The shared hint of both arrow buttons. Their empty caption is what marks a row as an arrow
    // in the test below.
    const QString arrow = QStringLiteral("Kliknite da biste prikazali padajući meni sa dodatnim opcijama");
    QTest::newRow("btnUnosPacijenata")
        << "btnUnosPacijenata" << "Unos podataka\n[F2]"
        << "Kliknite mišem ili pritisnite dugme F2 na tastaturi da biste uneli podatke o pacijentu";
    QTest::newRow("btnStampanje") << "btnStampanje" << "Štampanje\n[F3]"
                                  << "Kliknite mišem ili pritisnite dugme F3 na tastaturi  da biste pokrenuli štampu";
    QTest::newRow("btnStampanjeDropDown") << "btnStampanjeDropDown" << "" << arrow;
    QTest::newRow("btnTrazi") << "btnTrazi" << "Traženje\n[F4]" << "";
    QTest::newRow("btnPodesavanjaKomunikacije")
        << "btnPodesavanjaKomunikacije" << "Podešavanje\n[F5]" << "Unos šifrarnika kanala.";
    QTest::newRow("btnPodKomDropDown") << "btnPodKomDropDown" << "" << arrow;
    QTest::newRow("btnDanas") << "btnDanas" << "Danas" << "Prikazuje podatke za današnji datum";
    QTest::newRow("btnArhiviranje") << "btnArhiviranje" << "Arhiviranje"
                                    << "Briše bazu podataka sa današnjim datumom, i prebacuje u arhivu";
    QTest::newRow("btnArhiva")
        << "btnArhiva" << "Arhiva\n[F7]"
        << "Sakriva prozor sa podacima sa današnjim datumom i prikazuje arhivirane podatke";
    QTest::newRow("btnDodatneAnal") << "btnDodatneAnal" << "Dodatne analize\n[F6]" << "";
}

// The window is only constructed, not shown: captions, hints and icons must be in place before
// start-up runs.
void TestVelmarWindow::buttonsCaptionsKeysAndHints()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    prozor = std::make_unique<TfrmMain>();
    auto* b = prozor->findChild<QToolButton*>(name);
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    QCOMPARE(b->toolTip(), hint);
    // Captioned buttons carry an icon, while arrows have no icon and instead draw a down arrow.
    QCOMPARE(b->icon().isNull(), caption.isEmpty());
    if (caption.isEmpty())
        QCOMPARE(b->arrowType(), Qt::DownArrow);
}

void TestVelmarWindow::windowComponents()
{
    prozor = std::make_unique<TfrmMain>();
    QCOMPARE(prozor->objectName(), QStringLiteral("frmMain"));
    // The constructor sets the global window pointer itself;
    // secondCopyEndsAndBringsTheFirstForward relies on a second copy not taking it over.
    QCOMPARE(frmMain, prozor.get());
    // The designed size is the least; the window can be resized and maximised.
    QCOMPARE(prozor->minimumSize(), QSize(742, 513));
    QVERIFY(prozor->maximumWidth() > 742 && prozor->maximumHeight() > 513);
    QCOMPARE(prozor->font().family(), QStringLiteral("Arial"));
    QCOMPARE(prozor->font().pointSize(), 8);
    QVERIFY(prozor->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(prozor->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(!prozor->windowTitle().isEmpty());

    // The disk set selector: radio buttons tagged 1 to 4, the first down.
    auto* grupa = deo<QWidget>("fcButtonGroup1");
    for (int i = 1; i <= 4; ++i) {
        auto* b = deo<QToolButton>(qPrintable(QStringLiteral("btnDisketa%1").arg(i)));
        QCOMPARE(b->parentWidget(), grupa);
        QVERIFY(b->isCheckable() && b->autoExclusive());
        QVERIFY(b->font().bold());
        QCOMPARE(b->property("tag").toInt(), i);
        QCOMPARE(b->isChecked(), i == 1);
        QCOMPARE(b->toolTip(), QStringLiteral("Kliknite određenu disketu \rza određeni set kanala"));
    }
    // Disketa gives the tag of the pressed button: pressing btnDisketa4 turns 1 into 4 and
    // releases btnDisketa1.
    QCOMPARE(prozor->Disketa(), 1);
    QTest::mouseClick(deo<QToolButton>("btnDisketa4"), Qt::LeftButton);
    QCOMPARE(prozor->Disketa(), 4);
    QVERIFY(!deo<QToolButton>("btnDisketa1")->isChecked());

    // None of Danas, Arhiviranje and Arhiva is down at start.
    for (const char* n : {"btnDanas", "btnArhiviranje", "btnArhiva"}) {
        QVERIFY(deo<QToolButton>(n)->isCheckable());
        QVERIFY(!deo<QToolButton>(n)->isChecked());
    }

    // Index 1, "Rezultat", is current at start. The tabs lie below the patients grid and fit in
    // the least window height.
    auto* tabs = deo<QTabWidget>("RzPageControl1");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Protok"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Rezultat"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("O programu"));
    QCOMPARE(tabs->currentIndex(), 1);
    QVERIFY(pacijentiGrid()->geometry().bottom() < tabs->geometry().top());
    QVERIFY(tabs->geometry().bottom() <= 513);
    auto* about = deo<QLabel>("lblOProgramu");
    // The about text carries the version string the window reports and the licence name.
    QVERIFY(about->text().contains(TfrmMain::Verzija()));
    QVERIFY(about->text().contains(QStringLiteral("MIT")));

    // The intake log is read-only, and both scroll bars always show so that its width does not
    // jump as lines arrive.
    auto* memo = deo<QPlainTextEdit>("memPrimanje");
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // Neither timer runs before start-up: a window that was only constructed must not poll.
    QCOMPARE(timer1()->interval(), 150);
    QCOMPARE(pomTimer()->interval(), 1000);
    QVERIFY(!timer1()->isActive());
    QVERIFY(!pomTimer()->isActive());

    auto* tray = prozor->findChild<QSystemTrayIcon*>(QStringLiteral("RzTrayIcon1"));
    QVERIFY(tray);
    QCOMPARE(tray->toolTip(), QStringLiteral("Kliknite dva puta da biste vratili aplikaciju"));

    // The function keys belong to actions of the window itself, so they work whichever child has
    // the focus.
    const std::pair<const char*, const char*> akcije[] = {
        {"lstUnosPacijenata", "F2"}, {"lstStampanje", "F3"}, {"lstTrazi", "F4"},
        {"lstPodesavanjaKomunikacije", "F5"}, {"lstDodatneAnal", "F6"}, {"lstArhiva", "F7"},
        {"lstZadrzaniRezultati", "F8"}, {"lstZaStampu", "F9"},
    };
    for (const auto& [ime, taster] : akcije) {
        auto* a = prozor->findChild<QAction*>(QLatin1String(ime));
        QVERIFY2(a, ime);
        QCOMPARE(a->shortcut(), QKeySequence(QLatin1String(taster)));
        QVERIFY(prozor->actions().contains(a));
    }
    auto* podesavanja = deo<QMenu>("ppmPodesavanjaKomunikacije");
    // Nine entries: positions 2 and 5 are separators, and the switch for release after validation
    // sits at 7.
    QCOMPARE(podesavanja->actions().size(), 9);
    QCOMPARE(podesavanja->actions()[7]->text(), QStringLiteral("Rezultati se izdaju tek posle provere"));
    QCOMPARE(podesavanja->actions()[0]->text(), QStringLiteral("Podešavanje serijskog porta"));
    QCOMPARE(podesavanja->actions()[1]->text(), QStringLiteral("Podešavanje štampe"));
    QVERIFY(podesavanja->actions()[2]->isSeparator());
    QCOMPARE(podesavanja->actions()[3]->text(), QStringLiteral("Kontrola kvaliteta"));
    QCOMPARE(podesavanja->actions()[4]->text(), QStringLiteral("Kontrolni materijali"));
    QVERIFY(podesavanja->actions()[5]->isSeparator());
    QCOMPARE(podesavanja->actions()[6]->text(), QStringLiteral("Zadržani rezultati"));
    QCOMPARE(podesavanja->actions()[8]->text(), QStringLiteral("Istorija pacijenta"));
    {
        // These two entries only emit the window's signals; which window then opens is left to
        // whoever is connected.
        QSignalSpy kontrola(prozor.get(), &TfrmMain::PrikaziKontroluKvaliteta);
        QSignalSpy materijali(prozor.get(), &TfrmMain::PrikaziKontrolneMaterijale);
        podesavanja->actions()[3]->trigger();
        podesavanja->actions()[4]->trigger();
        QCOMPARE(kontrola.size(), 1);
        QCOMPARE(materijali.size(), 1);
    }
    auto* stampanje = deo<QMenu>("ppmStampanje");
    QCOMPARE(stampanje->actions().size(), 7);
    QCOMPARE(stampanje->actions()[5]->text(), QStringLiteral("Provera i izdavanje rezultata"));
    QCOMPARE(stampanje->actions()[6]->text(), QStringLiteral("Izdavanje proverenih rezultata"));
    QCOMPARE(stampanje->actions()[0]->text(), QStringLiteral("Štampanje protokola"));
    QCOMPARE(stampanje->actions()[1]->text(), QStringLiteral("Označi rezultat za štampu"));
    QVERIFY(stampanje->actions()[2]->isSeparator());
    QCOMPARE(stampanje->actions()[3]->text(), QStringLiteral("Izvoz podataka (HL7)"));
    QCOMPARE(stampanje->actions()[4]->text(), QStringLiteral("Izvoz podataka (CSV)"));
    // The entries are triggered CSV first and then HL7, so the recorded order proves that each
    // entry emits its own format and not a shared one.
    QSignalSpy izvoz(prozor.get(), &TfrmMain::IzvozPodataka);
    stampanje->actions()[4]->trigger();
    stampanje->actions()[3]->trigger();
    QCOMPARE(izvoz.size(), 2);
    QCOMPARE(izvoz[0][0].value<Izvoz::Format>(), Izvoz::Format::CSV);
    QCOMPARE(izvoz[1][0].value<Izvoz::Format>(), Izvoz::Format::HL7);
}

void TestVelmarWindow::gridColumns()
{
    dan(1);
    pokreni();
    // Walks the columns in the order they appear on screen (visual index to logical index) and
    // skips hidden ones, so the test sees what a person sees.
    const auto vidljive = [](QTableView* grid) {
        QList<std::pair<QString, int>> out;
        for (int v = 0; v < grid->horizontalHeader()->count(); ++v) {
            const int c = grid->horizontalHeader()->logicalIndex(v);
            if (!grid->isColumnHidden(c))
                out.append({grid->model()->headerData(c, Qt::Horizontal).toString(), grid->columnWidth(c)});
        }
        return out;
    };
    const auto pac = vidljive(pacijentiGrid());
    QCOMPARE(pac.size(), 5);
    const QStringList pacNaslovi = {"Ime", "Prezime", "Id", "Pol", "Datum rođenja"};
    // -1 marks a column whose width is not fixed; only its title is checked.
    const QList<int> pacSirine = {167, 151, 144, -1, -1};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(pac[i].first, pacNaslovi[i]);
        if (pacSirine[i] > 0)
            QCOMPARE(pac[i].second, pacSirine[i]);
    }
    QCOMPARE(pacijentiGrid()->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(pacijentiGrid()->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(pacijentiGrid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(pacijentiGrid()->verticalHeader()->isVisible());

    const auto rez = vidljive(rezultatiGrid());
    const QStringList rezNaslovi = {"Skraćenica", "Naziv",    "Rezultat",            "Jedinice",
                                    "Referentni opseg", "Alarm", "Disketa", "Patološke vrednosti",
                                    "Prioritet",        "Za štampu", "Vreme"};
    // These widths are lower bounds, as the comment in the loop says. 47 for "Vreme" is the
    // narrowest checked.
    const QList<int> rezSirine = {96, 156, -1, -1, -1, 77, -1, 69, -1, -1, 47};
    QCOMPARE(rez.size(), rezNaslovi.size());
    for (int i = 0; i < rez.size(); ++i) {
        QCOMPARE(rez[i].first, rezNaslovi[i]);
        // The given width is the least: a header wider in the font in use widens its column.
        if (rezSirine[i] > 0)
            QVERIFY2(rez[i].second >= rezSirine[i], qPrintable(rez[i].first));
    }
    QCOMPARE(rezultatiGrid()->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(rezultatiGrid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The birth date in the regional short format with a four-digit year.
    const QModelIndex datum = pacijentiGrid()->model()->index(0, prozor->PacijentiModel()->record().indexOf(
                                                                         QStringLiteral("PAC_VldDatumRodjenja")));
    // A year of 1970 in full proves the four-digit year; a two-digit format would show "70".
    QVERIFY(datum.data().toString().contains(QStringLiteral("1970")));
}

// At the window's size every header and value of the results grid is readable: no column
// is narrower than its header or its widest value in the font in use ("Patološke
// vrednosti" once showed as "ološke vredno", "Za štampu" as "Z").
void TestVelmarWindow::resultHeadersAndValuesReadable()
{
    dan(1);
    pokreni();
    QTableView* grid = rezultatiGrid();
    // Checked at the least size, the one a first start opens with.
    QCOMPARE(prozor->size(), QSize(742, 513));
    QVERIFY(prozor->RezultatiModel()->rowCount() > 0);
    QHeaderView* h = grid->horizontalHeader();
    const QFontMetrics zaglavlje(h->font());
    const QFontMetrics tekst(grid->font());
    // The header margin counts on both sides of the title, hence twice the style metric.
    const int margina = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    int ukupno = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        const QString naslov = grid->model()->headerData(c, Qt::Horizontal).toString();
        const int sirina = grid->columnWidth(c);
        ukupno += sirina;
        // The title plus margins must fit, and the header's own size hint must too, so neither
        // clipping nor an ellipsis can appear.
        QVERIFY2(zaglavlje.horizontalAdvance(naslov) + margina <= sirina, qPrintable(naslov));
        QVERIFY2(h->sectionSizeHint(c) <= sirina, qPrintable(naslov));
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            const QString vrednost = grid->model()->index(r, c).data().toString();
            // Values must be strictly narrower than their column; equal width can still lose the
            // last pixel to the cell's frame.
            QVERIFY2(tekst.horizontalAdvance(vrednost) < sirina, qPrintable(naslov + QLatin1String(": ") + vrednost));
        }
    }
    // Only a report for the log; the widths may exceed the viewport, in which case the grid
    // scrolls.
    qInfo("results grid: %d px of columns in a viewport of %d px", ukupno, grid->viewport()->width());
}

// Beside each result its unit and the reference range it is judged by for this patient.
void TestVelmarWindow::resultsShowUnitAndRangeOfThePatient_data()
{
    QTest::addColumn<QString>("pol");
    QTest::addColumn<int>("godina");
    QTest::addColumn<QString>("opseg");
    // With the bands set up below, a woman of 30 falls in 18 to 120 and reads 45 to 84, while a
    // girl of 10 falls in 0 to 18 and reads 20 to 60.
    QTest::newRow("woman") << "ženski" << 30 << "45 - 84";
    QTest::newRow("man") << "muški" << 30 << "59 - 104";
    QTest::newRow("girl") << "ženski" << 10 << "20 - 60";
    // 130 is past the last band, so no range applies and the column stays empty.
    QTest::newRow("no band for the age") << "muški" << 130 << "";
}

void TestVelmarWindow::resultsShowUnitAndRangeOfThePatient()
{
    QFETCH(QString, pol);
    QFETCH(int, godina);
    QFETCH(QString, opseg);
    // KREA on disk set 1, channel "3", with one band for children and one for adults, each with
    // female and male limits, and its own unit.
    ArchiveFixture::kanal(zirevor(), 1, QStringLiteral("3"), QStringLiteral("KREA"), 5,
                          {{0, 18, 20, 60, 25, 70}, {18, 120, 45, 84, 59, 104}}, QStringLiteral("µmol/L"));
    // Born godina years and ten days ago, so on any day the age is exactly godina and never sits
    // on a band's edge by a day.
    ArchiveFixture::pacijent(zirevor(), QStringLiteral("ID1"), QStringLiteral("Petrović"), pol,
                             QDate::currentDate().addYears(-godina).addDays(-10), true);
    const qint64 z = ArchiveFixture::zaglavlje(zirevor(), QStringLiteral("ID1"));
    ArchiveFixture::stavka(zirevor(), z, QStringLiteral("3"), QStringLiteral("50"));
    ArchiveFixture::stavka(zirevor(), z, QStringLiteral("1"), QStringLiteral("5.0"));
    pokreni();
    const TRezultatiModel* model = prozor->RezultatiModel();
    QCOMPARE(model->rowCount(), 2);
    QTableView* grid = rezultatiGrid();
    using K = TRezultatiModel::Kolona;
    const int jedinice = model->Indeks(K::Jedinice);
    const int raspon = model->Indeks(K::Opseg);
    QVERIFY(jedinice >= 0 && raspon >= 0);
    QVERIFY(!grid->isColumnHidden(jedinice) && !grid->isColumnHidden(raspon));
    QCOMPARE(grid->model()->index(0, jedinice).data().toString(), QStringLiteral("µmol/L"));
    QCOMPARE(grid->model()->index(0, raspon).data().toString(), opseg);
    // Glucose has one band for both sexes up to 120 years.
    QCOMPARE(grid->model()->index(1, jedinice).data().toString(), QStringLiteral("mmol/L"));
    // The glucose band ends at 120 years too, so the 130-year row leaves both ranges empty.
    QCOMPARE(grid->model()->index(1, raspon).data().toString(), godina <= 120 ? QStringLiteral("3.9 - 6.1") : QString());
    const QFontMetrics tekst(grid->font());
    // Both range texts must fit their column, whatever band was chosen.
    for (int r = 0; r < 2; ++r)
        QVERIFY(tekst.horizontalAdvance(grid->model()->index(r, raspon).data().toString()) < grid->columnWidth(raspon));
}

// The results are shown when the ranges beside them cannot be read; the failure is on record.
void TestVelmarWindow::rangeThatCannotBeReadIsLeftBlankAndRecorded()
{
    ArchiveFixture::kanal(zirevor(), 1, QStringLiteral("3"), QStringLiteral("KREA"), 5,
                          {{0, 120, 45, 84, 59, 104}}, QStringLiteral("µmol/L"));
    ArchiveFixture::pacijent(zirevor(), QStringLiteral("ID1"), QStringLiteral("Petrović"), QStringLiteral("muški"),
                             QDate::currentDate().addYears(-40), true);
    const qint64 z = ArchiveFixture::zaglavlje(zirevor(), QStringLiteral("ID1"));
    ArchiveFixture::stavka(zirevor(), z, QStringLiteral("3"), QStringLiteral("50"));
    // Renaming a column the range query needs makes it fail with "no such column" while the
    // results query still works.
    izvrsi(zirevor(), QStringLiteral("ALTER TABLE tblMaxMinVrednosti RENAME COLUMN MAX_NusZeneOd TO Kvar"));
    pokreni();
    const TRezultatiModel* model = prozor->RezultatiModel();
    QCOMPARE(model->rowCount(), 1);
    // The result row is there, and only its range is blank.
    QCOMPARE(model->index(0, model->Indeks(TRezultatiModel::Kolona::Opseg)).data().toString(), QString());
    // Exactly one line is logged for the whole list, prefixed with the reader's name, not one per
    // row.
    const QStringList zapis = ErrorLog::readFile(folder->file(OpsegZaPrikaz::DatotekaGreske()));
    QCOMPARE(zapis.size(), 1);
    QVERIFY2(zapis[0].startsWith(QStringLiteral("OpsegZaPrikaz; ")) && zapis[0].contains(QStringLiteral("no such column")),
             qPrintable(zapis[0]));
}

// The size is read defensively: anything but a well-formed size at least the designed one
// gives the designed size.
void TestVelmarWindow::windowOpensAtTheSizeItWasLeft_data()
{
    // The file holds width, height and a maximised flag of 0 or 1, separated by spaces and ended
    // by CRLF, as resizedWindowGrowsItsGridsAndIsRemembered writes it.
    QTest::addColumn<QByteArray>("sadrzaj"); // empty: no file
    QTest::addColumn<QSize>("velicina");
    QTest::addColumn<bool>("uvecan");
    const QSize najmanja(742, 513);
    QTest::newRow("no file") << QByteArray() << najmanja << false;
    QTest::newRow("a size") << QByteArray("900 640 0\r\n") << QSize(900, 640) << false;
    QTest::newRow("maximised") << QByteArray("900 640 1\r\n") << QSize(900, 640) << true;
    // 700 is under the least width of 742, so the whole line is rejected rather than clamped.
    QTest::newRow("under the least") << QByteArray("700 640 0\r\n") << najmanja << false;
    QTest::newRow("damaged number") << QByteArray("9x0 640 0\r\n") << najmanja << false;
    QTest::newRow("missing part") << QByteArray("900 640\r\n") << najmanja << false;
    QTest::newRow("state not 0 or 1") << QByteArray("900 640 2\r\n") << najmanja << false;
    // A size far beyond any screen is treated as damage, like a malformed number.
    QTest::newRow("absurdly large") << QByteArray("90000 640 0\r\n") << najmanja << false;
    // 200 bytes with no line structure, standing for a file some other program wrote under the
    // same name.
    QTest::newRow("not ours") << QByteArray(200, 'x') << najmanja << false;
}

void TestVelmarWindow::windowOpensAtTheSizeItWasLeft()
{
    QFETCH(QByteArray, sadrzaj);
    QFETCH(QSize, velicina);
    QFETCH(bool, uvecan);
    // An empty row leaves no file at all, which differs from an empty file.
    if (!sadrzaj.isEmpty()) {
        QFile f(folder->file(QStringLiteral("VelicinaProzora.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(sadrzaj);
    }
    // The saved size is applied in the constructor, so no show is needed to check it.
    prozor = std::make_unique<TfrmMain>();
    QCOMPARE(prozor->size(), velicina);
    QCOMPARE(bool(prozor->windowState() & Qt::WindowMaximized), uvecan);
}

void TestVelmarWindow::resizedWindowGrowsItsGridsAndIsRemembered()
{
    pokreni();
    // 258 pixels wider and 200 taller than the least size.
    prozor->resize(1000, 713);
    pusti();
    QCOMPARE(pacijentiGrid()->width(), 1000);
    // The patients grid grows by half of the extra height: 189 plus 100. The tabs take the rest,
    // down to the window's bottom edge.
    QCOMPARE(pacijentiGrid()->height(), 189 + 100);
    auto* kartice = deo<QTabWidget>("RzPageControl1");
    QCOMPARE(kartice->width(), 1000);
    QCOMPARE(kartice->geometry().bottom() + 1, 713);
    QVERIFY(kartice->height() >= 212 + 100);
    // Closing stores the size; with an empty day no question stops it.
    QVERIFY(zatvori());
    QFile f(folder->file(QStringLiteral("VelicinaProzora.txt")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Written back as "1000 713 0" with CRLF, the same form that windowOpensAtTheSizeItWasLeft
    // reads.
    QCOMPARE(f.readAll(), QByteArray("1000 713 0\r\n"));
    prozor = std::make_unique<TfrmMain>();
    QCOMPARE(prozor->size(), QSize(1000, 713));
}

void TestVelmarWindow::startUpOnAFreshDay()
{
    dan(2);
    pokreni();
    // Only the warning: with headers of today nothing is offered to the archive.
    QCOMPARE(dialogs->texts(), QStringList{kZelvanNeRadi});
    QCOMPARE(dialogs->shown[0].kind, mtWarning);
    QCOMPARE(dialogs->shown[0].buttons, TMsgDlgButtons(mbOK));
    QVERIFY(prozor->Worker());
    QVERIFY(prozor->Prijem());
    QCOMPARE(prozor->PacijentiModel()->rowCount(), 2);
    // The first header is current, so the results grid shows ID1's two items without any click.
    QCOMPARE(pacijentiGrid()->currentIndex().row(), 0);
    // The results of the first row; both timers on.
    QCOMPARE(prozor->RezultatiModel()->rowCount(), 2);
    QCOMPARE(prozor->RezultatiModel()->record(0).value(QStringLiteral("Ident br")).toString(), QStringLiteral("ID1"));
    QVERIFY(timer1()->isActive());
    QVERIFY(pomTimer()->isActive());
    QCOMPARE(ArchiveFixture::count(folder->file("Arhiva.mdb"), QStringLiteral("ArhivaZRT")), 0);
    // Start-up creates this file in the program folder; test_velmar_program checks that it lands
    // there even when started from elsewhere.
    QVERIFY(QFileInfo::exists(folder->file(QStringLiteral("EndOfDataCode.txt"))));
}

void TestVelmarWindow::startUpWithAnEarlierDayArchivesItFirst()
{
    dan(2);
    // Every header is moved to yesterday, so the whole day counts as an earlier one.
    izvrsi(zirevor(), QStringLiteral("UPDATE tblZaglavljeRezultataTestova SET ZRT_VldDatum = ?"),
           {QDate::currentDate().addDays(-1).toString(Qt::ISODate)});
    pokreni();
    QCOMPARE(dialogs->texts(), (QStringList{kZelvanNeRadi, kPrethodniDan}));
    QCOMPARE(dialogs->shown[1].kind, mtConfirmation);
    QCOMPARE(dialogs->shown[1].buttons, TMsgDlgButtons(mbOK));
    // The old day is in the archive and gone from the working database before polling.
    QCOMPARE(ArchiveFixture::count(folder->file("Arhiva.mdb"), QStringLiteral("ArhivaZRT")), 2);
    QCOMPARE(ArchiveFixture::count(folder->file("Zirevor902.mdb"), QStringLiteral("tblZaglavljeRezultataTestova")), 0);
    QCOMPARE(prozor->PacijentiModel()->rowCount(), 0);
    QCOMPARE(prozor->RezultatiModel()->rowCount(), 0);
    QVERIFY(deo<QToolButton>("btnDanas")->isChecked());
    QVERIFY(!deo<QToolButton>("btnArhiviranje")->isChecked());
    QVERIFY(timer1()->isActive());
    QVERIFY(pomTimer()->isActive());
    // The progress window was shown for the transfer and is hidden again once start-up finishes.
    QVERIFY(!progress->isVisible());
}

void TestVelmarWindow::diskSetIsTheOneDownWhenTheMessageCompleted()
{
    ArchiveFixture::pacijent(zirevor(), QStringLiteral("D3"), QStringLiteral("Disk"), QStringLiteral("M"),
                             QDate(1980, 5, 5), false);
    pokreni();
    QSignalSpy idle(prozor->Worker(), &TObradaPrimljenogKodaThread::WM_WORKER_IDLE);
    // Set 3 is down while the message arrives, and set 1 is pressed only after the hand-over. The
    // stored items carry 3, so the set is read at hand-over, not when the worker stores.
    QTest::mouseClick(deo<QToolButton>("btnDisketa3"), Qt::LeftButton);
    uBuffer(porukaUBufferu("D3", {{"1", "4.4", ""}, {"2", "1.1", ""}}));
    kontroler()->Timer1Timer();
    // Handed over: polling waits for the worker.
    QVERIFY(!timer1()->isActive());
    QTest::mouseClick(deo<QToolButton>("btnDisketa1"), Qt::LeftButton);
    QCOMPARE(prozor->Disketa(), 1);
    QVERIFY(uradio(idle));
    pusti();

    QCOMPARE(jedna(zirevor(), QStringLiteral("SELECT COUNT(*) FROM tblStavkeRezultataTestova")).toInt(), 2);
    QCOMPARE(jedna(zirevor(), QStringLiteral("SELECT COUNT(*) FROM tblStavkeRezultataTestova WHERE SRT_OpiDisketa = 3"))
                 .toInt(),
             2);
    // The log shows what was received and the answer; the list shows the new header.
    const QString log = prozor->TekstPrijema();
    QVERIFY(log.contains(QStringLiteral(" Primam: [STX]:")));
    QVERIFY(log.contains(QStringLiteral(" Šaljem: [STX]>[ETX]")));
    QCOMPARE(prozor->PacijentiModel()->rowCount(), 1);
    QCOMPARE(prozor->RezultatiModel()->rowCount(), 2);
    // Channel "1" on set 3 is CHOL, proving the items were looked up in the set that was down at
    // hand-over.
    QCOMPARE(prozor->RezultatiModel()->record(0).value(QStringLiteral("Skraćenica")).toString(), QStringLiteral("CHOL"));
    // WMWorkerIdle: polling again.
    QVERIFY(timer1()->isActive());
    QVERIFY(pomTimer()->isActive());
    // The worker sleeps between messages; the next poll wakes it.
    QVERIFY(prozor->Worker()->IsSuspended());
}

void TestVelmarWindow::resultStoredFloodIsOneAppendAndKeepsTheRow()
{
    const QList<qint64> zaglavlja = dan(3);
    pokreni();
    // The second header is current, so keeping it across the append can be checked.
    pacijentiGrid()->setCurrentIndex(prozor->PacijentiModel()->index(1, 1));
    const int citanja = prozor->BrojCitanjaListe();
    const int dopune = prozor->BrojDopunaListe();
    ArchiveFixture::pacijent(zirevor(), QStringLiteral("NOVI"), QStringLiteral("Novi"), QStringLiteral("M"),
                             QDate(1990, 1, 1), false);
    ArchiveFixture::zaglavlje(zirevor(), QStringLiteral("NOVI"));
    // Posted from another thread, as the worker posts them, all queued before the first
    // is handled.
    TObradaPrimljenogKodaThread* worker = prozor->Worker();
    // Emitted from a thread of its own, so each emit is queued to the window's thread, and all
    // thousand wait before the first is handled.
    std::thread posiljalac([worker] {
        for (int i = 0; i < 1000; ++i)
            emit worker->WM_RESULT_STORED();
    });
    posiljalac.join();
    pusti();
    // A thousand queued reports lead to one append and no full read of the list, so a flood costs
    // one query.
    QCOMPARE(prozor->BrojDopunaListe(), dopune + 1);
    QCOMPARE(prozor->BrojCitanjaListe(), citanja);
    // Three old headers plus NOVI.
    QCOMPARE(prozor->PacijentiModel()->rowCount(), 4);
    const int red = pacijentiGrid()->currentIndex().row();
    // The current row still holds the second header's key after the append.
    QCOMPARE(prozor->PacijentiModel()->record(red).value(QStringLiteral("ZRT_CdiZaglavljeRezultataTestova")).toLongLong(),
             zaglavlja[1]);
    QCOMPARE(prozor->RezultatiModel()->record(0).value(QStringLiteral("Ident br")).toString(), QStringLiteral("ID2"));
}

void TestVelmarWindow::storedHeadersAreAppendedAWindowsChangeReadsTheListAgain()
{
    using K = TPacijentiModel::Kolona;
    const QList<qint64> zaglavlja = dan(3);
    pokreni();
    TPacijentiModel* m = prozor->PacijentiModel();
    pacijentiGrid()->setCurrentIndex(m->index(1, 1));
    QList<QSqlRecord> pre;
    for (int r = 0; r < m->rowCount(); ++r)
        pre << m->record(r);
    // Spies on the model itself: an append must insert rows and must not reset, or the grid would
    // lose its current row and its scroll position.
    QSignalSpy reset(m, &QAbstractItemModel::modelReset);
    QSignalSpy umetnuti(m, &QAbstractItemModel::rowsInserted);

    // Stored by the intake: two headers, one of a registered patient, one without.
    ArchiveFixture::pacijent(zirevor(), QStringLiteral("NOVI"), QStringLiteral("Novi"), QStringLiteral("M"),
                             QDate(1990, 1, 1), false);
    const qint64 novi = ArchiveFixture::zaglavlje(zirevor(), QStringLiteral("NOVI"));
    // No patient has number BEZ, so this header joins to no patient.
    const qint64 bezPacijenta = ArchiveFixture::zaglavlje(zirevor(), QStringLiteral("BEZ"));
    emit prozor->Worker()->WM_RESULT_STORED();
    pusti();
    QCOMPARE(reset.count(), 0);
    QCOMPARE(umetnuti.count(), 1);
    QCOMPARE(m->rowCount(), 5);
    // The rows that were there stay byte for byte the same records, in the same places.
    for (int r = 0; r < pre.size(); ++r)
        QCOMPARE(m->record(r), pre[r]);
    QCOMPARE(m->RedZaglavlja(novi), 3);
    // The new headers come after the old ones, in the order stored: NOVI at 3 and BEZ at 4.
    QCOMPARE(m->RedZaglavlja(bezPacijenta), 4);
    QCOMPARE(m->Vrednost(3, K::Prezime).toString(), QStringLiteral("Novi"));
    // The patient key of BEZ is null; the row shows with empty patient fields.
    QVERIFY(m->Vrednost(4, K::Pacijent).isNull());
    QCOMPARE(m->Vrednost(pacijentiGrid()->currentIndex().row(), K::Zaglavlje).toLongLong(), zaglavlja[1]);
    // Nothing new: nothing appended.
    QSignalSpy dopune(prozor->Kontroler(), &TKontrolerPrijema::NovaZaglavlja);
    emit prozor->Worker()->WM_RESULT_STORED();
    // With nothing new the controller still reports NovaZaglavlja, but the model receives no
    // insert.
    QVERIFY(dopune.wait(5000));
    QCOMPARE(umetnuti.count(), 1);

    // A window changed a patient and removed a header: the list is read as a whole.
    QSqlQuery q(zirevor());
    QVERIFY(q.exec(QStringLiteral("UPDATE tblPacijenti SET PAC_DssPrezime = 'Promenjen' WHERE PAC_CosIdentNo = 'ID1'")));
    QVERIFY(q.exec(QStringLiteral("DELETE FROM tblZaglavljeRezultataTestova WHERE ZRT_CdiZaglavljeRezultataTestova = %1")
                       .arg(zaglavlja[2])));
    // A change made by another window cannot be appended and needs the whole list read again,
    // which resets the model.
    prozor->Kontroler()->ListaPromenjena();
    QTRY_COMPARE_WITH_TIMEOUT(reset.count(), 1, 5000);
    // A full read does not emit NovaZaglavlja: the count from the empty append stays at 1.
    QCOMPARE(dopune.count(), 1);
    QCOMPARE(m->rowCount(), 4);
    QCOMPARE(m->Vrednost(0, K::Prezime).toString(), QStringLiteral("Promenjen"));
    QCOMPARE(m->RedZaglavlja(zaglavlja[2]), -1);
    // With header 3 deleted, BEZ moves up from 4 to 3, while the current row is found again by its
    // key.
    QCOMPARE(m->RedZaglavlja(bezPacijenta), 3);
    QCOMPARE(m->Vrednost(pacijentiGrid()->currentIndex().row(), K::Zaglavlje).toLongLong(), zaglavlja[1]);
}

void TestVelmarWindow::heldSetsAreHandedToTheirWindows_data()
{
    QTest::addColumn<QByteArray>("ident");
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<bool>("duplikat");
    // dan(1) already gave ID1 a header, so the same number arriving again is held as a duplicate.
    QTest::newRow("number that has results") << QByteArray("ID1") << "tblDupliraniIdentNoZaglavlje" << true;
    QTest::newRow("no number") << QByteArray() << "tblPrazanIdentNoZaglavlje" << false;
}

void TestVelmarWindow::heldSetsAreHandedToTheirWindows()
{
    QFETCH(QByteArray, ident);
    QFETCH(QString, tabela);
    QFETCH(bool, duplikat);
    dan(1);
    pokreni();
    QSignalSpy idle(prozor->Worker(), &TObradaPrimljenogKodaThread::WM_WORKER_IDLE);
    QSignalSpy duplirani(prozor.get(), &TfrmMain::PrikaziDupliraniIdentNo);
    QSignalSpy prazan(prozor.get(), &TfrmMain::PrikaziPrazanId);
    uBuffer(porukaUBufferu(ident, {{"1", "7.7", ""}}));
    kontroler()->Timer1Timer();
    QVERIFY(uradio(idle));
    pusti();
    // Exactly one header waits in its held table, and none reached the day's headers.
    QCOMPARE(jedna(zirevor(), QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt(), 1);
    QCOMPARE(duplirani.size(), duplikat ? 1 : 0);
    QCOMPARE(prazan.size(), duplikat ? 0 : 1);
    // The day's list did not change.
    QCOMPARE(prozor->PacijentiModel()->rowCount(), 1);
    // Polling resumes after a held set just as after a stored one.
    QVERIFY(timer1()->isActive());
}

void TestVelmarWindow::heldSetsLeftFromAnEarlierRunAreShownAtStart_data()
{
    QTest::addColumn<int>("duplikata");
    QTest::addColumn<int>("praznih");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("a duplicate") << 1 << 0;
    QTest::newRow("two without number") << 0 << 2;
    QTest::newRow("both kinds") << 2 << 1;
}

// A run that ended while sets were held (killed, a power cut): the next start shows each
// kind's window once, before anything new arrives.
void TestVelmarWindow::heldSetsLeftFromAnEarlierRunAreShownAtStart()
{
    QFETCH(int, duplikata);
    QFETCH(int, praznih);
    // The held rows are written before the window exists, standing for what a run that ended early
    // left behind.
    for (int i = 0; i < duplikata; ++i)
        izvrsi(zirevor(), QStringLiteral("INSERT INTO tblDupliraniIdentNoZaglavlje (DIZ_CosIdentNo) VALUES (?)"),
               {QStringLiteral("ID%1").arg(i + 1)});
    for (int i = 0; i < praznih; ++i)
        izvrsi(zirevor(), QStringLiteral("INSERT INTO tblPrazanIdentNoZaglavlje (PIZ_CosIdentNo) VALUES ('')"));
    prozor = std::make_unique<TfrmMain>();
    // The spies are attached between construction and show, since the start-up in show emits the
    // signals.
    QSignalSpy duplirani(prozor.get(), &TfrmMain::PrikaziDupliraniIdentNo);
    QSignalSpy prazan(prozor.get(), &TfrmMain::PrikaziPrazanId);
    prozor->show();
    pusti();
    // Each kind's window is asked for once whatever its count: two rows without number lead to one
    // PrikaziPrazanId.
    QCOMPARE(duplirani.size(), duplikata > 0 ? 1 : 0);
    QCOMPARE(prazan.size(), praznih > 0 ? 1 : 0);
    QVERIFY(timer1()->isActive());
}

void TestVelmarWindow::intakeLogKeepsOnlyItsLastLines_data()
{
    QTest::addColumn<int>("linija");
    // The three rows sit one under the bound, at the bound, and well past it with a remainder that
    // does not divide into the chunks.
    QTest::newRow("one below the bound") << TfrmMain::kRedovaULogu - 1;
    QTest::newRow("at the bound") << TfrmMain::kRedovaULogu;
    QTest::newRow("a long day") << TfrmMain::kRedovaULogu * 3 + 17;
}

void TestVelmarWindow::intakeLogKeepsOnlyItsLastLines()
{
    QFETCH(int, linija);
    // No show is needed: the log takes lines from the controller's Log signal alone.
    prozor = std::make_unique<TfrmMain>();
    QStringList poslate;
    for (int i = 0; i < linija; ++i)
        poslate << QStringLiteral("12:00:00:000 Primam: [STX]red %1").arg(i);
    // In pieces, as the ticks log them.
    for (int i = 0; i < poslate.size(); i += 250)
        emit kontroler()->Log(poslate.mid(i, 250));
    // The kept lines are joined with "\n" and no trailing newline, otherwise the split would give
    // one extra empty entry and the size check would fail.
    const QStringList prikazane = prozor->TekstPrijema().split(QLatin1Char('\n'));
    const int ostaje = qMin(linija, int(TfrmMain::kRedovaULogu));
    QCOMPARE(prikazane.size(), ostaje);
    // The newest kept in order, the oldest dropped.
    QCOMPARE(prikazane, poslate.mid(linija - ostaje));
}

// A held set arrives while a person types in hand entry or patient entry: its window comes
// up on top but leaves the keyboard there, so the typing lands where the person works and a
// result typed in hand entry is stored for the patient shown there, once.
void TestVelmarWindow::heldSetArrivingWhileTypingLeavesTheKeyboard_data()
{
    // The two branches take different paths: patient entry opens by F2 and is not modal, while
    // hand entry is the modal analyses window.
    QTest::addColumn<bool>("rucniUnos"); // hand entry, else patient entry
    QTest::addColumn<QByteArray>("ident");
    // ID2 already has results from dan(2), so its arrival is held as a duplicate.
    QTest::newRow("hand entry, a rerun") << true << QByteArray("ID2");
    QTest::newRow("hand entry, no number") << true << QByteArray();
    QTest::newRow("patient entry, a rerun") << false << QByteArray("ID2");
    QTest::newRow("patient entry, no number") << false << QByteArray();
}

void TestVelmarWindow::heldSetArrivingWhileTypingLeavesTheKeyboard()
{
    QFETCH(bool, rucniUnos);
    QFETCH(QByteArray, ident);
    dan(2);
    pokreni();
    RadniProzori p(*prozor);
    QVERIFY(QTest::qWaitForWindowActive(prozor.get()));
    // The held window must not have taken any of the typed characters.
    const auto nistaUDrzanom = [](QWidget* drzani) {
        for (const QLineEdit* e : drzani->findChildren<QLineEdit*>())
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName() + QLatin1String(": ") + e->text()));
    };

    if (!rucniUnos) {
        // F2 goes to the main window while it is active, just as a person presses it.
        QTest::keyClick(prozor.get(), Qt::Key_F2);
        QVERIFY(QTest::qWaitForWindowActive(&p.unos));
        // Otvaranje is true while patient entry is still loading. Typing before that could be
        // overwritten, and closing is refused, so it is waited for at both ends.
        QTRY_VERIFY(!p.unos.Otvaranje());
        auto* prezime = p.unos.findChild<QLineEdit*>(QStringLiteral("edtPrezime"));
        QTest::mouseClick(prezime, Qt::LeftButton);
        prezime->clear();
        QWidget* drzani = drzaniSkupStize(p, ident);
        // Typed after the held window came up: the text lands in the surname field, so the
        // keyboard stayed in patient entry.
        otkucaj(QStringLiteral("Markovic"));
        QCOMPARE(prezime->text(), QStringLiteral("Markovic"));
        nistaUDrzanom(drzani);
        QVERIFY(drzani->isVisible());
        // The held window is on screen but not active.
        QCOMPARE(QApplication::activeWindow(), &p.unos);
        QTRY_VERIFY(!p.unos.Otvaranje());
        p.unos.close();
        // The hand-entry path below does not apply to this row.
        return;
    }

    const QString unetiRezultat = QStringLiteral("7.5");
    QString identUnosa;
    bool uradjeno = false;
    // Posted before the click, because the click opens the analyses window modally and does not
    // return until it closes. This callback then runs inside that window's event loop.
    QTimer::singleShot(0, &p.analize, [&] {
        // The inner lambda gives QVERIFY a function to return from. After a failure the reject
        // below still runs, the modal window closes, and the click returns; uradjeno tells the
        // outer test whether every step passed.
        [&] {
            QVERIFY(QTest::qWaitForWindowActive(&p.analize));
            // The result entry is on its own tab, which has to be current before its fields take
            // keys.
            p.analize.findChild<QTabWidget*>(QStringLiteral("pcAnalize"))
                ->setCurrentWidget(p.analize.findChild<QWidget*>(QStringLiteral("tsUnosRezultata")));
            QVERIFY(p.analize.IzaberiAnalizu(QStringLiteral("1"), 1));
            auto* pacijenti = p.analize.findChild<QTableView*>(QStringLiteral("tvPacijenti"));
            // The patient shown in hand entry at the moment of typing is the one the stored result
            // must belong to.
            identUnosa = p.analize.Pacijenti()
                             ->record(pacijenti->currentIndex().row())
                             .value(QStringLiteral("PAC_CosIdentNo"))
                             .toString();
            QVERIFY(!identUnosa.isEmpty());
            auto* nalaz = p.analize.findChild<QLineEdit*>(QStringLiteral("edtRezultat"));
            QTest::mouseClick(nalaz, Qt::LeftButton);
            nalaz->clear();

            // Arrives while the result field has the keyboard.
            QWidget* drzani = drzaniSkupStize(p, ident);
            otkucaj(unetiRezultat);
            QCOMPARE(nalaz->text(), unetiRezultat);
            nistaUDrzanom(drzani);
            // F8 stores the typed result; the held window, still on screen, must not take that key
            // either.
            pritisni(Qt::Key_F8); // "Dodaj"
            QVERIFY(drzani->isVisible());
            uradjeno = true;
        }();
        // Always runs, pass or fail, so the modal window ends and the test goes on.
        p.analize.reject();
    });
    // Opened the way a person does, from the main window's button.
    QTest::mouseClick(deo<QToolButton>("btnDodatneAnal"), Qt::LeftButton);
    // False means a step in the posted callback failed or never ran.
    QVERIFY(uradjeno);
    // The typed result is stored once, for the patient hand entry showed.
    QCOMPARE(jedna(zirevor(), QStringLiteral("SELECT COUNT(*) FROM tblStavkeRezultataTestova WHERE SRT_CosRezultat = ?"),
                   {unetiRezultat})
                 .toInt(),
             1);
    // Joins the item to its header to find whose result it became.
    QCOMPARE(jedna(zirevor(),
                   QStringLiteral("SELECT h.ZRT_CosIdentNo FROM tblStavkeRezultataTestova i JOIN "
                                  "tblZaglavljeRezultataTestova h ON h.ZRT_CdiZaglavljeRezultataTestova = "
                                  "i.SRT_CdiZaglavljeRezultataTestova WHERE i.SRT_CosRezultat = ?"),
                   {unetiRezultat})
                 .toString(),
             identUnosa);
    // The held set still waits for its decision.
    const QString tabela =
        ident.isEmpty() ? QStringLiteral("tblPrazanIdentNoZaglavlje") : QStringLiteral("tblDupliraniIdentNoZaglavlje");
    // Typing in hand entry did not answer the held set: its header still waits.
    QCOMPARE(jedna(zirevor(), QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt(), 1);
}

// Nobody types in the main window: the held set's window takes the keyboard, and a number
// typed goes into it.
void TestVelmarWindow::heldSetArrivingAtTheMainWindowTakesTheKeyboard()
{
    dan(1);
    pokreni();
    RadniProzori p(*prozor);
    QVERIFY(QTest::qWaitForWindowActive(prozor.get()));
    // Nothing had the keyboard in a working window, so the held window becomes active.
    QWidget* drzani = drzaniSkupStize(p, QByteArray());
    QVERIFY(QTest::qWaitForWindowActive(drzani));
    otkucaj(QStringLiteral("ID9"));
    // The typed number reached the held window's number field.
    QCOMPARE(drzani->findChild<QLineEdit*>(QStringLiteral("edtIdentNo"))->text(), QStringLiteral("ID9"));
}

void TestVelmarWindow::watchdogRestartsPollingOfASleepingWorker()
{
    pokreni();
    // After start-up the worker sleeps until a message is handed over.
    QVERIFY(prozor->Worker()->IsSuspended());
    // Stopping polling by hand stands for a timer that never got restarted.
    timer1()->stop();
    // One watchdog tick finds polling off and starts it again.
    kontroler()->PomTimerTimer();
    QVERIFY(timer1()->isActive());
}

// Patient entry, the held-set windows and the re-evaluation hold the intake around their
// work: each pause holds what it says while it lives, and none lets polling on before
// start-up, during the transfer or during the closing sequence.
void TestVelmarWindow::timersSwitchedByTheOtherWindows()
{
    using Obim = TPauzaPrijema::Obim;
    prozor = std::make_unique<TfrmMain>();
    // Before start-up: nothing to poll yet.
    TPauzaPrijema(kontroler(), Obim::Tajmeri).Pusti();
    QVERIFY(!timer1()->isActive() && !pomTimer()->isActive());

    prozor->show();
    {
        TPauzaPrijema tajmeri(kontroler(), Obim::Tajmeri);
        QVERIFY(!timer1()->isActive() && !pomTimer()->isActive());
        // Asking to resume polling while a Tajmeri pause lives does not override the pause.
        kontroler()->NastaviProzivanje();
        QVERIFY(!timer1()->isActive());
    }
    // Leaving the scope releases the pause, and both timers run again.
    QVERIFY(timer1()->isActive() && pomTimer()->isActive());
    {
        // A Prozivanje pause stops only polling, and the watchdog keeps running.
        TPauzaPrijema prozivanje(kontroler(), Obim::Prozivanje);
        QVERIFY(!timer1()->isActive() && pomTimer()->isActive());
    }
    QVERIFY(timer1()->isActive() && pomTimer()->isActive());

    // A window that finishes its work while the day moves into the archive.
    dan(1);
    QList<std::pair<bool, bool>> usred;
    // Runs when the progress window shows, in the middle of the transfer. A pause released there
    // and a resume request must both leave the timers off, and usred records what they were.
    NaPrikazu filter([&] {
        TPauzaPrijema(kontroler(), Obim::Tajmeri).Pusti();
        kontroler()->NastaviProzivanje();
        usred.append({timer1()->isActive(), pomTimer()->isActive()});
    });
    progress->installEventFilter(&filter);
    QTest::mouseClick(deo<QToolButton>("btnArhiviranje"), Qt::LeftButton);
    progress->removeEventFilter(&filter);
    // Recorded once, with both timers off during the transfer.
    QCOMPARE(usred, (QList<std::pair<bool, bool>>{{false, false}}));
    // After the transfer both timers run again.
    QVERIFY(timer1()->isActive() && pomTimer()->isActive());
}

void TestVelmarWindow::messageQueuedBeforeALateIdleReportIsStored_data()
{
    QTest::addColumn<bool>("watchdog");
    QTest::newRow("idle report") << false;
    QTest::newRow("watchdog") << true;
}

void TestVelmarWindow::messageQueuedBeforeALateIdleReportIsStored()
{
    QFETCH(bool, watchdog);
    pokreni();
    TObradaPrimljenogKodaThread* worker = prozor->Worker();
    QSignalSpy idle(worker, &TObradaPrimljenogKodaThread::WM_WORKER_IDLE);
    // Asleep with a message in its queue: a hand-over answered by the idle report of the
    // pass before it.
    worker->Suspend();
    // Goes straight into the worker's queue, skipping Buffer.mdb, so only the wake-up path is
    // tested.
    worker->Enqueue({porukaUBufferu("KASNO", {{"1", "3.3", ""}}).toLatin1(), 1, 0});
    if (watchdog) {
        timer1()->stop();
        // Watchdog row: polling is stopped and one watchdog tick has to wake the worker.
        kontroler()->PomTimerTimer();
    } else {
        // Idle-report row: a report that arrives late, for the pass before this message, must
        // still lead to the queued message being handled.
        kontroler()->WMWorkerIdle();
        // Stopped after the report, so the watchdog cannot be the one that helped.
        pomTimer()->stop(); // the report alone, without the watchdog's help
    }
    QVERIFY(uradio(idle));
    QCOMPARE(jedna(zirevor(), QStringLiteral("SELECT COUNT(*) FROM tblZaglavljeRezultataTestova WHERE "
                                             "ZRT_CosIdentNo = 'KASNO'"))
                 .toInt(),
             1);
    // Nothing is left behind in the queue after it is stored.
    QCOMPARE(worker->QueueLength(), 0);
}

void TestVelmarWindow::focusInPatientsGridShowsItsResults()
{
    dan(2);
    // A header whose number has no patient, and a second header of ID1.
    const qint64 bez = ArchiveFixture::zaglavlje(zirevor(), QStringLiteral("NEPOZNAT"));
    ArchiveFixture::stavka(zirevor(), bez, QStringLiteral("1"), QStringLiteral("9.9"));
    ArchiveFixture::zaglavlje(zirevor(), QStringLiteral("ID1"));
    pokreni();
    // Four rows in this order: ID1, ID2, NEPOZNAT, then ID1 again.
    QCOMPARE(prozor->PacijentiModel()->rowCount(), 4);
    const auto identReda = [this](int red) {
        return prozor->PacijentiModel()->record(red).value(QStringLiteral("ZRT_CosIdentNo")).toString();
    };
    // Each key press moves the current row by one, and the results follow the focus without a
    // click.
    QTest::keyClick(pacijentiGrid(), Qt::Key_Down);
    QCOMPARE(identReda(pacijentiGrid()->currentIndex().row()), QStringLiteral("ID2"));
    QCOMPARE(prozor->RezultatiModel()->record(0).value(QStringLiteral("Ident br")).toString(), QStringLiteral("ID2"));
    QTest::keyClick(pacijentiGrid(), Qt::Key_Down);
    const int red = pacijentiGrid()->currentIndex().row();
    QCOMPARE(identReda(red), QStringLiteral("NEPOZNAT"));
    // A header without a patient shows its row with a null patient key and an empty name.
    QVERIFY(prozor->PacijentiModel()->record(red).value(QStringLiteral("PAC_CdiPacijenti")).isNull());
    QCOMPARE(prozor->PacijentiModel()->record(red).value(QStringLiteral("PAC_DssIme")).toString(), QString());
    QCOMPARE(prozor->RezultatiModel()->rowCount(), 1);
    // Both headers of ID1 show the same results.
    QTest::keyClick(pacijentiGrid(), Qt::Key_Down);
    QCOMPARE(identReda(pacijentiGrid()->currentIndex().row()), QStringLiteral("ID1"));
    // The second ID1 header has no items, yet it shows ID1's two results, so results are chosen by
    // the number and not by the header.
    QCOMPARE(prozor->RezultatiModel()->rowCount(), 2);
    QCOMPARE(prozor->RezultatiModel()->record(0).value(QStringLiteral("Ident br")).toString(), QStringLiteral("ID1"));
}

void TestVelmarWindow::flaggedResultsDrawn_data()
{
    QTest::addColumn<QString>("vrednost");
    QTest::addColumn<bool>("izabran");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("boja");
    const QColor red(255, 0, 0), blue(0, 0, 255), aqua(0, 255, 255), black(0, 0, 0), white(255, 255, 255);
    // H and p are high (red), L is low (blue), and all three are bold. When selected they turn
    // aqua, so they stay visible over the highlight.
    QTest::newRow("H") << "H" << false << true << red;
    QTest::newRow("H selected") << "H" << true << true << aqua;
    QTest::newRow("p") << "p" << false << true << red;
    QTest::newRow("p selected") << "p" << true << true << aqua;
    QTest::newRow("L") << "L" << false << true << blue;
    QTest::newRow("L selected") << "L" << true << true << aqua;
    // Lower-case h, l and upper-case P are not flags and draw like any value: black, or white when
    // selected.
    QTest::newRow("h") << "h" << false << false << black;
    QTest::newRow("l selected") << "l" << true << false << white;
    QTest::newRow("P") << "P" << false << false << black;
    QTest::newRow("empty") << "" << false << false << black;
    QTest::newRow("empty selected") << "" << true << false << white;
    // A trailing blank makes "H " differ from "H", so the match is exact.
    QTest::newRow("H and blank") << "H " << false << false << black;
}

// A checked item shows its own "D" beside the H/L flag, the previous value with its date and,
// as the tip, how the patient was recognised; the columns appear only once an item of the
// list has been through the check.
void TestVelmarWindow::deltaMarkStandsBesideTheResultWithItsPrevious()
{
    dan(1);
    // Only the channel "2" item goes through the check, with a D mark, a previous value and how
    // the patient was matched.
    izvrsi(zirevor(), QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_CosPatVred = 'H', SRT_CosDelta = 'D',"
                                     " SRT_CosDeltaPrethodni = '4.1', SRT_VldDeltaPrethodni = '2026-03-08',"
                                     " SRT_DssDeltaPodudaranje = 'jmbg' WHERE SRT_CosKanal = '2'"));
    pokreni();
    const TRezultatiModel* model = prozor->RezultatiModel();
    QCOMPARE(model->rowCount(), 2);
    const int delta = model->Indeks(TRezultatiModel::Kolona::Delta);
    const int prethodni = model->Indeks(TRezultatiModel::Kolona::Prethodni);
    QVERIFY(delta >= 0 && prethodni >= 0);
    QVERIFY(!rezultatiGrid()->isColumnHidden(delta));
    QVERIFY(!rezultatiGrid()->isColumnHidden(prethodni));
    QCOMPARE(model->headerData(delta, Qt::Horizontal).toString(), QStringLiteral("Delta"));
    // The model's row order is not assumed: the checked row is found by its channel.
    const int red = model->Vrednost(0, TRezultatiModel::Kolona::Kanal).toString() == QLatin1String("2") ? 0 : 1;
    // The flag keeps its own column: "H" there, "D" here.
    QCOMPARE(model->Vrednost(red, TRezultatiModel::Kolona::PatVred).toString(), QStringLiteral("H"));
    QCOMPARE(model->index(red, delta).data().toString(), QStringLiteral("D"));
    // The previous value is shown with its date in the regional short format.
    QCOMPARE(model->index(red, prethodni).data().toString(),
             QStringLiteral("4.1 (%1)").arg(kratakDatum(QDate(2026, 3, 8))));
    // The stored 'jmbg' is shown in the tip as a readable phrase.
    QVERIFY(model->index(red, delta).data(Qt::ToolTipRole).toString().contains(QStringLiteral("po JMBG-u")));
    // An unchecked item has neither a mark nor a tip.
    QCOMPARE(model->index(1 - red, delta).data().toString(), QString());
    QCOMPARE(model->index(1 - red, delta).data(Qt::ToolTipRole), QVariant());

    auto* delegate = qobject_cast<TRezultatiDelegate*>(rezultatiGrid()->itemDelegate());
    QVERIFY(delegate);
    QStyleOptionViewItem opt;
    opt.initFrom(rezultatiGrid());
    // The marked cell is drawn bold on a background of its own, while an unmarked one has no
    // brush.
    delegate->initStyleOption(&opt, model->index(red, delta));
    QVERIFY(opt.font.bold());
    QVERIFY(opt.backgroundBrush.style() != Qt::NoBrush);
    QStyleOptionViewItem ostali;
    ostali.initFrom(rezultatiGrid());
    delegate->initStyleOption(&ostali, model->index(1 - red, delta));
    QCOMPARE(ostali.backgroundBrush.style(), Qt::NoBrush);
    // The widths leave the new columns readable.
    QVERIFY(rezultatiGrid()->columnWidth(prethodni) >=
            rezultatiGrid()->fontMetrics().horizontalAdvance(model->index(red, prethodni).data().toString()));
}

// Ctrl+H and the menu entry ask for the history of the patient of the selected row.
void TestVelmarWindow::historyOfTheSelectedPatientByKeyAndMenu()
{
    dan(2);
    pokreni();
    QVERIFY(QTest::qWaitForWindowActive(prozor.get()));
    QSignalSpy istorija(prozor.get(), &TfrmMain::PrikaziIstorijuPacijenta);
    // The focus is in the grid, and the key goes to the window that holds it, as a real key would.
    pacijentiGrid()->setFocus();
    pacijentiGrid()->setCurrentIndex(pacijentiGrid()->model()->index(1, 0));
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_H, Qt::ControlModifier);
    // Sent once; the row is ID2, the second of dan(2).
    QCOMPARE(istorija.size(), 1);
    QCOMPARE(istorija.first().first().toString(), QStringLiteral("ID2"));
    auto* meni = prozor->findChild<QMenu*>(QStringLiteral("ppmPodesavanjaKomunikacije"));
    QVERIFY(meni);
    QAction* stavka = nullptr;
    for (QAction* a : meni->actions()) {
        if (a->objectName() == QLatin1String("lstIstorijaPacijenta"))
            stavka = a;
    }
    QVERIFY(stavka);
    // The menu entry shows the same key and emits the same signal.
    QCOMPARE(stavka->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    stavka->trigger();
    QCOMPARE(istorija.size(), 2);
}

void TestVelmarWindow::flaggedResultsDrawn()
{
    QFETCH(QString, vrednost);
    QFETCH(bool, izabran);
    QFETCH(bool, bold);
    QFETCH(QColor, boja);
    const QList<qint64> zaglavlja = dan(1);
    // Only channel "2" gets the flag of this row.
    izvrsi(zirevor(), QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_CosPatVred = ? WHERE SRT_CosKanal = '2'"),
           {vrednost});
    pokreni();
    const TRezultatiModel* model = prozor->RezultatiModel();
    QCOMPARE(model->rowCount(), 2);
    auto* delegate = qobject_cast<TRezultatiDelegate*>(rezultatiGrid()->itemDelegate());
    QVERIFY(delegate);
    const int patVred = model->record().indexOf(QStringLiteral("Patološke vrednosti"));
    for (int row = 0; row < model->rowCount(); ++row) {
        // A row counts as flagged when its flag text equals the row's value exactly.
        const bool flagged = model->index(row, patVred).data().toString() == vrednost;
        // Every cell of the row, the value's own and the others.
        for (int col = 2; col < model->columnCount(); ++col) {
            QStyleOptionViewItem opt;
            opt.initFrom(rezultatiGrid());
            opt.font = rezultatiGrid()->font();
            // Selection is set before the delegate runs, as the view sets it when painting.
            if (izabran)
                opt.state |= QStyle::State_Selected;
            delegate->initStyleOption(&opt, model->index(row, col));
            // The role read matches the state: the highlighted text colour for a selected row, the
            // plain text colour otherwise.
            const QColor drawn = opt.palette.color(izabran ? QPalette::HighlightedText : QPalette::Text);
            const QColor expected = flagged ? boja : (izabran ? QColor(Qt::white) : QColor(Qt::black));
            QCOMPARE(drawn, expected);
            QCOMPARE(opt.font.bold(), flagged && bold);
        }
    }
}

void TestVelmarWindow::doubleClickTogglesPrintMarkTwice()
{
    dan(1);
    pokreni();
    QTableView* grid = rezultatiGrid();
    QCOMPARE(prozor->RezultatiModel()->rowCount(), 2);
    // The second item's key, so its mark can be read from the database independently of the grid.
    const qint64 kljuc =
        prozor->RezultatiModel()->record(1).value(QStringLiteral("SRT_CdiStavkeRezulataTestova")).toLongLong();
    const auto oznaka = [kljuc] {
        return jedna(zirevor(),
                     QStringLiteral("SELECT SRT_OplZaStampu FROM tblStavkeRezultataTestova WHERE "
                                    "SRT_CdiStavkeRezulataTestova = ?"),
                     {kljuc})
            .toInt();
    };
    const int pocetna = oznaka();
    const int kolonaNaziva = prozor->RezultatiModel()->record().indexOf(QStringLiteral("Naziv"));
    // A single click first makes the row current, then the double click toggles its mark, as a
    // person clicks.
    const auto dvoklik = [&] {
        const QRect r = grid->visualRect(prozor->RezultatiModel()->index(1, kolonaNaziva));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    };
    const auto kljucTekuceg = [&] {
        return prozor->RezultatiModel()
            ->record(grid->currentIndex().row())
            .value(QStringLiteral("SRT_CdiStavkeRezulataTestova"))
            .toLongLong();
    };
    const int kolonaOznake = prozor->RezultatiModel()->record().indexOf(QStringLiteral("Za štampu"));
    dvoklik();
    // The mark turns over in the database, and the row stays current after the list is redrawn.
    QCOMPARE(oznaka(), 1 - pocetna);
    QCOMPARE(kljucTekuceg(), kljuc);
    // The checkbox of the "Za štampu" column shows the new state.
    QCOMPARE(prozor->RezultatiModel()->index(1, kolonaOznake).data(Qt::CheckStateRole).toInt(),
             int(pocetna ? Qt::Unchecked : Qt::Checked));
    dvoklik();
    QCOMPARE(oznaka(), pocetna);
    QCOMPARE(kljucTekuceg(), kljuc);
    // The other item kept its mark.
    QCOMPARE(jedna(zirevor(), QStringLiteral("SELECT COUNT(*) FROM tblStavkeRezultataTestova WHERE SRT_OplZaStampu = ?"),
                   {pocetna})
                 .toInt(),
             2);
    // No message beyond the start-up warning.
    QVERIFY(dialogs->texts() == QStringList{kZelvanNeRadi});
}

void TestVelmarWindow::doubleClickFailureIsReported()
{
    dan(1);
    pokreni();
    // Any update of an item now fails, so the double click's write fails.
    izvrsi(zirevor(), QStringLiteral("CREATE TRIGGER zabrana BEFORE UPDATE ON tblStavkeRezultataTestova "
                                     "BEGIN SELECT RAISE(ABORT, 'zabranjeno'); END"));
    QTableView* grid = rezultatiGrid();
    const QRect r = grid->visualRect(prozor->RezultatiModel()->index(0, 3));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    // The failure is shown as a plain message naming the procedure.
    QCOMPARE(dialogs->texts().last(), QStringLiteral("Došlo je do greške u proc. cxGrid1DBTableView1DblClick. Molim "
                                                     "vas zapišite je i kontaktirajte Vilora"));
    QCOMPARE(dialogs->shown.last().type, YUDlg::Request::Plain);
    // One line is written to Greska10.txt naming the handler.
    QCOMPARE(ErrorLog::readFile(folder->file(QStringLiteral("Greska10.txt"))),
             QStringList{QStringLiteral("TfrmMain.cxGrid1DBTableView1DblClick(Sender: TObject);")});
    // The current row stays on the clicked row.
    QCOMPARE(grid->currentIndex().row(), 0);
}

void TestVelmarWindow::patientPrintMarks()
{
    dan(2);
    // ID1 is listed twice, and NEPOZNAT once without a patient.
    ArchiveFixture::zaglavlje(zirevor(), QStringLiteral("ID1")); // ID1 through two rows
    ArchiveFixture::zaglavlje(zirevor(), QStringLiteral("NEPOZNAT")); // no patient
    pokreni();
    const auto stampaj = [](const QString& ident) {
        return jedna(zirevor(), QStringLiteral("SELECT PAC_OplStampaj FROM tblPacijenti WHERE PAC_CosIdentNo = ?"),
                     {ident})
            .toInt();
    };
    QItemSelectionModel* izbor = pacijentiGrid()->selectionModel();
    // As the user selects: a click, then Ctrl and a click for each further row.
    const auto izaberi = [&](const QList<int>& redovi) {
        // The first click has no modifier, which replaces the selection, and each later click adds
        // Ctrl.
        Qt::KeyboardModifiers mod;
        for (int r : redovi) {
            const QRect rect = pacijentiGrid()->visualRect(prozor->PacijentiModel()->index(r, 2));
            QTest::mouseClick(pacijentiGrid()->viewport(), Qt::LeftButton, mod, rect.center());
            mod = Qt::ControlModifier;
        }
        // The click count must match the selected rows, or the selection gesture went wrong.
        QCOMPARE(izbor->selectedRows().size(), redovi.size());
    };
    // Rows: ID1, ID2, ID1, NEPOZNAT.
    izaberi({1, 3});
    // Rows 1 and 3 are ID2 and NEPOZNAT: ID2 is marked, and NEPOZNAT has no patient to mark.
    prozor->ObeleziIzabraneZaStampu();
    QCOMPARE(stampaj("ID1"), 0);
    QCOMPARE(stampaj("ID2"), 1);
    // The selection stays for the print run.
    QCOMPARE(izbor->selectedRows().size(), 2);

    // ID1 selected through both of its rows is marked once, not toggled back.
    izaberi({0, 2});
    // Rows 0 and 2 are both ID1: its mark goes to 1 once instead of turning over twice.
    prozor->ObeleziIzabraneZaStampu();
    QCOMPARE(stampaj("ID1"), 1);

    izaberi({0, 1});
    // Selecting ID1 and ID2 turns both over, from 1 to 0.
    prozor->ObeleziIzabraneZaStampu();
    QCOMPARE(stampaj("ID1"), 0);
    QCOMPARE(stampaj("ID2"), 0);

    // Clears every mark, whatever is selected.
    prozor->OdstiklirajSveZaStampu();
    QCOMPARE(jedna(zirevor(), QStringLiteral("SELECT COUNT(*) FROM tblPacijenti WHERE PAC_OplStampaj <> 0")).toInt(), 0);
}

void TestVelmarWindow::dropDownMenusOpenUnderTheArrow_data()
{
    QTest::addColumn<QString>("dugme");
    QTest::addColumn<QString>("meni");
    QTest::newRow("settings") << "btnPodKomDropDown" << "ppmPodesavanjaKomunikacije";
    QTest::newRow("print") << "btnStampanjeDropDown" << "ppmStampanje";
}

void TestVelmarWindow::dropDownMenusOpenUnderTheArrow()
{
    QFETCH(QString, dugme);
    QFETCH(QString, meni);
    pokreni();
    auto* b = prozor->findChild<QToolButton*>(dugme);
    auto* m = prozor->findChild<QMenu*>(meni);
    QVERIFY(b && m);
    QTest::mouseClick(b, Qt::LeftButton);
    // A click on the arrow opens the menu at once.
    QVERIFY(m->isVisible());
    // The menu's top-left corner sits at the arrow's bottom-left corner, in screen coordinates.
    QCOMPARE(m->pos(), b->mapToGlobal(QPoint(0, b->height())));
    m->hide();
}

void TestVelmarWindow::archiveViewerHidesAndComesBack()
{
    pokreni();
    auto* arhiva = deo<QToolButton>("btnArhiva");
    // Archive viewer: the button stays pressed while the day's window is hidden.
    QTest::mouseClick(arhiva, Qt::LeftButton);
    QVERIFY(arhiva->isChecked());
    // In the tray, or on the task bar where there is no tray; the viewer is not there,
    // and that is not reported.
    QVERIFY(!prozor->isVisible() || prozor->isMinimized());
    // A missing viewer goes unreported: only the start-up warning was shown.
    QCOMPARE(dialogs->texts(), QStringList{kZelvanNeRadi});
    // Polling goes on meanwhile.
    QVERIFY(timer1()->isActive());

    // The single-instance helper is a child of the window, and its broadcast stands for a second
    // copy's request.
    auto* instanca = prozor->findChild<TSamoJednaInstanca*>();
    QVERIFY(instanca);
    // The broadcast brings the day's window back: visible, not minimised, with Arhiva released and
    // Danas pressed.
    emit instanca->OurBroadcastMessage();
    QVERIFY(prozor->isVisible());
    QVERIFY(!prozor->isMinimized());
    QVERIFY(!arhiva->isChecked());
    QVERIFY(deo<QToolButton>("btnDanas")->isChecked());
}

void TestVelmarWindow::archiveButtonGroupAfterArchiving()
{
    dan(1);
    pokreni();
    // One header archived; the working list is empty, Danas pressed and Arhiviranje released.
    QTest::mouseClick(deo<QToolButton>("btnArhiviranje"), Qt::LeftButton);
    QCOMPARE(ArchiveFixture::count(folder->file("Arhiva.mdb"), QStringLiteral("ArhivaZRT")), 1);
    QCOMPARE(prozor->PacijentiModel()->rowCount(), 0);
    QVERIFY(deo<QToolButton>("btnDanas")->isChecked());
    QVERIFY(!deo<QToolButton>("btnArhiviranje")->isChecked());
    QVERIFY(timer1()->isActive());

    // A failed transfer: reported, and polling goes on.
    dan(1);
    QFile::remove(folder->file(QStringLiteral("Arhiva.mdb")));
    // The file is removed and then its cached connection dropped, so the transfer has to open the
    // missing file again.
    Db::close(QStringLiteral("Arhiva.mdb"));
    QTest::mouseClick(deo<QToolButton>("btnArhiviranje"), Qt::LeftButton);
    // The failure is reported with the procedure's name and logged to greska11.txt, while both
    // timers run on.
    QCOMPARE(dialogs->texts().last(), QStringLiteral("Došlo je do greške u proc. btnArhiviranjeClick, molim vas "
                                                     "zapišite je i kontaktirajte Vilora"));
    QCOMPARE(ErrorLog::readFile(folder->file(QStringLiteral("greska11.txt"))),
             QStringList{QStringLiteral("TfrmMain.btnArhiviranjeClick(Sender: TObject);")});
    QVERIFY(timer1()->isActive());
    QVERIFY(pomTimer()->isActive());
    QVERIFY(deo<QToolButton>("btnDanas")->isChecked());
}

void TestVelmarWindow::failedExportStopsTheDayClose()
{
    dan(1);
    pokreni();
    // Replaces the day's export with one that fails, so the transfer stops before anything is
    // copied.
    DMPrebacivanjeUArhivu->izvozDana = [](const GraniceDana&) -> std::optional<Db::Error> {
        return Db::Error(QStringLiteral("izvoz"), QStringLiteral("disk je pun"));
    };
    QTest::mouseClick(deo<QToolButton>("btnArhiviranje"), Qt::LeftButton);
    // Restored straight after the click, so the hook outlives neither this step nor this test.
    DMPrebacivanjeUArhivu->izvozDana = {};
    QVERIFY(!dialogs->texts().isEmpty());
    // The message starts with the fixed text, then the error's own text after "\r".
    QVERIFY(dialogs->texts().last().startsWith(QStringLiteral("Izvoz podataka nije uspeo, dan nije arhiviran.\r")));
    QVERIFY(dialogs->texts().last().endsWith(QStringLiteral("disk je pun")));
    QCOMPARE(ArchiveFixture::count(folder->file("Arhiva.mdb"), QStringLiteral("ArhivaZRT")), 0);
    QCOMPARE(prozor->PacijentiModel()->rowCount(), 1);
    // An export failure has its own message and does not take the generic error path that writes
    // greska11.txt.
    QVERIFY(!QFileInfo::exists(folder->file(QStringLiteral("greska11.txt"))));
    QVERIFY(timer1()->isActive());
    QVERIFY(deo<QToolButton>("btnDanas")->isChecked());
}

void TestVelmarWindow::pressAndEscapeDuringTheTransferWaitForIt()
{
    dan(2);
    pokreni();
    // Counts the end of the closing sequence.
    QSignalSpy zatvoren(prozor.get(), &TfrmMain::Zatvoren);
    auto* arhiviranje = deo<QToolButton>("btnArhiviranje");
    // When the progress window shows, the copying has begun; the press and the key come
    // with the next window messages that the transfer lets through.
    NaPrikazu filter([&] {
        // Deferred to the window messages the transfer lets through, so the second press and
        // Escape arrive while the transfer still runs.
        QTimer::singleShot(0, prozor.get(), [&] {
            QTest::mouseClick(arhiviranje, Qt::LeftButton);
            QTest::keyClick(pacijentiGrid(), Qt::Key_Escape);
        });
    });
    progress->installEventFilter(&filter);
    QTest::mouseClick(arhiviranje, Qt::LeftButton);
    progress->removeEventFilter(&filter);
    // The progress window did show, so the press and the key really came mid-transfer.
    QVERIFY(filter.pozvan);
    // One transfer, no failure reported, and the window still open until the transfer ended.
    QCOMPARE(ArchiveFixture::count(folder->file("Arhiva.mdb"), QStringLiteral("ArhivaZRT")), 2);
    QCOMPARE(dialogs->texts(), QStringList{kZelvanNeRadi});
    // Escape waits while the transfer runs.
    QCOMPARE(zatvoren.size(), 0);
    // Then the closing sequence: the day is gone, so no question, and the window closes.
    pusti();
    QCOMPARE(zatvoren.size(), 1);
    QCOMPARE(dialogs->texts(), QStringList{kZelvanNeRadi});
    // The backup this closing makes lies in the Backup folder.
    QVERIFY(QFileInfo::exists(folder->file(QStringLiteral("Backup/Zirevor9022.mdb"))));
}

void TestVelmarWindow::validationByF12ShowsStatesAndAsksWhoMay_data()
{
    QTest::addColumn<bool>("ukljuceno");
    // -1 means nobody signs in before the window starts.
    QTest::addColumn<int>("uloga"); // -1 nobody signed in
    QTest::addColumn<QString>("poruka");
    QTest::addColumn<QString>("stanje");
    QTest::newRow("off: the described flow") << false << int(Korisnici::Uloga::Lekar)
        << "Rezultati se izdaju bez provere. Proveru uključuje \"Rezultati se izdaju tek posle provere\" u meniju"
           " podešavanja." << "primljen";
    QTest::newRow("nobody signed in") << true << -1
        << "Niko nije prijavljen: rezultate proverava i izdaje prijavljeni lekar." << "primljen";
    QTest::newRow("technician") << true << int(Korisnici::Uloga::Tehnicar)
        << "Korisnik teh nema pravo da proverava i izdaje rezultate." << "primljen";
    QTest::newRow("physician") << true << int(Korisnici::Uloga::Lekar) << QString() << "izdat";
}

void TestVelmarWindow::validationByF12ShowsStatesAndAsksWhoMay()
{
    QFETCH(bool, ukljuceno);
    QFETCH(int, uloga);
    QFETCH(QString, poruka);
    dan(2);
    if (uloga >= 0) {
        Korisnici::Korisnik k;
        k.sifra = uloga == int(Korisnici::Uloga::Tehnicar) ? QStringLiteral("teh") : QStringLiteral("dr1");
        k.uloga = Korisnici::Uloga(uloga);
        // Signed in before the window starts, so start-up sees the session.
        TSesija::Trenutna().Prijavi(k);
    }
    // Signs out whatever the outcome, so no later test starts with this user.
    const auto odjava = qScopeGuard([] { TSesija::Trenutna().Odjavi(); });
    pokreni();
    pusti();
    // Turned on from the settings menu, by anyone: turning it off asks for a role.
    auto* posleProvere = prozor->findChild<QAction*>(QStringLiteral("lstPosleProvere"));
    QVERIFY(!posleProvere->isChecked());
    if (ukljuceno)
        posleProvere->trigger();
    QCOMPARE(posleProvere->isChecked(), ukljuceno);
    QCOMPARE(Izdavanje::Ukljuceno(zirevor()), ukljuceno);
    auto* model = pacijentiGrid()->model();
    int kolonaStanja = -1;
    // The state column is found by its title, since the column exists only while validation is on.
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == QLatin1String("Stanje"))
            kolonaStanja = c;
    }
    QCOMPARE(kolonaStanja >= 0 && !pacijentiGrid()->isColumnHidden(kolonaStanja), ukljuceno);

    // The answer of the physician: only the first of the two results, with a comment, not
    // released; then F12 again for the rest, released.
    int pitan = 0;
    // Posted before F12, so it runs inside the modal validation window's loop. If the window did
    // not come up (a message was shown instead), the callback returns without counting.
    const auto odgovori = [&](bool samoIzabrani, bool izdaj) {
        QTimer::singleShot(0, this, [&, samoIzabrani, izdaj] {
            auto* d = prozor->findChild<TfrmProveraRezultata*>(QStringLiteral("frmProveraRezultata"));
            if (!d)
                return;
            ++pitan;
            d->findChild<QRadioButton*>(QStringLiteral("rbIzabrani"))->setChecked(samoIzabrani);
            d->findChild<QPlainTextEdit*>(QStringLiteral("memKomentar"))->setPlainText(QStringLiteral("u redu"));
            d->findChild<QCheckBox*>(QStringLiteral("cbxIzdaj"))->setChecked(izdaj);
            d->accept();
        });
    };
    prozor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(prozor.get()));
    rezultatiGrid()->setFocus();
    rezultatiGrid()->selectRow(0);
    odgovori(true, false);
    // Texts before this point are ignored; only the start-up warning was shown so far.
    const int pre = int(dialogs->shown.size()); // Zelvan's absence is told at start
    QTest::keyClick(rezultatiGrid(), Qt::Key_F12);
    pusti();
    const QString stanjeId1 = QStringLiteral("SELECT ZRT_DssStanje FROM tblZaglavljeRezultataTestova WHERE ZRT_CosIdentNo = 'ID1'");
    if (!poruka.isEmpty()) {
        // For the off, nobody and technician rows, F12 shows one message and asks no one.
        QCOMPARE(dialogs->texts().mid(pre), QStringList{poruka});
        QCOMPARE(pitan, 0);
    } else {
        QCOMPARE(pitan, 1);
        // Only the selected result is validated and nothing is released: the header stays
        // "primljen" with one item validated.
        QCOMPARE(jedna(zirevor(), stanjeId1).toString(), QStringLiteral("primljen"));
        QCOMPARE(jedna(zirevor(), QStringLiteral("SELECT sum(SRT_OplProvereno) FROM tblStavkeRezultataTestova")).toInt(), 1);
        prozor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(prozor.get()));
        odgovori(false, true);
        // F12 for the rest: all results, released.
        QTest::keyClick(rezultatiGrid(), Qt::Key_F12);
        pusti();
        QCOMPARE(pitan, 2);
        QVERIFY2(dialogs->texts().mid(pre).isEmpty(), qPrintable(dialogs->texts().join(QLatin1Char('|'))));
        // The list shows the new state of the patient's header.
        const int red = pacijentiGrid()->currentIndex().row();
        // The list shows the released state without a manual refresh.
        QCOMPARE(model->index(red, kolonaStanja).data().toString(), QStringLiteral("izdat"));
        // Nothing validated is left to release by the popup's entry.
        prozor->findChild<QAction*>(QStringLiteral("lstIzdavanje"))->trigger();
        // After both passes the popup entry finds nothing validated left to release.
        QCOMPARE(dialogs->texts().mid(pre),
                 QStringList{QStringLiteral("Pacijent ID1 nema proverenih rezultata koji čekaju izdavanje.")});
    }
    // Compared with the row's expected state column.
    QTEST(jedna(zirevor(), stanjeId1).toString(), "stanje");
}

void TestVelmarWindow::functionKeysRunTheirActions_data()
{
    QTest::addColumn<int>("taster");
    QTest::addColumn<QString>("akcija");
    QTest::addColumn<QString>("dugme");
    QTest::newRow("F2") << int(Qt::Key_F2) << "lstUnosPacijenata" << "btnUnosPacijenata";
    QTest::newRow("F3") << int(Qt::Key_F3) << "lstStampanje" << "btnStampanje";
    QTest::newRow("F4") << int(Qt::Key_F4) << "lstTrazi" << "btnTrazi";
    QTest::newRow("F5") << int(Qt::Key_F5) << "lstPodesavanjaKomunikacije" << "btnPodesavanjaKomunikacije";
    QTest::newRow("F6") << int(Qt::Key_F6) << "lstDodatneAnal" << "btnDodatneAnal";
}

void TestVelmarWindow::functionKeysRunTheirActions()
{
    QFETCH(int, taster);
    QFETCH(QString, akcija);
    QFETCH(QString, dugme);
    dan(1);
    pokreni();
    auto* a = prozor->findChild<QAction*>(akcija);
    QVERIFY(a);
    QSignalSpy triggered(a, &QAction::triggered);
    // The key in a grid that has the focus, in the active window; and the button.
    prozor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(prozor.get()));
    pacijentiGrid()->setFocus();
    // The key in the focused grid triggers the action once.
    QTest::keyClick(pacijentiGrid(), Qt::Key(taster));
    QCOMPARE(triggered.size(), 1);
    // The button triggers the same action, bringing the count to 2.
    QTest::mouseClick(prozor->findChild<QToolButton*>(dugme), Qt::LeftButton);
    QCOMPARE(triggered.size(), 2);
}

void TestVelmarWindow::escapeInAnyControlStartsClosing_data()
{
    QTest::addColumn<QString>("kontrola");
    QTest::newRow("patients grid") << "dbgRezultatPoPacijentima";
    QTest::newRow("results grid") << "cxGrid1";
    QTest::newRow("intake log") << "memPrimanje";
}

void TestVelmarWindow::escapeInAnyControlStartsClosing()
{
    QFETCH(QString, kontrola);
    dan(1);
    pokreni();
    auto* w = prozor->findChild<QWidget*>(kontrola);
    QVERIFY(w);
    w->setFocus();
    // Cancel keeps the window open, so the test only sees the question.
    dialogs->answer(mrCancel);
    // Escape in any of the three controls starts closing, which asks the archive question with
    // dan(1) present.
    QTest::keyClick(w, Qt::Key_Escape);
    QCOMPARE(dialogs->texts().last(), kPitanjeArhiva);
    QVERIFY(prozor->isVisible());
}

void TestVelmarWindow::closingWithThreeBufferedRows_data()
{
    QTest::addColumn<int>("odgovor");
    QTest::newRow("Yes") << int(mrYes);
    QTest::newRow("No") << int(mrNo);
}

void TestVelmarWindow::closingWithThreeBufferedRows()
{
    QFETCH(int, odgovor);
    dan(1);
    pokreni();
    // Three rows stand for a receiver that is still bringing messages.
    for (int i = 0; i < 3; ++i)
        uBuffer(porukaUBufferu("B" + QByteArray::number(i), {{"1", "5.0", ""}}));
    dialogs->answer(odgovor);
    // Yes closes at once and No keeps the window open.
    QCOMPARE(zatvori(), odgovor == mrYes);
    QCOMPARE(dialogs->texts().last(), kPitanjeBuffer);
    QCOMPARE(dialogs->shown.last().kind, mtWarning);
    QCOMPARE(dialogs->shown.last().buttons, TMsgDlgButtons(mbYes | mbNo));
    // Nothing else: the rows stay for the receiver that keeps running, no settings written,
    // no backup, no transfer.
    QCOMPARE(redovaUBufferu(), 3);
    QVERIFY(!QFileInfo::exists(folder->file(QStringLiteral("ComPodesavanja.Ini"))));
    QVERIFY(!QFileInfo::exists(folder->file(QStringLiteral("Backup"))));
    QCOMPARE(ArchiveFixture::count(folder->file("Arhiva.mdb"), QStringLiteral("ArhivaZRT")), 0);
    // Exactly two dialogs, the start-up warning and this question: no archive question follows.
    QCOMPARE(dialogs->shown.size(), 2);
    // The timer stopped with a closed window and runs on with an open one.
    QCOMPARE(timer1()->isActive(), odgovor == mrNo);
}

void TestVelmarWindow::closingWithAHeldDuplicate()
{
    pokreni();
    // Written after start-up, so only the closing sees it.
    izvrsi(zirevor(), QStringLiteral("INSERT INTO tblDupliraniIdentNoZaglavlje (DIZ_CosIdentNo) VALUES ('ID1')"));
    dialogs->answer(mrNo);
    QVERIFY(!zatvori());
    QCOMPARE(dialogs->texts().last(), kPitanjeDuplirani);
    QCOMPARE(dialogs->shown.last().kind, mtWarning);
    QCOMPARE(dialogs->shown.last().buttons, TMsgDlgButtons(mbYes | mbNo));
    dialogs->answer(mrYes);
    QVERIFY(zatvori());
    // Closing past a held duplicate makes no backup.
    QVERIFY(!QFileInfo::exists(folder->file(QStringLiteral("Backup"))));
}

void TestVelmarWindow::closingWithTwoBufferedRowsDrainsThem()
{
    // Settings carried from the start to the end unchanged.
    const QByteArray ini = "[ComPort1]\r\nPort=/dev/ttyS3\r\nBaudRate=4800\r\n";
    {
        QFile f(folder->file(QStringLiteral("ComPodesavanja.Ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    pokreni();
    uBuffer(porukaUBufferu("DR1", {{"1", "5.0", ""}}));
    uBuffer(porukaUBufferu("DR2", {{"2", "6.0", ""}}));
    QSignalSpy zatvoren(prozor.get(), &TfrmMain::Zatvoren);
    // The list is empty: no question, the drain and then the backup.
    QVERIFY(zatvori());
    QCOMPARE(zatvoren.size(), 1);
    QCOMPARE(dialogs->texts(), QStringList{kZelvanNeRadi});
    // Both messages became headers, with no patient needed.
    QCOMPARE(jedna(zirevor(), QStringLiteral("SELECT COUNT(*) FROM tblZaglavljeRezultataTestova")).toInt(), 2);
    QCOMPARE(jedna(zirevor(), QStringLiteral("SELECT group_concat(ZRT_CosIdentNo) FROM (SELECT ZRT_CosIdentNo FROM "
                                             "tblZaglavljeRezultataTestova ORDER BY 1)"))
                 .toString(),
             QStringLiteral("DR1,DR2"));
    QCOMPARE(redovaUBufferu(), 0);
    QVERIFY(QFileInfo::exists(folder->file(QStringLiteral("Backup/Zirevor9021.mdb"))));
    QFile f(folder->file(QStringLiteral("ComPodesavanja.Ini")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The port settings are written back unchanged.
    QCOMPARE(f.readAll(), ini);
    // The log shows each drained message once.
    QCOMPARE(prozor->TekstPrijema().count(QStringLiteral(" Primam: ")), 2);
}

void TestVelmarWindow::closingWithArchivingMovesTheDay()
{
    dan(2);
    ArchiveFixture::pacijent(zirevor(), QStringLiteral("ID3"), QStringLiteral("Treci"), QStringLiteral("M"),
                             QDate(1960, 3, 3), false);
    pokreni();
    // A message for ID3 waits in Buffer.mdb when closing starts.
    uBuffer(porukaUBufferu("ID3", {{"1", "5.5", ""}}));
    dialogs->answer(mrYes);
    QVERIFY(zatvori());
    QCOMPARE(dialogs->texts().last(), kPitanjeArhiva);
    QCOMPARE(dialogs->shown.last().kind, mtConfirmation);
    QCOMPARE(dialogs->shown.last().buttons, TMsgDlgButtons(mbYes | mbNo | mbCancel));
    // The buffered message went in before the day moved: three headers archived.
    QCOMPARE(ArchiveFixture::count(folder->file("Arhiva.mdb"), QStringLiteral("ArhivaZRT")), 3);
    QCOMPARE(jedna(zirevor(), QStringLiteral("SELECT COUNT(*) FROM tblZaglavljeRezultataTestova")).toInt(), 0);
    QCOMPARE(redovaUBufferu(), 0);
    // The port settings were stored (there was no file: the design values).
    QFile f(folder->file(QStringLiteral("ComPodesavanja.Ini")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // With no settings file at start, closing writes the design defaults.
    QCOMPARE(f.readAll(), TComPort1::PodrazumevaniIni());
    // The wait message is gone once the window closed.
    QVERIFY(!poruka->isVisible());
}

void TestVelmarWindow::closingQuestionAboutSamplesWithoutPatientIsNotCovered()
{
    dan(1);
    // Nobody is registered under UZ77, so the transfer asks about samples without patient.
    const qint64 bez = ArchiveFixture::zaglavlje(zirevor(), QStringLiteral("UZ77"));
    ArchiveFixture::stavka(zirevor(), bez, QStringLiteral("1"), QStringLiteral("7.7"));
    ArchiveFixture::stavka(zirevor(), bez, QStringLiteral("2"), QStringLiteral("<5"));
    pokreni();
    // Whether "Molim vas sačekajte." (on top of every window) stands over each question.
    QStringList pitanja;
    QList<bool> pokriveno;
    {
        // Answers Yes to each question, and records its text and whether the wait message covers
        // it.
        DialogHandler odgovori([&](const YUDlg::Request& r) {
            pitanja << r.text;
            pokriveno << poruka->isVisible();
            return int(mrYes);
        });
        QVERIFY(zatvori());
    }
    QCOMPARE(pitanja, (QStringList{kPitanjeArhiva, TDMPrebacivanjeUArhivu::PitanjeBezPacijenta().text}));
    // Neither question is covered by the wait message.
    QCOMPARE(pokriveno, (QList<bool>{false, false}));
    // "Da" archives the sample without patient under its number, with both results.
    const QString arhiva = folder->file("Arhiva.mdb");
    // Archived under its sample number, with no patient key.
    QCOMPARE(ArchiveFixture::scalar(arhiva, "SELECT count(*) FROM ArhivaZRT WHERE ZRT_CosIdentNo = 'UZ77' "
                                            "AND PAC_CdiPacijenti IS NULL").toInt(),
             1);
    // Both results, in archive order, the text result "<5" included.
    QCOMPARE(ArchiveFixture::scalar(arhiva, "SELECT group_concat(SRT_CosRezultatTekst, '|') FROM (SELECT "
                                            "SRT_CosRezultatTekst FROM ArhivaSRT WHERE ZRT_CosIdentNo = 'UZ77' "
                                            "ORDER BY ASR_Cdi)").toString(),
             QStringLiteral("7.7|<5"));
    // The working items are gone, those of dan(1) too.
    QCOMPARE(jedna(zirevor(), QStringLiteral("SELECT COUNT(*) FROM tblStavkeRezultataTestova")).toInt(), 0);
}

void TestVelmarWindow::cancelOnTheArchiveQuestionKeepsRunning()
{
    dan(1);
    pokreni();
    uBuffer(porukaUBufferu("C1", {{"1", "5.0", ""}}));
    dialogs->answer(mrCancel);
    // Cancel stops the sequence before anything is done.
    QVERIFY(!zatvori());
    QCOMPARE(dialogs->texts().last(), kPitanjeArhiva);
    QVERIFY(prozor->isVisible());
    QVERIFY(timer1()->isActive());
    QVERIFY(pomTimer()->isActive());
    // The buffered row stays, waiting for the next poll.
    QCOMPARE(redovaUBufferu(), 1);
    QVERIFY(!QFileInfo::exists(folder->file(QStringLiteral("ComPodesavanja.Ini"))));
    QVERIFY(!QFileInfo::exists(folder->file(QStringLiteral("Backup"))));
    QVERIFY(!poruka->isVisible());
}

void TestVelmarWindow::secondCopyEndsAndBringsTheFirstForward()
{
    pokreni();
    // Minimised, so being brought forward is visible.
    prozor->showMinimized();
    QVERIFY(prozor->isMinimized());
    auto* instanca = prozor->findChild<TSamoJednaInstanca*>();
    QSignalSpy aktiviraj(instanca, &TSamoJednaInstanca::Aktiviraj);
    {
        // A second window in the same process finds the lock taken.
        TfrmMain druga;
        QVERIFY(druga.DrugaInstanca());
        // This copy stays without window and never started its intake.
        QVERIFY(!druga.isVisible());
        // The second copy has no worker: its intake never started.
        QVERIFY(!druga.Worker());
        // The global pointer still names the first window.
        QCOMPARE(frmMain, prozor.get());
    }
    // The first window is asked to come forward, and the signal may already have arrived before
    // the wait.
    QVERIFY(aktiviraj.size() > 0 || aktiviraj.wait(10000));
    QVERIFY(!prozor->isMinimized());
    QVERIFY(prozor->isVisible());
}

// Needs a full QApplication, since the tests show windows, send keys and wait for activation.
QTEST_MAIN(TestVelmarWindow)
#include "test_velmar_window.moc"
