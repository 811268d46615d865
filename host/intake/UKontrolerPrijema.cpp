#include "intake/UKontrolerPrijema.h"

#include "AtomicFile.h"
#include "DbConnection.h"
#include "ErrorLog.h"
#include "ProgramFolder.h"
#include "RegularFile.h"
#include "database/UDataModule.h"
#include "database/UDatotekeBaze.h"
#include "intake/UGlobal.h"
#include "intake/UObradaPrimljenogKodaThread.h"
#include "intake/UPrijemIzBuffera.h"
#include "intake/UProcesPrijemnika.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTime>
#include <QTimer>

#include <exception>
#include <utility>

namespace {
void pustiPoruke()
{
    QCoreApplication::processEvents();
}

TDijalogPrijema upozorenje(const QString& tekst, TMsgDlgType vrsta = mtWarning, TMsgDlgButtons dugmad = mbOK)
{
    return {YUDlg::Request::Message, tekst, vrsta, dugmad};
}

QString iniFajl()
{
    return ProgramFolder::file(QStringLiteral("ComPodesavanja.Ini"));
}

int brojRedova(QSqlQuery q)
{
    int broj = 0;
    if (Db::exec(q)) {
        while (q.next())
            ++broj;
    }
    return broj;
}
} // namespace

// ---------------------------------------------------------------------------------------
// ComPort1

QByteArray TComPort1::PodrazumevaniIni()
{
    return QByteArrayLiteral("[ComPort1]\r\nPort=COM1\r\nBaudRate=9600\r\nStopBits=1\r\n"
                             "DataBits=8\r\nParity=None\r\nFlowControl=None\r\n");
}

QString TComPort1::Ucitaj(const QString& path)
{
    const RegularFile::Contents f = RegularFile::read(path, RegularFile::kSettingsMax);
    if (f.read())
        ini = f.bytes;
    return f.error;
}

bool TComPort1::Snimi(const QString& path, QString* greska) const
{
    const QByteArray sadrzaj = ini.isEmpty() ? PodrazumevaniIni() : ini;
    const RegularFile::Contents postojeci = RegularFile::read(path, RegularFile::kSettingsMax);
    if (postojeci.read() && postojeci.bytes == sadrzaj)
        return true; // the same settings: the file stays as it is
    QString razlog;
    if (AtomicFile::write(path, sadrzaj, &razlog))
        return true;
    if (greska)
        *greska = QCoreApplication::translate("TKontrolerPrijema", "%1 ne može da se upiše: %2").arg(QDir::toNativeSeparators(path), razlog);
    return false;
}

// ---------------------------------------------------------------------------------------
// The controller

TKontrolerPrijema::TKontrolerPrijema(QObject* parent)
    : TKontrolerPrijema(std::make_unique<TProcesPrijemnika>(), parent)
{
}

TKontrolerPrijema::TKontrolerPrijema(std::unique_ptr<TProcesPrijemnika> prijemnik, QObject* parent)
    : TDrzanjePrijema(parent)
    , prijemnik(std::move(prijemnik))
{
    timer1 = new QTimer(this);
    timer1->setObjectName(QStringLiteral("Timer1"));
    timer1->setInterval(TPrijemIzBuffera::kIntervalMs);
    connect(timer1, &QTimer::timeout, this, &TKontrolerPrijema::Timer1Timer);
    osvezavanjeListe = new QTimer(this);
    osvezavanjeListe->setSingleShot(true);
    connect(osvezavanjeListe, &QTimer::timeout, this, [this] {
        zadnjeOsvezavanje.start();
        if (std::exchange(celaLista, false))
            emit ListaZastarela();
        else
            emit NovaZaglavlja();
    });
    pomTimer = new QTimer(this);
    pomTimer->setObjectName(QStringLiteral("PomTimer"));
    pomTimer->setInterval(1000);
    connect(pomTimer, &QTimer::timeout, this, &TKontrolerPrijema::PomTimerTimer);
    // Polling, not LISTEN/NOTIFY: a notification is lost while the connection is down,
    // and one small query a second per workstation costs the server nothing.
    drugaRadnaMesta = new QTimer(this);
    drugaRadnaMesta->setObjectName(QStringLiteral("DrugaRadnaMesta"));
    drugaRadnaMesta->setInterval(kDrugaRadnaMestaMs);
    connect(drugaRadnaMesta, &QTimer::timeout, this, &TKontrolerPrijema::DrugaRadnaMestaTimer);
}

TKontrolerPrijema::~TKontrolerPrijema()
{
    zaustaviTajmere();
    // The worker ends its loop and is joined before the intake it reports to goes.
    prijem.reset();
    worker.reset();
}

void TKontrolerPrijema::postavi(Stanje novo)
{
    if (stanje == novo)
        return;
    stanje = novo;
    emit StanjePromenjeno(novo);
}

bool TKontrolerPrijema::slobodan() const
{
    switch (stanje) {
    case Stanje::Arhiviranje:
    case Stanje::ArhiviranjePaZatvaranje:
    case Stanje::Zatvaranje:
    case Stanje::Zatvoren:
        return false;
    default:
        return true;
    }
}

int TKontrolerPrijema::pitaj(const TDijalogPrijema& dijalog)
{
    if (pitanja)
        return pitanja->Pitaj(dijalog);
    // Unasked counts as the dialog's cancel choice, as Esc would answer it.
    const int cancel = YUDlg::cancelButton(dijalog.buttons);
    return dijalog.type == YUDlg::Request::Plain ? int(mrOk)
           : cancel >= 0                         ? YUDlg::buttonResult(cancel)
                                                 : int(mrNone);
}

void TKontrolerPrijema::PoveziDan(TPacijentiModel* lista, TRezultatiModel* rezultati)
{
    this->lista = lista;
    this->rezultati = rezultati;
}

void TKontrolerPrijema::dodajULog(const QStringList& linije)
{
    if (linije.isEmpty())
        return;
    // Line by line as the log shows them: a text with a line break is two lines.
    for (const QString& l : linije)
        log += l.split(QLatin1Char('\n'));
    if (log.size() > kRedovaULogu)
        log.remove(0, log.size() - kRedovaULogu);
    emit Log(linije);
}

bool TKontrolerPrijema::pauziran() const
{
    for (const int broj : pauze) {
        if (broj > 0)
            return true;
    }
    return false;
}

void TKontrolerPrijema::Zadrzi(Obim obim)
{
    if (obim == Obim::Prozivanje)
        timer1->stop();
    else
        zaustaviTajmere();
    if (obim == Obim::Prijemnik && pauze[int(Obim::Prijemnik)] == 0)
        prijemnik->Zaustavi();
    ++pauze[int(obim)];
}

void TKontrolerPrijema::Pusti(Obim obim)
{
    if (pauze[int(obim)] == 0)
        return;
    --pauze[int(obim)];
    if (obim == Obim::Prijemnik && pauze[int(Obim::Prijemnik)] == 0)
        prijemnik->Nastavi();
    if (!prijem || !slobodan())
        return;
    if (!pauziran())
        pokreniTajmere();
    else if (pauze[int(Obim::Tajmeri)] == 0 && pauze[int(Obim::Prijemnik)] == 0)
        pomTimer->start(); // polling alone is still held: the watchdog watches again
}

void TKontrolerPrijema::NastaviProzivanje()
{
    if (slobodan())
        pokreniTimer1();
}

void TKontrolerPrijema::pokreniTajmere()
{
    // A window that holds the intake keeps it held, whoever else would switch it on.
    if (pauziran())
        return;
    pokreniTimer1();
    pomTimer->start();
    if (Db::server())
        drugaRadnaMesta->start();
}

void TKontrolerPrijema::pokreniTimer1()
{
    if (pauziran())
        return;
    // A backlog is taken up tick after tick with only the window's own events in between;
    // rows that arrive one by one keep the interval.
    timer1->start(prijem && prijem->Zaostatak() ? 0 : TPrijemIzBuffera::kIntervalMs);
}

void TKontrolerPrijema::zaustaviTajmere()
{
    timer1->stop();
    pomTimer->stop();
    drugaRadnaMesta->stop();
}

// ---------------------------------------------------------------------------------------
// Start-up

void TKontrolerPrijema::Pokreni()
{
    if (stanje != Stanje::Neaktivan || prijem)
        return;
    postavi(Stanje::Pokretanje);
    try {
        worker = std::make_unique<TObradaPrimljenogKodaThread>();
        worker->setObjectName(QStringLiteral("Worker"));
        connect(worker.get(), &TObradaPrimljenogKodaThread::WM_RESULT_STORED, this, &TKontrolerPrijema::WMResultStored);
        connect(worker.get(), &TObradaPrimljenogKodaThread::WM_WORKER_IDLE, this, &TKontrolerPrijema::WMWorkerIdle);
        connect(worker.get(), &TObradaPrimljenogKodaThread::WM_DUPLICATE_STORED, this,
                &TKontrolerPrijema::WMDuplicateStored);
        connect(worker.get(), &TObradaPrimljenogKodaThread::WM_EMPTY_IDENT_STORED, this,
                &TKontrolerPrijema::WMEmptyIdentStored);
        worker->SetIntakeLog([self = QPointer<TKontrolerPrijema>(this)] { return self ? self->log : QStringList(); });
        if (!worker->isRunning())
            worker.reset();
    } catch (const std::exception&) {
        worker.reset();
    }
    if (!worker)
        pitaj(upozorenje(tr("Ne mogu da kreiram ThreadHandle!")));

    if (const QString greska = ComPort1.Ucitaj(iniFajl()); !greska.isEmpty())
        pitaj(upozorenje(greska + tr("\rKoriste se podrazumevani parametri porta.")));

    // A receiver left running by a Velmar of this folder that was killed keeps the port and
    // whatever it holds: it is taken over rather than a second one started beside it.
    if (!prijemnik->Preuzmi() && !StartReceiver())
        pitaj(upozorenje(tr("Ne mogu da pokrenem proces Zelvan!")));

    prijem = std::make_unique<TPrijemIzBuffera>(worker.get(), prijemnik.get());

    OtvoriBazu();
    // Rows already stored go now; when a file is not there yet the ticks try again.
    prijem->Pokreni();
    if (!DMPrebacivanjeUArhivu->ZavrsiPrekinutiPrenos())
        ErrorLog::write(QStringLiteral("ZavrsiPrekinutiPrenos.txt"), {QStringLiteral("TfrmMain.FormShow")});

    if (lista && lista->rowCount() > 0) {
        const QDate dan = lista->DanPrvogReda();
        if (dan.isValid() && QDate::currentDate() > dan) {
            pitaj(upozorenje(
                tr("Ostali su vam podaci od prethodnog radnog dana, počinjem da ih arhiviram"),
                mtConfirmation));
            Arhiviraj();
        }
    }

    emit RezultatiZastareli();

    // Sets held by a run that ended without resolving them (a crash, a power cut) would
    // otherwise wait unseen until the next one of their kind arrives.
    if (DataModule1) {
        if (brojRedova(DataModule1->ADODSDupliraniIdentNoZaglavlje()) > 0)
            emit DuplikatZadrzan();
        if (brojRedova(DataModule1->ADOQPrazanIdentNoZaglavlje()) > 0)
            emit PrazanIdZadrzan();
    }

    pustiPoruke();
    if (stanje == Stanje::Pokretanje)
        postavi(Stanje::Prijem);
    if (slobodan())
        pokreniTajmere();
}

bool TKontrolerPrijema::StartReceiver()
{
    pustiPoruke();
    return prijemnik->StartReceiver();
}

void TKontrolerPrijema::StopReceiver()
{
    prijemnik->StopReceiver();
}

void TKontrolerPrijema::OtvoriBazu()
{
    bool rezultatiProcitani = false;
    DatotekeBaze::OtvoriBazu([this] { return lista && lista->Otvori(); },
                             [this, &rezultatiProcitani] {
                                 if (!rezultati)
                                     return false;
                                 const QString prvi =
                                     lista ? lista->Vrednost(0, TPacijentiModel::Kolona::IdentNo).toString() : QString();
                                 rezultatiProcitani = rezultati->Otvori(prvi);
                                 return rezultatiProcitani;
                             });
    emit DanProcitan(rezultatiProcitani);
}

// ---------------------------------------------------------------------------------------
// Polling and the worker's messages

void TKontrolerPrijema::Timer1Timer()
{
    // Ticks never overlap, and none runs during the transfer or the closing sequence (the
    // drain ticks by itself).
    if (!prijem || stanje == Stanje::Tik || !slobodan())
        return;
    const Stanje pre = stanje;
    postavi(Stanje::Tik);
    // Off while the row is taken.
    timer1->stop();
    const TPrijemIzBuffera::Korak korak = prijem->Tick(disketa);
    dodajULog(korak.linije);
    prikaziPoruke(korak.poruke);
    if (korak.bazaVracena)
        emit ListaZastarela();
    if (stanje == Stanje::Tik)
        postavi(pre);
    if (korak.predato)
        return; // on again when the worker reports
    pokreniTimer1();
    if (korak.uzet)
        pomTimer->start();
}

void TKontrolerPrijema::prikaziPoruke(const QStringList& poruke)
{
    for (const QString& p : poruke) {
        dodajULog({QTime::currentTime().toString(QStringLiteral("hh:mm:ss:zzz")) + QLatin1Char(' ') +
                  QString(p).replace(QLatin1Char('\r'), QLatin1Char(' '))});
        emit Upozorenje(p);
    }
}

void TKontrolerPrijema::PomTimerTimer()
{
    if (!worker || !worker->IsSuspended())
        return;
    // A message left asleep by a late idle report (see WMWorkerIdle).
    if (worker->QueueLength() > 0)
        worker->Wake();
    if (!timer1->isActive() && slobodan())
        pokreniTimer1();
}

void TKontrolerPrijema::DrugaRadnaMestaTimer()
{
    if (!DataModule1 || !slobodan() || stanje == Stanje::Tik)
        return;
    QSqlQuery q = DataModule1->ADOQOtisakDana();
    if (!q.exec() || !q.next())
        return; // the server is away: the intake says so
    QString otisak;
    for (int i = 0; i < 4; ++i)
        otisak += q.value(i).toString() + QLatin1Char('/');
    q.finish();
    // This workstation's own changes are read again once more: one refresh a tick at most.
    const QString pre = std::exchange(otisakDana, otisak);
    if (pre.isEmpty() || pre == otisak)
        return;
    ListaPromenjena();
    emit RezultatiZastareli();
}

void TKontrolerPrijema::WMResultStored()
{
    // A flood of stored results is one refresh: it runs after the messages already queued,
    // and while a backlog drains at most every kOsvezavanjeListeMs, so refreshing the list
    // neither holds the drain up nor grows its cost per message.
    if (osvezavanjeListe->isActive())
        return;
    const qint64 proslo = zadnjeOsvezavanje.isValid() ? zadnjeOsvezavanje.elapsed() : kOsvezavanjeListeMs;
    osvezavanjeListe->start(int(qMax<qint64>(0, kOsvezavanjeListeMs - proslo)));
}

void TKontrolerPrijema::ListaPromenjena()
{
    celaLista = true;
    WMResultStored();
}

void TKontrolerPrijema::WMWorkerIdle()
{
    try {
        if (worker) {
            worker->Suspend();
            // The report came late, after a further hand-over (Timer1 runs again once a
            // duplicate was set aside): that message must not sleep in the queue.
            if (worker->QueueLength() > 0)
                worker->Wake();
        }
        pustiPoruke();
    } catch (const std::exception&) {
    }
    WorkerResponded = true;
    // The drain at shutdown ticks by itself; the transfer switches polling on when it ends.
    if (!slobodan())
        return;
    pokreniTajmere();
}

void TKontrolerPrijema::WMDuplicateStored()
{
    if (slobodan())
        pokreniTimer1();
    emit DuplikatZadrzan();
}

void TKontrolerPrijema::WMEmptyIdentStored()
{
    emit PrazanIdZadrzan();
}

// ---------------------------------------------------------------------------------------
// The transfer into the archive

void TKontrolerPrijema::Arhiviraj()
{
    // The transfer lets window messages run between its steps: a second press then must
    // not start a transfer inside the first; the closing sequence runs its own.
    if (!slobodan() || stanje == Stanje::Tik)
        return;
    arhiviraj();
}

void TKontrolerPrijema::arhiviraj()
{
    const Stanje pre = stanje;
    postavi(Stanje::Arhiviranje);
    zaustaviTajmere();
    pustiPoruke();

    PrenosHooks hooks;
    hooks.pocetakKopiranja = [this] { emit PrenosKopira(); };
    hooks.napredak = [this](int pozicija) { emit PrenosNapreduje(pozicija); };
    hooks.kraj = [this] { emit PrenosKraj(); };
    QString greska;
    using Ishod = TDMPrebacivanjeUArhivu::Ishod;
    Ishod ishod = Ishod::Greska;
    try {
        const TDMPrebacivanjeUArhivu::Rezultat r = DMPrebacivanjeUArhivu->PrebaciUArhivu(
            hooks, [this](const TDijalogPrijema& pitanje) { return pitaj(pitanje) == mrYes; });
        ishod = r.ishod;
        if (r.greska)
            greska = r.greska->description();
    } catch (const std::exception& e) {
        ishod = Ishod::Greska;
        greska = QString::fromLocal8Bit(e.what());
    }
    if (ishod == Ishod::Prebaceno) {
        // The emptied day: the lists again, then opened as at start-up.
        emit DanPrebacen();
        OtvoriBazu();
    }

    // Polling goes on after a failed transfer too: the day stays where it was and the
    // analyser's results must keep arriving.
    if (pre != Stanje::Zatvaranje)
        pokreniTajmere();
    pustiPoruke();

    if (ishod == Ishod::IzvozNeuspeo) {
        pitaj(upozorenje(tr("Izvoz podataka nije uspeo, dan nije arhiviran.\r%1").arg(greska)));
    } else if (ishod == Ishod::Greska) {
        pitaj({YUDlg::Request::Plain,
               tr("Došlo je do greške u proc. btnArhiviranjeClick, molim vas zapišite je i "
                              "kontaktirajte Vilora"),
               mtWarning, mbOK});
        ErrorLog::write(QStringLiteral("greska11.txt"),
                        {QStringLiteral("TfrmMain.btnArhiviranjeClick(Sender: TObject);")});
    }
    emit ArhiviranjeZavrseno();
    const bool zatvoriPosle = stanje == Stanje::ArhiviranjePaZatvaranje;
    postavi(pre);
    if (zatvoriPosle && pre != Stanje::Zatvaranje)
        QMetaObject::invokeMethod(this, &TKontrolerPrijema::ZatvoriProzor, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------
// Closing

bool TKontrolerPrijema::Zatvori()
{
    switch (stanje) {
    case Stanje::Arhiviranje:
        // Not in the middle of a transfer: the closing sequence follows it.
        postavi(Stanje::ArhiviranjePaZatvaranje);
        return false;
    case Stanje::ArhiviranjePaZatvaranje:
    case Stanje::Zatvaranje: // already running
    case Stanje::Zatvoren:
    case Stanje::Tik:
        return false;
    default:
        break;
    }
    const Stanje pre = stanje;
    postavi(Stanje::Zatvaranje);
    if (!upitZaZatvaranje()) {
        postavi(pre);
        return false;
    }
    zaustaviTajmere();
    postavi(Stanje::Zatvoren);
    return true;
}

bool TKontrolerPrijema::DrainBuffer()
{
    return DatotekeBaze::DrainBuffer([this] {
        if (prijem)
            dodajULog(prijem->KorakPraznjenja(disketa).linije);
    });
}

bool TKontrolerPrijema::upitZaZatvaranje()
{
    const int redovaUBufferu = prijem ? prijem->BrojRedova() : 0;
    const int duplikata = brojRedova(DataModule1->ADODSDupliraniIdentNoZaglavlje());

    if (redovaUBufferu > 2 || duplikata > 0) {
        const QString pitanje =
            duplikata > 0
                ? tr("Postoje duplirani Id, da li ste sigurni da hoćete da izađete iz programa?")
                : tr("Buffer nije prazan! Ukoliko izađete moguće je da će neki podaci biti "
                                 "izgubljeni.\rDa li ste sigurni?");
        // Zelvan keeps running and keeps the rest of the buffer for the next start.
        return pitaj(upozorenje(pitanje, mtWarning, mbYes | mbNo)) == mrYes;
    }

    int odgovor = mrNo;
    if (lista && lista->rowCount() > 0)
        odgovor = pitaj(upozorenje(tr("Da li želite pre izlaska da prebacim podatke u arhivu?"),
                                   mtConfirmation, mbYes | mbNo | mbCancel));
    if (odgovor != mrYes && odgovor != mrNo)
        return false;

    // The receiver is stopped after this: a port settings file left empty would keep it
    // from the port at the next start.
    if (QString greska; !ComPort1.Snimi(iniFajl(), &greska))
        pitaj(upozorenje(tr("Ne mogu da snimim parametre porta!\r") + greska +
                         tr("\rPrethodna datoteka je ostala nepromenjena.")));
    emit ZatvaranjePocinje();
    pustiPoruke();

    // The drain ticks by itself; no timer tick may run in between.
    zaustaviTajmere();
    bool done = false;
    bool failed = false;
    while (!done) {
        try {
            StopReceiver();
            done = DrainBuffer();
        } catch (const std::exception&) {
            failed = true;
            break;
        }
    }
    const auto duplikatiNaEkranu = [this] { return pitanja && pitanja->DuplikatiNaEkranu(); };
    bool canClose = done && !failed && !duplikatiNaEkranu();

    if (odgovor == mrYes) {
        arhiviraj();
    } else {
        DatotekeBaze::NapraviBekap();
        canClose = !duplikatiNaEkranu();
    }

    if (!canClose) {
        // The window stays: so does the intake, as far as it can.
        emit ZatvaranjeOdbijeno();
        StartReceiver();
        pokreniTajmere();
    }
    return canClose;
}
