#pragma once
// The intake of Velmar without its window: the polling timers (Timer1 and the watchdog
// PomTimer), the hand-shake with the decoding worker, the start-up, the closing sequence
// with the drain of Buffer.mdb, and the transfer of the day into the archive. It decides
// what happens and keeps what it decides by (the disk set, the intake log, the pauses);
// the windows show what it announces, and its questions go to the one asker it is given.
#include "YUDlg.h"
#include "archiving/UDMPrebacivanjeUArhivu.h"
#include "day/UModeliDana.h"
#include "intake/UPauzaPrijema.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class QTimer;
class TObradaPrimljenogKodaThread;
class TPrijemIzBuffera;
class TProcesPrijemnika;

// The port settings that ComPort1 carries for Zelvan: the content of ComPodesavanja.Ini as
// it was loaded (Velmar never opens the port, it only hands the settings on), or the
// design values when there was no file.
struct TComPort1 {
    QByteArray ini;
    static QByteArray PodrazumevaniIni();
    // Empty, or why the file was not read (naming it).
    QString Ucitaj(const QString& path);
    // False with the reason, naming the file, in `greska`: the old file is then as it was.
    bool Snimi(const QString& path, QString* greska = nullptr) const;
};

// A dialog that the sequence needs answered before it goes on.
using TDijalogPrijema = YUDlg::Request;

// What the controller asks the window, set once: the window shows the dialog and answers.
class TPitanjaPrijema
{
public:
    // The result of the pressed button (mrYes, mrNo, ...).
    virtual int Pitaj(const TDijalogPrijema& dijalog) = 0;
    // The window resolving held duplicates is open: the program may not end under it.
    virtual bool DuplikatiNaEkranu() const = 0;

protected:
    ~TPitanjaPrijema() = default;
};

class TKontrolerPrijema : public TDrzanjePrijema
{
    Q_OBJECT
public:
    // One mode at a time. Polling runs only in Pokretanje and Prijem; the transfer and the
    // closing sequence keep it off until they end.
    enum class Stanje {
        Neaktivan,               // start-up has not run
        Pokretanje,              // start-up runs
        Prijem,                  // polling
        Tik,                     // one polling tick runs
        Arhiviranje,             // the day moves into the archive
        ArhiviranjePaZatvaranje, // ... and the window closes once it has moved
        Zatvaranje,              // the closing sequence runs (its drain and transfer too)
        Zatvoren,                // closed for good
    };
    Q_ENUM(Stanje)

    // The day's list is read again at most this often while results keep being stored.
    static constexpr int kOsvezavanjeListeMs = 300;
    // On a server another workstation's changes reach the grid within this tick.
    static constexpr int kDrugaRadnaMestaMs = 1000;

    explicit TKontrolerPrijema(QObject* parent = nullptr);
    // Another receiver program (tests).
    TKontrolerPrijema(std::unique_ptr<TProcesPrijemnika> prijemnik, QObject* parent = nullptr);
    // Stops polling; the worker ends its loop and is joined.
    ~TKontrolerPrijema() override;

    // The day's lists that start-up and the transfer read again; the list also tells
    // whether a day is left from before. Either may be null.
    void PoveziDan(TPacijentiModel* lista, TRezultatiModel* rezultati);
    // Who answers the controller's questions; unset, each counts as cancelled.
    void PostaviPitanja(TPitanjaPrijema* pitanja) { this->pitanja = pitanja; }
    Stanje TekuceStanje() const { return stanje; }

    // FormShow: the worker, the port settings, the receiver, the database, an interrupted
    // transfer, a day left from before (moved first), then polling. Once only.
    void Pokreni();
    // The user closes the window: true when the program may end now. False leaves the
    // window open: refused, still running, or deferred until the running transfer has
    // ended (ZatvoriProzor follows then).
    bool Zatvori();
    // The archive button: the day moves into the archive; ignored while a transfer or the
    // closing sequence runs.
    void Arhiviraj();
    // The disk set under which incoming results are stored (1 to 4; 0 when none is chosen).
    void PostaviDisketu(int disketa) { this->disketa = disketa; }
    int Disketa() const { return disketa; }
    // The intake log, its last kRedovaULogu lines: a day of messages must not grow the
    // program's memory without end.
    static constexpr int kRedovaULogu = 5000;
    const QStringList& LogPrijema() const { return log; }
    // How many pauses of that extent hold the intake now.
    int BrojPauza(Obim obim) const { return pauze[int(obim)]; }

    bool StartReceiver();
    void StopReceiver();
    void OtvoriBazu();
    // One step of the drain at shutdown; true once Buffer.mdb is empty.
    bool DrainBuffer();

    TComPort1 ComPort1;
    // Null until start-up.
    TObradaPrimljenogKodaThread* Worker() const { return worker.get(); }
    TPrijemIzBuffera* Prijem() const { return prijem.get(); }
    TProcesPrijemnika& Prijemnik() const { return *prijemnik; }
    QTimer* Timer1() const { return timer1; }
    QTimer* PomTimer() const { return pomTimer; }

    // Through TPauzaPrijema: polling goes on when the last pause ends, not before start-up
    // has enabled it, nor during the transfer or the closing sequence.
    void Zadrzi(Obim obim) override;
    void Pusti(Obim obim) override;
    void NastaviProzivanje() override;

public slots:
    void Timer1Timer();
    void PomTimerTimer();
    // On a server: the day read again when another workstation changed it.
    void DrugaRadnaMestaTimer();
    // The decoding worker's messages (WM_RESULT_STORED ... WM_EMPTY_IDENT_STORED).
    void WMResultStored();
    // A window changed patients or headers: the list is read again as a whole.
    void ListaPromenjena();
    void WMWorkerIdle();
    void WMDuplicateStored();
    void WMEmptyIdentStored();

signals:
    void StanjePromenjeno(TKontrolerPrijema::Stanje stanje);
    // Lines added to the intake log.
    void Log(const QStringList& linije);
    // A warning shown without holding the intake up.
    void Upozorenje(const QString& tekst);
    // The database was opened and the day's lists read from the start (the list at its
    // first row); `rezultatiProcitani` says whether the results of that row were read.
    void DanProcitan(bool rezultatiProcitani);
    // The day's list is to be read again; the results of its row are to be read again.
    void ListaZastarela();
    // Results were stored: headers stored since the list was read are to be appended, and
    // the results of its row read again.
    void NovaZaglavlja();
    void RezultatiZastareli();
    // The day has moved into the archive: the list again and the results closed (the
    // database is then opened as at start-up).
    void DanPrebacen();
    // The transfer's progress: the copying begins, the bar moves (10 ... 80 of 80), the
    // transfer ends (also after a failure).
    void PrenosKopira();
    void PrenosNapreduje(int pozicija);
    void PrenosKraj();
    // The transfer has ended, moved or not.
    void ArhiviranjeZavrseno();
    // A held duplicate set, resp. a set without identification number, waits.
    void DuplikatZadrzan();
    void PrazanIdZadrzan();
    // The receiver stops and Buffer.mdb drains; and the window stays after all.
    void ZatvaranjePocinje();
    void ZatvaranjeOdbijeno();
    // The close asked for during the transfer is due now.
    void ZatvoriProzor();

private:
    void postavi(Stanje novo);
    // Polling may go on: not in the transfer or the closing sequence.
    bool slobodan() const;
    int pitaj(const TDijalogPrijema& dijalog);
    void dodajULog(const QStringList& linije);
    bool pauziran() const;
    void prikaziPoruke(const QStringList& poruke);
    void pokreniTajmere();
    void pokreniTimer1();
    void zaustaviTajmere();
    void arhiviraj();
    bool upitZaZatvaranje();

    QPointer<TPacijentiModel> lista;
    QPointer<TRezultatiModel> rezultati;
    TPitanjaPrijema* pitanja = nullptr;
    int disketa = 0;
    QStringList log;
    int pauze[3] = {};
    Stanje stanje = Stanje::Neaktivan;
    // A re-read of the list is due: a flood of stored results is one re-read.
    QTimer* osvezavanjeListe = nullptr;
    QElapsedTimer zadnjeOsvezavanje;
    bool celaLista = false; // the pending refresh reads the whole list, not only new headers
    QTimer* timer1 = nullptr;
    QTimer* pomTimer = nullptr;
    QTimer* drugaRadnaMesta = nullptr;
    QString otisakDana; // what the day looked like at the last look
    std::unique_ptr<TProcesPrijemnika> prijemnik;
    std::unique_ptr<TObradaPrimljenogKodaThread> worker;
    std::unique_ptr<TPrijemIzBuffera> prijem;
};
