// The intake controller without a window, on real database files in a temporary program
// folder: its modes (no tick, no polling and no second transfer while the day moves or the
// program closes), the pauses other windows hold it with, the watchdog, the drain of a
// backlog, the close that waits for the worker to store what Buffer.mdb held, the disk set
// and the log it keeps, and the questions it puts to its asker.
#include "AnalyserMessage.h"
#include "ArchiveFixture.h"
#include "DbConnection.h"
#include "Schema.h"
#include "TestSupport.h"
#include "day/UModeliDana.h"
#include "intake/UKontrolerPrijema.h"
#include "intake/UPauzaPrijema.h"
#include "intake/UObradaPrimljenogKodaThread.h"
#include "intake/UPrijemIzBuffera.h"
#include "intake/UProcesPrijemnika.h"

#include <QDir>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
using Stanje = TKontrolerPrijema::Stanje;

// The named connection to Zirevor902.mdb in the fixture's folder, which the checks query directly.
QSqlDatabase zirevor()
{
    return Db::connection(QStringLiteral("Zirevor902.mdb"));
}

// Stores one Hitachi frame, ended by ETX and holding a single item on channel 1, as a new Buffer
// row; on a fresh file the rows get ids 1, 2 and so on, which the backlog test relies on. qFatal
// ends the run because every caller needs the row to be there.
void uBuffer(const QByteArray& ident)
{
    AnalyserMessage::Fields f;
    f.sample = "12";
    f.position = "3";
    f.ident = ident;
    f.items = {{"1", "5.0", ""}};
    QSqlQuery q(Db::connection(QStringLiteral("Buffer.mdb")));
    q.prepare(QStringLiteral("INSERT INTO Buffer (BUF_DssCode) VALUES (?)"));
    q.addBindValue(QString::fromLatin1(AnalyserMessage::frame(f, QByteArray(1, '\x03'))));
    if (!Db::exec(q))
        qFatal("%s", qPrintable(Db::describeFailure(q)));
}

// Returns -1 when the query fails, so a failure is never mistaken for zero headers.
qint64 headers(const QString& ident)
{
    QSqlQuery q(zirevor());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM tblZaglavljeRezultataTestova WHERE ZRT_CosIdentNo = ?"));
    q.addBindValue(ident);
    return Db::exec(q) && q.next() ? q.value(0).toLongLong() : -1;
}

// The window's side of the questions: answered from a script (the cancel choice, as Esc
// gives it, when it runs out) and recorded.
struct Pitanja : TPitanjaPrijema {
    QList<TDijalogPrijema> pitanja;
    QList<int> odgovori;
    bool duplikatiNaEkranu = false;

    // Records every question, then answers from the script in order; once the script is empty it
    // gives the dialog's cancel choice, or mrOk when the dialog offers none.
    int Pitaj(const TDijalogPrijema& d) override
    {
        pitanja << d;
        if (!odgovori.isEmpty())
            return odgovori.takeFirst();
        const int cancel = YUDlg::cancelButton(d.buttons);
        return cancel >= 0 ? YUDlg::buttonResult(cancel) : int(mrOk);
    }
    bool DuplikatiNaEkranu() const override { return duplikatiNaEkranu; }
};

// The controller as the main window drives it: the day's lists, disk set 1, the asker.
struct Fixture {
    // As the first member it is destroyed last, so its files outlive everything that uses them.
    TestFolder folder;
    // Any dialog shown directly, not through the asker, lands here.
    ScriptedDialogs direct;
    TPacijentiModel lista;
    TRezultatiModel rezultati;
    // Declared before the asker, so by member order the asker would be destroyed first; the
    // destructor therefore resets the controller explicitly while the asker still exists.
    std::unique_ptr<TKontrolerPrijema> k;
    Pitanja asker;
    // Aliases into the asker, so tests script it and read it through the fixture.
    QList<TDijalogPrijema>& pitanja = asker.pitanja;
    QList<int>& odgovori = asker.odgovori;

    Fixture()
    {
        for (const auto& [name, schema] : {std::pair{"Zirevor902.mdb", Schema::File::Zirevor902},
                                           std::pair{"Buffer.mdb", Schema::File::Buffer},
                                           std::pair{"Arhiva.mdb", Schema::File::Arhiva}})
            folder.createDatabase(QLatin1String(name), int(schema));
        // An empty Buffer file kept in Prazne, next to the one in use.
        QDir(folder.path()).mkdir(QStringLiteral("Prazne"));
        folder.createDatabase(QStringLiteral("Prazne/Buffer.mdb"), int(Schema::File::Buffer));
        // Channel 1 has the abbreviation GLU on disk set 1 and CHOL on disk set 3;
        // diskSetAndLogAreKeptByTheController checks which one a stored item joins to.
        ArchiveFixture::kanal(zirevor(), 1, QStringLiteral("1"), QStringLiteral("GLU"), 1, {{0, 120, 3.9, 6.1, 3.9, 6.1}});
        ArchiveFixture::kanal(zirevor(), 3, QStringLiteral("1"), QStringLiteral("CHOL"), 1, {{0, 120, 3.0, 5.2, 3.0, 5.2}});

        // The receiver path names a folder that does not exist, so start-up asks kZelvanNeRadi,
        // the first question the tests see.
        k = std::make_unique<TKontrolerPrijema>(
            std::make_unique<TProcesPrijemnika>(folder.file(QStringLiteral("nema/Zelvan"))));
        k->PoveziDan(&lista, &rezultati);
        k->PostaviDisketu(1);
        k->PostaviPitanja(&asker);
        // These stand in for the main window: a stale list is reopened, and new headers are
        // appended.
        QObject::connect(k.get(), &TKontrolerPrijema::ListaZastarela, k.get(), [this] { lista.Otvori(); });
        QObject::connect(k.get(), &TKontrolerPrijema::NovaZaglavlja, k.get(), [this] { lista.Dopuni(); });
    }
    ~Fixture()
    {
        // The controller goes first, then the named connections, while the folder still exists.
        k.reset();
        for (const char* f : {"Zirevor902.mdb", "Buffer.mdb", "Arhiva.mdb"})
            Db::close(QLatin1String(f));
    }

    QStringList tekstovi() const
    {
        QStringList out;
        for (const TDijalogPrijema& d : pitanja)
            out << d.text;
        return out;
    }
    void pacijentSaRezultatom(const QString& ident)
    {
        ArchiveFixture::pacijent(zirevor(), ident, QStringLiteral("P") + ident, QStringLiteral("Z"), QDate(1970, 1, 1),
                                 false);
        ArchiveFixture::stavka(zirevor(), ArchiveFixture::zaglavlje(zirevor(), ident), QStringLiteral("1"),
                               QStringLiteral("5.5"));
    }
    // Either timer running counts as polling.
    bool polling() const { return k->Timer1()->isActive() || k->PomTimer()->isActive(); }
};

const QString kZelvanNeRadi = QStringLiteral("Ne mogu da pokrenem proces Zelvan!");
} // namespace

class TestKontrolerPrijema : public QObject
{
    Q_OBJECT
private slots:
    void noTickNoPollingAndNoSecondTransferWhileTheDayMoves();
    void closeWaitsForTheWorkerToStoreTheBuffer();
    void transferQuestionIsLeftToTheWindow_data();
    void transferQuestionIsLeftToTheWindow();
    void backlogDrainsOnceInOrderWhileTheLoopTurns_data();
    void backlogDrainsOnceInOrderWhileTheLoopTurns();
    void pausesHoldTheIntakeWhileTheyLive_data();
    void pausesHoldTheIntakeWhileTheyLive();
    void nothingSwitchesPollingOnUnderAPause_data();
    void nothingSwitchesPollingOnUnderAPause();
    void watchdogRestartsPollingOnlyWhereItMay_data();
    void watchdogRestartsPollingOnlyWhereItMay();
    void closeAsksTheAsker_data();
    void closeAsksTheAsker();
    void diskSetAndLogAreKeptByTheController_data();
    void diskSetAndLogAreKeptByTheController();
};

void TestKontrolerPrijema::noTickNoPollingAndNoSecondTransferWhileTheDayMoves()
{
    Fixture f;
    // One patient with a result gives the day one list row and one header to transfer.
    f.pacijentSaRezultatom(QStringLiteral("ID1"));
    f.k->Pokreni();
    QCOMPARE(f.k->TekuceStanje(), Stanje::Prijem);
    QVERIFY(f.polling());
    QCOMPARE(f.lista.rowCount(), 1);
    QSignalSpy log(f.k.get(), &TKontrolerPrijema::Log);
    QSignalSpy zatvori(f.k.get(), &TKontrolerPrijema::ZatvoriProzor);
    // Left waiting in Buffer.mdb; it must not be taken while the transfer runs.
    uBuffer("ZA1");

    struct Usred {
        Stanje stanje;
        qint64 uzet;
        int logova;
        bool polling;
        bool zatvoreno;
        Stanje posleZatvaranja;
    };
    QList<Usred> usred;
    // Acts on the first progress report only, while the transfer is under way and window messages
    // are being delivered.
    connect(f.k.get(), &TKontrolerPrijema::PrenosNapreduje, this, [&] {
        if (!usred.isEmpty())
            return;
        const Stanje stanje = f.k->TekuceStanje();
        // A timer tick, the worker's idle report, another window's pause ending and a
        // second press, all delivered while the transfer lets window messages run.
        f.k->Timer1Timer();
        f.k->WMWorkerIdle();
        // A pause made and released at once, as another window ending its hold would do.
        TPauzaPrijema(f.k.get(), TPauzaPrijema::Obim::Tajmeri).Pusti();
        f.k->NastaviProzivanje();
        f.k->Arhiviraj();
        const bool zatvoreno = f.k->Zatvori();
        // Records what the nested calls left behind: the state before them, the last row taken,
        // the log lines, polling, Zatvori's result and the state after.
        usred.append({stanje, f.k->Prijem()->ZadnjiUzet(), int(log.size()), f.polling(), zatvoreno,
                      f.k->TekuceStanje()});
    });
    f.k->Arhiviraj();

    QCOMPARE(usred.size(), 1);
    QCOMPARE(usred[0].stanje, Stanje::Arhiviranje);
    // Nothing was taken from Buffer.mdb, nothing was logged and nothing polled during the
    // transfer. Zatvori was refused but turned the state into a close queued behind the transfer.
    QCOMPARE(usred[0].uzet, qint64(0));
    QCOMPARE(usred[0].logova, 0);
    QVERIFY(!usred[0].polling);
    QVERIFY(!usred[0].zatvoreno);
    QCOMPARE(usred[0].posleZatvaranja, Stanje::ArhiviranjePaZatvaranje);
    // One transfer; then polling again, and the close that was asked for follows.
    QCOMPARE(ArchiveFixture::count(f.folder.file(QStringLiteral("Arhiva.mdb")), QStringLiteral("ArhivaZRT")), 1);
    QCOMPARE(f.k->TekuceStanje(), Stanje::Prijem);
    QVERIFY(f.k->Timer1()->isActive() && f.k->PomTimer()->isActive());
    // Only the start-up question was asked; neither the second press nor the queued close asked
    // anything.
    QCOMPARE(f.tekstovi(), QStringList{kZelvanNeRadi});
    // ZatvoriProzor has not been emitted by the time Arhiviraj returns; it comes later, within
    // five seconds.
    QVERIFY(zatvori.isEmpty());
    QVERIFY(zatvori.wait(5000));
    // The message waiting in Buffer.mdb is taken by the first tick after the transfer.
    f.k->Timer1Timer();
    // Buffer row 1 is now the last one taken.
    QCOMPARE(f.k->Prijem()->ZadnjiUzet(), qint64(1));
    QVERIFY(f.direct.shown.isEmpty());
}

void TestKontrolerPrijema::closeWaitsForTheWorkerToStoreTheBuffer()
{
    Fixture f;
    f.k->Pokreni();
    uBuffer("Z1");
    uBuffer("Z2");
    QSignalSpy stanja(f.k.get(), &TKontrolerPrijema::StanjePromenjeno);
    QSignalSpy odbijeno(f.k.get(), &TKontrolerPrijema::ZatvaranjeOdbijeno);
    QList<bool> usred;
    // Fires while the close drains Buffer.mdb.
    connect(f.k.get(), &TKontrolerPrijema::ZatvaranjePocinje, this, [&] {
        // The close pressed again and a tick while it runs: the drain alone takes the rows.
        usred << f.k->Zatvori();
        f.k->Timer1Timer();
        // Stays false because the tick took nothing and ZadnjiUzet remained 0.
        usred << (f.k->Prijem()->ZadnjiUzet() != 0);
    });

    // Returns only once both rows are stored, since the counts below are read without waiting.
    QVERIFY(f.k->Zatvori());

    QCOMPARE(usred, (QList<bool>{false, false}));
    // Both messages stored before the program may end, Buffer.mdb emptied.
    QCOMPARE(headers(QStringLiteral("Z1")), qint64(1));
    QCOMPARE(headers(QStringLiteral("Z2")), qint64(1));
    QCOMPARE(ArchiveFixture::count(f.folder.file(QStringLiteral("Buffer.mdb")), QStringLiteral("Buffer")), 0);
    QCOMPARE(f.k->TekuceStanje(), Stanje::Zatvoren);
    // The last state announced is Zatvoren.
    QCOMPARE(stanja.last()[0].value<Stanje>(), Stanje::Zatvoren);
    QVERIFY(odbijeno.isEmpty());
    // A late report of the worker, or a pause ending, does not start polling after the close.
    f.k->WMWorkerIdle();
    TPauzaPrijema(f.k.get(), TPauzaPrijema::Obim::Tajmeri).Pusti();
    QVERIFY(!f.polling());
    // A second close after the first one has finished is refused.
    QVERIFY(!f.k->Zatvori());
    QVERIFY(f.direct.shown.isEmpty());
}

void TestKontrolerPrijema::transferQuestionIsLeftToTheWindow_data()
{
    QTest::addColumn<QList<int>>("odgovor");
    QTest::addColumn<bool>("prebaceno");
    // The first answer goes to the start-up kZelvanNeRadi question and the second to the transfer
    // question.
    QTest::newRow("Yes") << QList<int>{mrOk, mrYes} << true;
    QTest::newRow("No") << QList<int>{mrOk, mrNo} << false;
    // The script runs out, so the asker gives the dialog's cancel choice; as with No, nothing is
    // transferred.
    QTest::newRow("closed with Esc") << QList<int>{mrOk} << false;
}

void TestKontrolerPrijema::transferQuestionIsLeftToTheWindow()
{
    QFETCH(QList<int>, odgovor);
    QFETCH(bool, prebaceno);
    Fixture f;
    f.pacijentSaRezultatom(QStringLiteral("ID1"));
    // Makes a header with no patient row, which is what brings up the question.
    ArchiveFixture::zaglavlje(zirevor(), QStringLiteral("BEZ")); // a header without patient
    f.odgovori = odgovor;
    f.k->Pokreni();
    QSignalSpy zavrseno(f.k.get(), &TKontrolerPrijema::ArhiviranjeZavrseno);

    f.k->Arhiviraj();

    QCOMPARE(f.pitanja.size(), 2);
    QCOMPARE(f.pitanja[1].text, TDMPrebacivanjeUArhivu::PitanjeBezPacijenta().text);
    QVERIFY(f.pitanja[1].text.startsWith(QStringLiteral("Postoje rezultati uzoraka za čiji broj nije unet pacijent")));
    QCOMPARE(f.pitanja[1].kind, mtInformation);
    QCOMPARE(f.pitanja[1].buttons, TMsgDlgButtons(mbYes | mbNo));
    // Yes moves both headers, ID1's and BEZ's; No moves neither, so the list still shows both.
    QCOMPARE(ArchiveFixture::count(f.folder.file(QStringLiteral("Arhiva.mdb")), QStringLiteral("ArhivaZRT")),
             prebaceno ? 2 : 0);
    QCOMPARE(f.lista.rowCount(), prebaceno ? 0 : 2);
    QCOMPARE(zavrseno.size(), 1);
    // Polling runs again after the transfer, whatever the answer.
    QVERIFY(f.k->Timer1()->isActive());
    // Asked of the window only: never shown by the logic itself.
    QVERIFY(f.direct.shown.isEmpty());
}

void TestKontrolerPrijema::backlogDrainsOnceInOrderWhileTheLoopTurns_data()
{
    QTest::addColumn<int>("redova");
    QTest::addColumn<bool>("zaostatak");
    // A single row is taken at the steady pace; two or more make a backlog, for which Timer1 ticks
    // with a zero interval.
    QTest::newRow("one row: steady pace") << 1 << false;
    QTest::newRow("two rows") << 2 << true;
    QTest::newRow("backlog of 300 rows") << 300 << true;
}

void TestKontrolerPrijema::backlogDrainsOnceInOrderWhileTheLoopTurns()
{
    QFETCH(int, redova);
    QFETCH(bool, zaostatak);
    Fixture f;
    QStringList poslato;
    for (int i = 1; i <= redova; ++i) {
        // Idents are zero-padded to four digits, e.g. i = 7 gives "B0007".
        poslato << QStringLiteral("B%1").arg(i, 4, 10, QLatin1Char('0'));
        uBuffer(poslato.last().toLatin1());
    }

    // Every turn of the event loop, as a window's repaint would get it.
    int okreta = 0;
    // A zero-interval timer fires once per event-loop turn, so okreta counts the turns.
    QTimer okret;
    okret.setInterval(0);
    connect(&okret, &QTimer::timeout, this, [&] { ++okreta; });
    okret.start();
    QList<int> okretPriPotvrdi;
    QList<qint64> potvrdjeni;
    int dogadjaj = 0;
    int zadnjaPotvrda = 0;
    int zadnjeOsvezavanje = 0;
    // A shared counter orders commits against list refreshes, because the last refresh must come
    // after the last commit.
    connect(f.k.get(), &TKontrolerPrijema::NovaZaglavlja, this, [&] { zadnjeOsvezavanje = ++dogadjaj; });
    bool brziTik = false;
    // Becomes true once any Timer1 tick fires with a zero interval, and then stays true.
    connect(f.k->Timer1(), &QTimer::timeout, this, [&] { brziTik = brziTik || f.k->Timer1()->interval() == 0; });

    f.k->Pokreni();
    QVERIFY(f.k->Worker());
    connect(f.k->Worker(), &TObradaPrimljenogKodaThread::MessageCommitted, this, [&](qint64 red) {
        potvrdjeni << red;
        okretPriPotvrdi << okreta;
        zadnjaPotvrda = ++dogadjaj;
    });
    // The wide timeout is for the 300-row backlog.
    QTRY_COMPARE_WITH_TIMEOUT(potvrdjeni.size(), redova, 120000);
    QTRY_COMPARE_WITH_TIMEOUT(ArchiveFixture::count(f.folder.file(QStringLiteral("Buffer.mdb")), QStringLiteral("Buffer")),
                              0, 10000);
    // The list refresh after the last commit may lag behind it, so the test waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(zadnjeOsvezavanje > zadnjaPotvrda, 10000);

    // Each message once, in the order of its rows, the watermark on the last.
    QStringList zaglavlja;
    QSqlQuery q(zirevor());
    QVERIFY(q.exec(QStringLiteral("SELECT ZRT_CosIdentNo FROM tblZaglavljeRezultataTestova "
                                  "ORDER BY ZRT_CdiZaglavljeRezultataTestova")));
    while (q.next())
        zaglavlja << q.value(0).toString();
    QCOMPARE(zaglavlja, poslato);
    for (int i = 0; i < redova; ++i)
        QCOMPARE(potvrdjeni[i], qint64(i + 1));
    // Row 1 of tblPrijemBuffer holds the id of the last Buffer row stored, which here equals the
    // row count.
    QVERIFY(q.exec(QStringLiteral("SELECT PRB_CdiBufferZadnji FROM tblPrijemBuffer WHERE PRB_Cdi = 1")) && q.next());
    QCOMPARE(q.value(0).toLongLong(), qint64(redova));
    // The loop turned between any two stored messages: the window is never held by the drain.
    for (int i = 1; i < okretPriPotvrdi.size(); ++i)
        QVERIFY2(okretPriPotvrdi[i] > okretPriPotvrdi[i - 1], qPrintable(QString::number(i)));
    // A backlog is taken without waiting out the interval; once caught up the pace is the
    // steady one again.
    QCOMPARE(brziTik, zaostatak);
    QCOMPARE(f.k->Timer1()->interval(), TPrijemIzBuffera::kIntervalMs);
    QVERIFY(f.direct.shown.isEmpty());
}

using Obim = TPauzaPrijema::Obim;

void TestKontrolerPrijema::pausesHoldTheIntakeWhileTheyLive_data()
{
    QTest::addColumn<QList<Obim>>("pauze");  // made in this order
    QTest::addColumn<bool>("timer1Dok");     // Timer1 runs while all live
    QTest::addColumn<bool>("pomTimerDok");   // and the watchdog
    QTest::addColumn<int>("pustenih");       // the first ones that end
    QTest::addColumn<bool>("timer1Posle");   // then
    QTest::addColumn<bool>("pomTimerPosle");
    // Prozivanje stops Timer1 only and leaves the watchdog running; Tajmeri and Prijemnik stop
    // both. With two pauses, releasing the first leaves the second one's hold in place.
    QTest::newRow("polling only") << QList<Obim>{Obim::Prozivanje} << false << true << 1 << true << true;
    QTest::newRow("both timers") << QList<Obim>{Obim::Tajmeri} << false << false << 1 << true << true;
    QTest::newRow("timers and receiver") << QList<Obim>{Obim::Prijemnik} << false << false << 1 << true << true;
    QTest::newRow("two windows, the first done") << QList<Obim>{Obim::Tajmeri, Obim::Tajmeri} << false << false << 1
                                                 << false << false;
    QTest::newRow("timers done, polling still held") << QList<Obim>{Obim::Tajmeri, Obim::Prozivanje} << false << false
                                                     << 1 << false << true;
    QTest::newRow("polling done, timers still held") << QList<Obim>{Obim::Prozivanje, Obim::Tajmeri} << false << false
                                                     << 1 << false << false;
    QTest::newRow("receiver done, polling still held") << QList<Obim>{Obim::Prijemnik, Obim::Prozivanje} << false
                                                       << false << 1 << false << true;
}

void TestKontrolerPrijema::pausesHoldTheIntakeWhileTheyLive()
{
    QFETCH(QList<Obim>, pauze);
    QFETCH(bool, timer1Dok);
    QFETCH(bool, pomTimerDok);
    QFETCH(int, pustenih);
    QFETCH(bool, timer1Posle);
    QFETCH(bool, pomTimerPosle);
    Fixture f;
    // Before start-up a pause has nothing to hold and lets nothing on.
    {
        // Counted even before start-up, though there are no running timers to stop.
        TPauzaPrijema ranije(f.k.get(), Obim::Tajmeri);
        QCOMPARE(f.k->BrojPauza(Obim::Tajmeri), 1);
    }
    // Its end started nothing, because Pokreni had not run.
    QVERIFY(!f.polling());
    QCOMPARE(f.k->BrojPauza(Obim::Tajmeri), 0);
    f.k->Pokreni();
    QVERIFY(f.k->Timer1()->isActive() && f.k->PomTimer()->isActive());

    std::vector<TPauzaPrijema> drzi;
    for (const Obim o : pauze)
        drzi.emplace_back(f.k.get(), o);
    QCOMPARE(f.k->Timer1()->isActive(), timer1Dok);
    QCOMPARE(f.k->PomTimer()->isActive(), pomTimerDok);
    // Counts only pauses of the first one's scope, e.g. {Tajmeri, Tajmeri} gives 2.
    QCOMPARE(f.k->BrojPauza(pauze.first()), int(std::count(pauze.begin(), pauze.end(), pauze.first())));

    for (int i = 0; i < pustenih; ++i)
        drzi[std::size_t(i)].Pusti();
    QCOMPARE(f.k->Timer1()->isActive(), timer1Posle);
    QCOMPARE(f.k->PomTimer()->isActive(), pomTimerPosle);

    // A pause moved on is still one pause; the last one gone lets the intake go on.
    TPauzaPrijema premestena = std::move(drzi.back());
    const bool josDrzi = premestena.Drzi();
    // The moved-from pause no longer holds anything.
    QVERIFY(!drzi.back().Drzi());
    QCOMPARE(josDrzi, pustenih < int(pauze.size()));
    // Destroys the released and moved-from pauses; none of them may end the hold that premestena
    // still has.
    drzi.clear();
    if (josDrzi) {
        QVERIFY(!f.k->Timer1()->isActive());
        // With one pause still holding, the watchdog runs only if that pause is a polling pause.
        QCOMPARE(f.k->PomTimer()->isActive(), pauze.back() == Obim::Prozivanje);
    }
    // The last pause ending restarts both timers.
    premestena.Pusti();
    premestena.Pusti(); // a second end does nothing
    QVERIFY(f.k->Timer1()->isActive() && f.k->PomTimer()->isActive());
    for (const Obim o : {Obim::Prozivanje, Obim::Tajmeri, Obim::Prijemnik})
        QCOMPARE(f.k->BrojPauza(o), 0);
}

void TestKontrolerPrijema::nothingSwitchesPollingOnUnderAPause_data()
{
    QTest::addColumn<QString>("dogadjaj");
    // Each row delivers one event while a Tajmeri pause is held.
    for (const char* d : {"tick", "watchdog", "idle report", "duplicate stored", "polling asked for", "transfer"})
        QTest::newRow(d) << QString::fromLatin1(d);
}

void TestKontrolerPrijema::nothingSwitchesPollingOnUnderAPause()
{
    QFETCH(QString, dogadjaj);
    Fixture f;
    f.k->Pokreni();
    QSignalSpy zavrseno(f.k.get(), &TKontrolerPrijema::ArhiviranjeZavrseno);
    {
        TPauzaPrijema pauza(f.k.get(), Obim::Tajmeri);
        if (dogadjaj == QLatin1String("tick"))
            f.k->Timer1Timer();
        else if (dogadjaj == QLatin1String("watchdog"))
            f.k->PomTimerTimer();
        else if (dogadjaj == QLatin1String("idle report"))
            f.k->WMWorkerIdle();
        else if (dogadjaj == QLatin1String("duplicate stored"))
            f.k->WMDuplicateStored();
        else if (dogadjaj == QLatin1String("polling asked for"))
            f.k->NastaviProzivanje();
        else
            f.k->Arhiviraj();
        QVERIFY2(!f.polling(), qPrintable(dogadjaj));
        // The transfer still runs to its end under the pause; only polling stays off.
        QCOMPARE(zavrseno.size(), dogadjaj == QLatin1String("transfer") ? 1 : 0);
    }
    // The pause ended when its scope closed, which restarted both timers and left the state at
    // Prijem.
    QVERIFY(f.k->Timer1()->isActive() && f.k->PomTimer()->isActive());
    QCOMPARE(f.k->TekuceStanje(), Stanje::Prijem);
}

void TestKontrolerPrijema::watchdogRestartsPollingOnlyWhereItMay_data()
{
    QTest::addColumn<QString>("stanje");
    QTest::addColumn<bool>("sledeciRed"); // a message waits in the worker's queue
    QTest::addColumn<bool>("timer1");
    // "stopped" only stops Timer1, as if polling had ended; "held" keeps a Prozivanje pause;
    // "closed" runs Zatvori first.
    QTest::newRow("polling stopped, worker asleep") << "stopped" << false << true;
    QTest::newRow("a message left asleep") << "stopped" << true << true;
    QTest::newRow("polling held by a window") << "held" << false << false;
    QTest::newRow("program closed") << "closed" << false << false;
}

void TestKontrolerPrijema::watchdogRestartsPollingOnlyWhereItMay()
{
    QFETCH(QString, stanje);
    QFETCH(bool, sledeciRed);
    QFETCH(bool, timer1);
    Fixture f;
    f.k->Pokreni();
    // After start-up with nothing in Buffer.mdb, the worker is suspended.
    QVERIFY(f.k->Worker() && f.k->Worker()->IsSuspended());
    QSignalSpy sacuvano(f.k->Worker(), &TObradaPrimljenogKodaThread::MessageCommitted);
    // Holds nothing unless assigned; it lives to the end of the function, so the held row stays
    // held through the watchdog.
    TPauzaPrijema pauza;
    if (stanje == QLatin1String("held"))
        pauza = TPauzaPrijema(f.k.get(), Obim::Prozivanje);
    else if (stanje == QLatin1String("closed"))
        QVERIFY(f.k->Zatvori());
    // Simulates polling that has stopped.
    f.k->Timer1()->stop();
    if (sledeciRed) {
        // Handed over, but the wake was lost: only the watchdog can find it.
        uBuffer("W1");
        // The tick hands the row to the worker; suspending it again and stopping Timer1 leaves the
        // row with no wake.
        f.k->Timer1Timer();
        f.k->Worker()->Suspend();
        f.k->Timer1()->stop();
    }
    // Must restart Timer1 only in the stopped rows; in the held and closed rows it stays off.
    f.k->PomTimerTimer();
    QCOMPARE(f.k->Timer1()->isActive(), timer1);
    // In this row the watchdog also gets the waiting message stored.
    if (sledeciRed)
        QTRY_COMPARE_WITH_TIMEOUT(headers(QStringLiteral("W1")), qint64(1), 10000);
}

void TestKontrolerPrijema::closeAsksTheAsker_data()
{
    QTest::addColumn<bool>("danSaRezultatima");
    QTest::addColumn<int>("redovaUBufferu");
    QTest::addColumn<bool>("duplikatiNaEkranu");
    QTest::addColumn<bool>("saPitaocem");
    QTest::addColumn<QList<int>>("odgovori");
    QTest::addColumn<QStringList>("pitanja");
    QTest::addColumn<bool>("zatvara");
    QTest::addColumn<int>("arhivirano");
    const QString arhiva = QStringLiteral("Da li želite pre izlaska da prebacim podatke u arhivu?");
    const QString buffer = QStringLiteral("Buffer nije prazan! Ukoliko izađete moguće je da će neki podaci biti "
                                          "izgubljeni.\rDa li ste sigurni?");
    // An empty day asks nothing. A day with results asks about archiving, and Cancel keeps the
    // program open. With no asker the close is refused without a question. Rows in Buffer.mdb
    // bring the buffer question, and No stays. Held duplicates refuse the close with no question.
    QTest::newRow("empty day: nothing asked") << false << 0 << false << true << QList<int>{} << QStringList{} << true << 0;
    QTest::newRow("day kept") << true << 0 << false << true << QList<int>{mrNo} << QStringList{arhiva} << true << 0;
    QTest::newRow("day archived") << true << 0 << false << true << QList<int>{mrYes} << QStringList{arhiva} << true
                                  << 1;
    QTest::newRow("closing cancelled") << true << 0 << false << true << QList<int>{mrCancel} << QStringList{arhiva}
                                       << false << 0;
    QTest::newRow("nobody to ask: cancelled") << true << 0 << false << false << QList<int>{} << QStringList{} << false
                                              << 0;
    QTest::newRow("rows waiting, stay") << false << 3 << false << true << QList<int>{mrNo} << QStringList{buffer}
                                        << false << 0;
    QTest::newRow("rows waiting, leave") << false << 3 << false << true << QList<int>{mrYes} << QStringList{buffer}
                                         << true << 0;
    QTest::newRow("held duplicates on screen") << false << 0 << true << true << QList<int>{} << QStringList{} << false
                                               << 0;
}

void TestKontrolerPrijema::closeAsksTheAsker()
{
    QFETCH(bool, danSaRezultatima);
    QFETCH(int, redovaUBufferu);
    QFETCH(bool, duplikatiNaEkranu);
    QFETCH(bool, saPitaocem);
    QFETCH(QList<int>, odgovori);
    QFETCH(QStringList, pitanja);
    QFETCH(bool, zatvara);
    QFETCH(int, arhivirano);
    Fixture f;
    if (danSaRezultatima)
        f.pacijentSaRezultatom(QStringLiteral("ID1"));
    f.k->Pokreni();
    // Asked at start-up: the receiver of this folder does not run.
    QCOMPARE(f.tekstovi(), QStringList{kZelvanNeRadi});
    // Dropped so that only the close questions are compared.
    f.pitanja.clear();
    if (!saPitaocem)
        f.k->PostaviPitanja(nullptr);
    f.asker.duplikatiNaEkranu = duplikatiNaEkranu;
    f.odgovori = odgovori;
    // Three rows get the idents R0, R1 and R2.
    for (int i = 0; i < redovaUBufferu; ++i)
        uBuffer(QByteArray("R") + QByteArray::number(i));
    QSignalSpy odbijeno(f.k.get(), &TKontrolerPrijema::ZatvaranjeOdbijeno);

    QCOMPARE(f.k->Zatvori(), zatvara);

    QCOMPARE(f.tekstovi(), pitanja);
    QCOMPARE(f.k->TekuceStanje(), zatvara ? Stanje::Zatvoren : Stanje::Prijem);
    QCOMPARE(ArchiveFixture::count(f.folder.file(QStringLiteral("Arhiva.mdb")), QStringLiteral("ArhivaZRT")),
             arhivirano);
    // Refused once the drain ran: the window stays and so does the intake.
    QCOMPARE(odbijeno.size(), duplikatiNaEkranu ? 1 : 0);
    // Polling goes on exactly when the program stays open.
    QCOMPARE(f.polling(), !zatvara);
    // Never shown by the controller itself, with or without an asker.
    QVERIFY(f.direct.shown.isEmpty());
}

void TestKontrolerPrijema::diskSetAndLogAreKeptByTheController_data()
{
    QTest::addColumn<int>("disketa");
    QTest::addColumn<QString>("skracenica");
    QTest::newRow("disk set 1") << 1 << "GLU";
    QTest::newRow("disk set 3") << 3 << "CHOL";
}

void TestKontrolerPrijema::diskSetAndLogAreKeptByTheController()
{
    QFETCH(int, disketa);
    QFETCH(QString, skracenica);
    Fixture f;
    f.k->Pokreni();
    QSignalSpy log(f.k.get(), &TKontrolerPrijema::Log);
    // Changed after start-up, the disk set still applies to the next message stored.
    f.k->PostaviDisketu(disketa);
    QCOMPARE(f.k->Disketa(), disketa);
    uBuffer("D1");
    // One tick hands the row over; the worker stores it asynchronously, hence the wait.
    f.k->Timer1Timer();
    QTRY_COMPARE_WITH_TIMEOUT(headers(QStringLiteral("D1")), qint64(1), 10000);
    QSqlQuery q(zirevor());
    // Joins each item to the channel list on channel and disk set, so the abbreviation shows which
    // disk set the item was stored under.
    QVERIFY(q.exec(QStringLiteral("SELECT s.SRT_OpiDisketa, k.SFK_CosSkracenica FROM tblStavkeRezultataTestova s "
                                  "JOIN tblSifrarnikKanala k ON k.SFK_CosKanal = s.SRT_CosKanal "
                                  "AND k.SFK_OpiDisketa = s.SRT_OpiDisketa")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), disketa);
    QCOMPARE(q.value(1).toString(), skracenica);
    // The log it keeps is what it announced, line by line.
    QStringList najavljeno;
    // Each Log emission carries a list of lines, and joined in order they must equal LogPrijema.
    for (const QList<QVariant>& l : log)
        najavljeno += l[0].toStringList();
    QVERIFY(!najavljeno.isEmpty());
    QCOMPARE(f.k->LogPrijema(), najavljeno);
    // The received frame and the reply sent are logged with control bytes written as bracketed
    // tokens.
    QVERIFY(najavljeno.join(QLatin1Char('\n')).contains(QStringLiteral(" Primam: [STX]")));
    QVERIFY(najavljeno.join(QLatin1Char('\n')).contains(QStringLiteral(" Šaljem: [STX]>[ETX]")));
}

QTEST_MAIN(TestKontrolerPrijema)
#include "test_kontroler_prijema.moc"
