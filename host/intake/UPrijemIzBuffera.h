#pragma once
// The intake of Velmar: every tick takes the oldest row of Buffer.mdb that it has not
// taken yet, logs it, gathers the text in the polling accumulator and hands each complete
// message to the decoding worker.
//
// A row leaves Buffer.mdb only once its message is committed in Zirevor902.mdb. The
// worker commits a message's results together with the number of its row (the intake
// watermark in tblPrijemBuffer), so after a crash of either program a row is either still
// in Buffer.mdb above the watermark, and is taken again, or already stored, and is deleted:
// never lost, never stored twice.
#include "UObradaPrimljenogKoda.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

class TObradaPrimljenogKodaThread;
class TProcesPrijemnika;

class TPrijemIzBuffera : public QObject
{
    Q_OBJECT
public:
    // Interval of the polling timer (Timer1).
    static constexpr int kIntervalMs = 150;
    // How long one statement on Buffer.mdb waits for the receiver's lock: a tick never
    // holds the window up for longer than this; what is locked is tried again next tick.
    static constexpr int kBusyTimeoutMs = 100;
    // When deleting stored rows keeps failing for this long, the receiver (the likely
    // holder of the lock) is stopped; it is started again once a delete goes through.
    static constexpr int kBrisanjeNeuspehMs = 1000;
    // The drain at shutdown gives up when the worker stores nothing for this long.
    static constexpr int kPraznjenjeBezNapretkaMs = 10000;

    // What one tick did: the lines for the intake log (memPrimanje) and whether a message
    // was handed to the worker (the window then keeps Timer1 off until WM_WORKER_IDLE).
    struct Korak {
        QStringList linije;
        bool uzet = false;
        bool predato = false;
        // Warnings for the user, each once per fault and once when it is over.
        QStringList poruke;
        // The working database is back or another one took its place: lists showing it
        // are read anew.
        bool bazaVracena = false;
    };
    // Failed attempts to store one message before the user is told.
    static constexpr int kPokusajaDoPoruke = 5;

    // This workstation's committed watermark: the highest Buffer.mdb row already stored;
    // 0 before its first store; none when it cannot be read.
    static std::optional<qint64> ZapisaniWatermark();

    // Creates the polling accumulator (which reads EndOfDataCode.txt). `worker` receives
    // the messages and reports the commits; `prijemnik` is stopped and started again by the
    // delete path. Neither is owned; either may be null.
    TPrijemIzBuffera(TObradaPrimljenogKodaThread* worker, TProcesPrijemnika* prijemnik,
                     QObject* parent = nullptr);
    ~TPrijemIzBuffera() override;

    // Reads the watermark, deletes the rows it covers and starts taking after it. Until it
    // succeeds (Buffer.mdb or Zirevor902.mdb missing or unreadable) a tick tries it again
    // and takes nothing. Called again by itself when Buffer.mdb is replaced.
    bool Pokreni();

    // Timer1Timer: one row at the most, the oldest not yet taken. `disketa` is the disk
    // set whose button is down (1 to 4); any other value keeps the previous one. While the
    // message handed over last is not yet committed nothing is taken; when the worker has
    // let it go without committing it (it could not be stored), it is taken again.
    Korak Tick(int disketa);

    // The polling step of DrainBuffer at shutdown (the receiver is stopped): a tick; when
    // every row has been taken and every handed message is committed, the rows left are
    // parts of a message that never ended and are deleted, so the drain ends. While the
    // worker is still busy it waits up to one interval, letting non-input events run.
    // Throws DatotekeBaze::GreskaBuffera when a message stays uncommitted and the worker
    // commits nothing for kPraznjenjeBezNapretkaMs, so the drain ends as failed with the
    // rows kept.
    Korak KorakPraznjenja(int disketa);

    // Rows in Buffer.mdb not yet taken; -1 when Buffer.mdb cannot be read.
    int BrojRedova();
    // Buffer.mdb holds no row at all (a missing file is empty).
    bool Prazan();

    // The polling accumulator. The settings dialog clears its Received.
    TObradaPrimljenogKoda& IntakeAccumulator() { return *accumulator; }
    // The settings changed the end code while the receiver was stopped: the rows it wrote
    // before (up to the highest number Buffer.mdb has given) are still complete by the old
    // code, every later row is judged by the new one. Each message goes to the worker with
    // the code it was found complete with.
    void PromeniEndCode(const QByteArray& tokens);
    // The same for analyser `analizator` other than 1: its rows from now on.
    void PromeniEndCodeAnalizatora(int analizator, const QByteArray& tokens);

    // Number of the last row taken, of the last row handed to the worker, and the
    // committed watermark.
    qint64 ZadnjiUzet() const { return zadnjiUzet; }
    qint64 ZadnjiPredat() const { return zadnjiPredat; }
    qint64 Potvrdjeno() const { return potvrdjeno; }
    // The delete path has stopped the receiver and will start it again.
    bool PrijemnikZaustavljen() const { return zaustavioPrijemnik; }
    // The last tick left rows waiting behind the one it took: a backlog, which the next
    // tick may take up at once instead of one interval later. Never while messages fail
    // to be stored, so a failing store is not tried in a tight loop.
    bool Zaostatak() const { return zaostatak; }

public slots:
    // From the worker: the message of `bufferRowId` is committed with the watermark.
    void MessageCommitted(qint64 bufferRowId);

private:
    struct Pregled {
        qint64 sledeci = 0; // oldest row above zadnjiUzet, 0 when none
        bool jos = false;   // another row waits after it
    };

    Korak korak(int disketa, bool praznjenje);
    bool spreman(Korak& k);
    // The next rows above zadnjiUzet, without their text; none when Buffer.mdb is locked
    // or cannot be read.
    std::optional<Pregled> pregledaj() const;
    // Deletes the rows up to `doBroja`; false when the delete failed.
    bool obrisi(qint64 doBroja);
    void brisanjeUspelo(bool uspelo, bool praznjenje);
    bool procitajPotvrdu();

    // The polling accumulator of the analyser of a row: each analyser's text is gathered
    // apart, by its own end code.
    TObradaPrimljenogKoda& akumulatorAnalizatora(int analizator);
    void isprazniAkumulatore();

    TObradaPrimljenogKodaThread* worker;
    TProcesPrijemnika* prijemnik;
    std::unique_ptr<TObradaPrimljenogKoda> accumulator;
    std::map<int, std::unique_ptr<TObradaPrimljenogKoda>> ostaliAkumulatori;

    bool pokrenut = false;
    QByteArray fajl; // identity of the Buffer.mdb that the numbers below belong to
    // Replaces a missing or empty Buffer.mdb by its template when no row can be lost.
    bool zameniBuffer(Korak& k);
    bool bufferPrijavljen = false;
    QByteArray baza; // identity of the Zirevor902.mdb that holds the watermark
    bool bazaNestala = false;
    qint64 zadnjiUzet = 0;
    qint64 zadnjiPredat = 0;
    qint64 potvrdjeno = 0;
    int disketa = 0;
    bool zauzet = false;
    bool zaostatak = false;
    std::optional<QByteArray> noviEndCode; // tokens taken up once a row above granicaEndCode comes
    qint64 granicaEndCode = 0;

    int neuspesnihUpisa = 0;
    bool upisPrijavljen = false;
    bool upisOporavljen = false;

    QElapsedTimer brisanjeNeuspeloOd;
    bool zaustavioPrijemnik = false;
    QElapsedTimer praznjenjeNapredak;
    QElapsedTimer praznjenjePoziv;
    qint64 praznjenjePotvrdjeno = 0;
};
