// The intake controller without a window, on real database files in a temporary program
// folder: its modes (no tick, no polling and no second transfer while the day moves or the
// program closes), the close that waits for the worker to store what Buffer.mdb held, and
// the dialogs it leaves to the window.
#include "AnalyserMessage.h"
#include "ArchiveFixture.h"
#include "DbConnection.h"
#include "Schema.h"
#include "TestSupport.h"
#include "app/UModeliDana.h"
#include "intake/UKontrolerPrijema.h"
#include "intake/UObradaPrimljenogKodaThread.h"
#include "intake/UPrijemIzBuffera.h"
#include "intake/UProcesPrijemnika.h"

#include <QDir>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {
using Stanje = TKontrolerPrijema::Stanje;

QSqlDatabase zirevor()
{
    return Db::connection(QStringLiteral("Zirevor902.mdb"));
}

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

qint64 headers(const QString& ident)
{
    QSqlQuery q(zirevor());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM tblZaglavljeRezultataTestova WHERE ZRT_CosIdentNo = ?"));
    q.addBindValue(ident);
    return Db::exec(q) && q.next() ? q.value(0).toLongLong() : -1;
}

// The controller as the main window drives it: the day's list, the dialogs answered from a
// script (the cancel choice when it runs out) and recorded.
struct Fixture {
    TestFolder folder;
    // Any dialog shown directly, not through the window, lands here.
    ScriptedDialogs direct;
    TPacijentiModel lista;
    std::unique_ptr<TKontrolerPrijema> k;
    QList<TDijalogPrijema> pitanja;
    QList<int> odgovori;
    PrenosHooks hooks;

    Fixture()
    {
        for (const auto& [name, schema] : {std::pair{"Zirevor902.mdb", Schema::File::Zirevor902},
                                           std::pair{"Buffer.mdb", Schema::File::Buffer},
                                           std::pair{"Arhiva.mdb", Schema::File::Arhiva}})
            folder.createDatabase(QLatin1String(name), int(schema));
        QDir(folder.path()).mkdir(QStringLiteral("Prazne"));
        folder.createDatabase(QStringLiteral("Prazne/Buffer.mdb"), int(Schema::File::Buffer));
        ArchiveFixture::kanal(zirevor(), 1, QStringLiteral("1"), QStringLiteral("GLU"), 1, {{0, 120, 3.9, 6.1, 3.9, 6.1}});

        k = std::make_unique<TKontrolerPrijema>(
            std::make_unique<TProcesPrijemnika>(folder.file(QStringLiteral("nema/Zelvan"))));
        TPrikazPrijema prikaz;
        prikaz.disketa = [] { return 1; };
        prikaz.otvoriListu = [this] { return lista.Otvori(); };
        prikaz.otvoriRezultate = [] { return true; };
        prikaz.prenos = [this] { return hooks; };
        prikaz.lista = &lista;
        k->PoveziPrikaz(std::move(prikaz));
        QObject::connect(k.get(), &TKontrolerPrijema::Pitanje, k.get(), [this](const TDijalogPrijema& d) {
            pitanja << d;
            if (!odgovori.isEmpty())
                k->Odgovori(odgovori.takeFirst());
        });
        QObject::connect(k.get(), &TKontrolerPrijema::ListaZastarela, k.get(), [this] { lista.Otvori(); });
        QObject::connect(k.get(), &TKontrolerPrijema::NovaZaglavlja, k.get(), [this] { lista.Dopuni(); });
    }
    ~Fixture()
    {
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
};

void TestKontrolerPrijema::noTickNoPollingAndNoSecondTransferWhileTheDayMoves()
{
    Fixture f;
    f.pacijentSaRezultatom(QStringLiteral("ID1"));
    f.k->Pokreni();
    QCOMPARE(f.k->TekuceStanje(), Stanje::Prijem);
    QVERIFY(f.polling());
    QCOMPARE(f.lista.rowCount(), 1);
    QSignalSpy log(f.k.get(), &TKontrolerPrijema::Log);
    QSignalSpy zatvori(f.k.get(), &TKontrolerPrijema::ZatvoriProzor);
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
    f.hooks.napredak = [&](int) {
        if (!usred.isEmpty())
            return;
        const Stanje stanje = f.k->TekuceStanje();
        // A timer tick, the worker's idle report, another window's switch and a second
        // press, all delivered while the transfer lets window messages run.
        f.k->Timer1Timer();
        f.k->WMWorkerIdle();
        f.k->UkljuciTajmere();
        f.k->UkljuciTimer1();
        f.k->Arhiviraj();
        const bool zatvoreno = f.k->Zatvori();
        usred.append({stanje, f.k->Prijem()->ZadnjiUzet(), int(log.size()), f.polling(), zatvoreno,
                      f.k->TekuceStanje()});
    };
    f.k->Arhiviraj();

    QCOMPARE(usred.size(), 1);
    QCOMPARE(usred[0].stanje, Stanje::Arhiviranje);
    QCOMPARE(usred[0].uzet, qint64(0));
    QCOMPARE(usred[0].logova, 0);
    QVERIFY(!usred[0].polling);
    QVERIFY(!usred[0].zatvoreno);
    QCOMPARE(usred[0].posleZatvaranja, Stanje::ArhiviranjePaZatvaranje);
    // One transfer; then polling again, and the close that was asked for follows.
    QCOMPARE(ArchiveFixture::count(f.folder.file(QStringLiteral("Arhiva.mdb")), QStringLiteral("ArhivaZRT")), 1);
    QCOMPARE(f.k->TekuceStanje(), Stanje::Prijem);
    QVERIFY(f.k->Timer1()->isActive() && f.k->PomTimer()->isActive());
    QCOMPARE(f.tekstovi(), QStringList{kZelvanNeRadi});
    QVERIFY(zatvori.isEmpty());
    QVERIFY(zatvori.wait(5000));
    // The message waiting in Buffer.mdb is taken by the first tick after the transfer.
    f.k->Timer1Timer();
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
    connect(f.k.get(), &TKontrolerPrijema::ZatvaranjePocinje, this, [&] {
        // The close pressed again and a tick while it runs: the drain alone takes the rows.
        usred << f.k->Zatvori();
        f.k->Timer1Timer();
        usred << (f.k->Prijem()->ZadnjiUzet() != 0);
    });

    QVERIFY(f.k->Zatvori());

    QCOMPARE(usred, (QList<bool>{false, false}));
    // Both messages stored before the program may end, Buffer.mdb emptied.
    QCOMPARE(headers(QStringLiteral("Z1")), qint64(1));
    QCOMPARE(headers(QStringLiteral("Z2")), qint64(1));
    QCOMPARE(ArchiveFixture::count(f.folder.file(QStringLiteral("Buffer.mdb")), QStringLiteral("Buffer")), 0);
    QCOMPARE(f.k->TekuceStanje(), Stanje::Zatvoren);
    QCOMPARE(stanja.last()[0].value<Stanje>(), Stanje::Zatvoren);
    QVERIFY(odbijeno.isEmpty());
    // A late report of the worker does not start polling after the close.
    f.k->WMWorkerIdle();
    f.k->UkljuciTajmere();
    QVERIFY(!f.polling());
    QVERIFY(!f.k->Zatvori());
    QVERIFY(f.direct.shown.isEmpty());
}

void TestKontrolerPrijema::transferQuestionIsLeftToTheWindow_data()
{
    QTest::addColumn<QList<int>>("odgovor");
    QTest::addColumn<bool>("prebaceno");
    QTest::newRow("Yes") << QList<int>{mrOk, mrYes} << true;
    QTest::newRow("No") << QList<int>{mrOk, mrNo} << false;
    QTest::newRow("not answered") << QList<int>{mrOk} << false;
}

void TestKontrolerPrijema::transferQuestionIsLeftToTheWindow()
{
    QFETCH(QList<int>, odgovor);
    QFETCH(bool, prebaceno);
    Fixture f;
    f.pacijentSaRezultatom(QStringLiteral("ID1"));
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
    QCOMPARE(ArchiveFixture::count(f.folder.file(QStringLiteral("Arhiva.mdb")), QStringLiteral("ArhivaZRT")),
             prebaceno ? 2 : 0);
    QCOMPARE(f.lista.rowCount(), prebaceno ? 0 : 2);
    QCOMPARE(zavrseno.size(), 1);
    QVERIFY(f.k->Timer1()->isActive());
    // Asked of the window only: never shown by the logic itself.
    QVERIFY(f.direct.shown.isEmpty());
}

void TestKontrolerPrijema::backlogDrainsOnceInOrderWhileTheLoopTurns_data()
{
    QTest::addColumn<int>("redova");
    QTest::addColumn<bool>("zaostatak");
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
        poslato << QStringLiteral("B%1").arg(i, 4, 10, QLatin1Char('0'));
        uBuffer(poslato.last().toLatin1());
    }

    // Every turn of the event loop, as a window's repaint would get it.
    int okreta = 0;
    QTimer okret;
    okret.setInterval(0);
    connect(&okret, &QTimer::timeout, this, [&] { ++okreta; });
    okret.start();
    QList<int> okretPriPotvrdi;
    QList<qint64> potvrdjeni;
    int dogadjaj = 0;
    int zadnjaPotvrda = 0;
    int zadnjeOsvezavanje = 0;
    connect(f.k.get(), &TKontrolerPrijema::NovaZaglavlja, this, [&] { zadnjeOsvezavanje = ++dogadjaj; });
    bool brziTik = false;
    connect(f.k->Timer1(), &QTimer::timeout, this, [&] { brziTik = brziTik || f.k->Timer1()->interval() == 0; });

    f.k->Pokreni();
    QVERIFY(f.k->Worker());
    connect(f.k->Worker(), &TObradaPrimljenogKodaThread::MessageCommitted, this, [&](qint64 red) {
        potvrdjeni << red;
        okretPriPotvrdi << okreta;
        zadnjaPotvrda = ++dogadjaj;
    });
    QTRY_COMPARE_WITH_TIMEOUT(potvrdjeni.size(), redova, 120000);
    QTRY_COMPARE_WITH_TIMEOUT(ArchiveFixture::count(f.folder.file(QStringLiteral("Buffer.mdb")), QStringLiteral("Buffer")),
                              0, 10000);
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

QTEST_MAIN(TestKontrolerPrijema)
#include "test_kontroler_prijema.moc"
