#pragma once
// The intake of Velmar without its window: the polling timers (Timer1 and the watchdog
// PomTimer), the hand-shake with the decoding worker, the start-up, the closing sequence
// with the drain of Buffer.mdb, and the transfer of the day into the archive. It decides
// what happens; the main window shows what it announces and asks the user what it needs
// answered.
#include "YUDlg.h"
#include "archiving/UDMPrebacivanjeUArhivu.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QTimer;
class TObradaPrimljenogKodaThread;
class TPacijentiModel;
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

// A dialog that the sequence needs shown before it goes on; the answer comes back through
// TKontrolerPrijema::Odgovori.
using TDijalogPrijema = YUDlg::Request;

// What the controller reads from the window that shows the day. Every member may be empty.
struct TPrikazPrijema {
    std::function<int()> disketa;              // the disk set whose button is down
    std::function<QStringList()> log;          // the intake log as shown
    std::function<bool()> otvoriListu;         // the day's list read from the start
    std::function<bool()> otvoriRezultate;     // the results of its current row
    std::function<PrenosHooks()> prenos;       // what shows the transfer's progress
    std::function<bool()> duplikatiNaEkranu;   // the window resolving held duplicates is open
    const TPacijentiModel* lista = nullptr;    // the day's list as shown
};

class TKontrolerPrijema : public QObject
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

    explicit TKontrolerPrijema(QObject* parent = nullptr);
    // Another receiver program (tests).
    TKontrolerPrijema(std::unique_ptr<TProcesPrijemnika> prijemnik, QObject* parent = nullptr);
    // Stops polling; the worker ends its loop and is joined.
    ~TKontrolerPrijema() override;

    void PoveziPrikaz(TPrikazPrijema prikaz) { this->prikaz = std::move(prikaz); }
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
    // The answer to the dialog of the Pitanje signal now being handled.
    void Odgovori(int odgovor) { this->odgovor = odgovor; }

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

public slots:
    // Switched off and on by the other windows around their work; not on before start-up
    // has enabled polling, nor during the transfer or the closing sequence.
    void IskljuciTajmere();
    void UkljuciTajmere();
    void IskljuciTimer1();
    void UkljuciTimer1();

    void Timer1Timer();
    void PomTimerTimer();
    // The decoding worker's messages (WM_RESULT_STORED ... WM_EMPTY_IDENT_STORED).
    void WMResultStored();
    // A window changed patients or headers: the list is read again as a whole.
    void ListaPromenjena();
    void WMWorkerIdle();
    void WMDuplicateStored();
    void WMEmptyIdentStored();

signals:
    void StanjePromenjeno(TKontrolerPrijema::Stanje stanje);
    // Lines for the intake log.
    void Log(const QStringList& linije);
    // A warning shown without holding the intake up.
    void Upozorenje(const QString& tekst);
    // A dialog to show now; the handler answers with Odgovori before it returns. Without
    // an answer the dialog counts as cancelled.
    void Pitanje(const TDijalogPrijema& dijalog);
    // The day's list is to be read again; the results of its row are to be read again.
    void ListaZastarela();
    // Results were stored: headers stored since the list was read are to be appended, and
    // the results of its row read again.
    void NovaZaglavlja();
    void RezultatiZastareli();
    // The day has moved into the archive: the list again and the results closed (the
    // database is then opened as at start-up).
    void DanPrebacen();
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
    int disketa() const { return prikaz.disketa ? prikaz.disketa() : 0; }
    void prikaziPoruke(const QStringList& poruke);
    void pokreniTajmere();
    void pokreniTimer1();
    void zaustaviTajmere();
    void arhiviraj();
    bool upitZaZatvaranje();

    TPrikazPrijema prikaz;
    Stanje stanje = Stanje::Neaktivan;
    std::optional<int> odgovor;
    // A re-read of the list is due: a flood of stored results is one re-read.
    QTimer* osvezavanjeListe = nullptr;
    QElapsedTimer zadnjeOsvezavanje;
    bool celaLista = false; // the pending refresh reads the whole list, not only new headers
    QTimer* timer1 = nullptr;
    QTimer* pomTimer = nullptr;
    std::unique_ptr<TProcesPrijemnika> prijemnik;
    std::unique_ptr<TObradaPrimljenogKodaThread> worker;
    std::unique_ptr<TPrijemIzBuffera> prijem;
};
