#pragma once
// Storage of decoded result messages in Zirevor902.mdb along the three paths: normal
// results, a duplicate ident number (held for the duplicates window), an empty ident
// number (held for the empty-ident window); control samples become control patients.
//
// All statements run on the connection given to the constructor, prepared once on it; the
// object belongs to the thread that owns that connection. ObradiPoruku stores one message
// with the intake watermark in one transaction: after a crash a message is either stored
// and its Buffer.mdb row marked as taken, or neither.
#include "intake/UDekodiranje.h"
#include "intake/UGlobal.h"
#include "evaluation/UProveraPatVred.h"
#include "DbTransaction.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>

class TSkladistenjeRezultata
{
public:
    explicit TSkladistenjeRezultata(QSqlDatabase db);

    // ---- One message in one transaction ----
    enum class Ishod {
        Preskocena,        // not a message to take; only the watermark was written
        Rezultat,          // stored on the normal path
        Duplikat,          // stored on the duplicate path
        PrazanIdent,       // stored on the empty-ident path
        ZaglavljeNeuspelo, // its header could not be stored: nothing of it kept
        NijeUpisana        // nothing committed (commit, watermark or an unexpected error)
    };
    struct Obrada {
        Ishod ishod = Ishod::NijeUpisana;
        // The outcome and the watermark are committed: the Buffer.mdb row may go.
        bool upisana = false;
        // The control patient could not be inserted (Greska5.txt and the snapshot are
        // written; the message box and Protok5.txt are the main window's).
        bool kontrolaNeuspela = false;
        QString neuspeliKorak; // with NijeUpisana: the step that failed
    };
    // Decoded message `p` with the disk set chosen for it and the Buffer.mdb row it came
    // from (0: none, no watermark written). `controlCount` is the worker's ControlCount.
    // Never throws: a failure rolls the message back and writes an error file naming the
    // failing step.
    Obrada ObradiPoruku(const DekodiranaPoruka& p, int disketa, qint64 bufferRowId,
                        int& controlCount);
    // The messages of one Buffer.mdb row, with the watermark, in one transaction: the row
    // counts as stored only once every message of it is. One outcome per message, all
    // `upisana` or none.
    QList<Obrada> ObradiRed(const QList<DekodiranaPoruka>& poruke, int disketa, qint64 bufferRowId,
                            int& controlCount);

    // ---- The single steps; they run inside the caller's transaction ----
    // True when a result header with this ident number exists (letter case ignored).
    bool IdentExists(const QString& identNo);
    // Raises `controlCount` to the next control number without a result header and
    // returns "Kontrola" followed by it.
    QString SledecaKontrola(int& controlCount);
    // Inserts the control's patient record; false when the insert failed.
    bool UbaciKontroleUPacijente(const QString& kontrola);
    // Message `p` stored under `identNo` (its own, or the control number given to it). Each
    // returns false when its header could not be stored (its error file written): the
    // caller must then keep nothing of the message.
    bool StoreResult(const DekodiranaPoruka& p, const QString& identNo, int disketa);
    bool StoreDuplicate(const DekodiranaPoruka& p, const QString& identNo, int disketa);
    bool StoreEmptyIdent(const DekodiranaPoruka& p, const QString& identNo, int disketa);

    // Error file of a step that failed while handling a message; its one line names the step.
    static QString DatotekaObrade() { return QStringLiteral("TObradaPrimljenogKodaThread.txt"); }
    static QString LinijaObrade(const QString& korak)
    {
        return QStringLiteral("procedure TObradaPrimljenogKodaThread.") + korak + QLatin1Char(';');
    }
    // Writes the error file of a failed step, once while the same step keeps failing on
    // this thread (a message is tried again every tick); a stored message ends the fault.
    static void ZapisiNeuspeh(const QString& korak);
    static void NeuspehProsao();

    // Header numbers of the last message stored on each path.
    qint64 HeaderId = 0;
    qint64 DupHeaderId = 0;
    qint64 EmptyHeaderId = 0;
    // Ident number of the message being stored on the normal path.
    QString IdentNo;

    // Whole days between today and the birth date; a missing or unreadable date counts
    // from 30 December 1899, the date origin of the laboratory's earlier data.
    static int StarostDana(const QVariant& datumRodjenja, const QDate& danas = QDate::currentDate());
    // The control patient's birth date: 600 days before `danas`, as an ISO date.
    static QString DatumRodjenjaKontrole(const QDate& danas = QDate::currentDate());

    // The intake benchmark's baseline only: stores without the audit row, to weigh the row.
    bool bezRevizijeZaMerenje = false;

private:
    enum Putanja { Normalna = 0, Duplikati = 1, Prazni = 2 };
    bool store(Putanja putanja, const DekodiranaPoruka& p, const QString& identNo, int disketa);
    QString evaluate(Putanja putanja, const RefOpseg::Pacijent& pacijent, int disketa, const TResult& r);
    RefOpseg::Pacijent citajPacijenta(const QString& identNo);
    // The test-code mapping of `analizator` to channels of the code list.
    Dekodiranje::Mapiranje citajMapiranje(int analizator);
    void upisiZadnjiBuffer(qint64 bufferRowId);
    // One message inside the row's transaction, under a savepoint of its own.
    Obrada jedna(const DekodiranaPoruka& p, int disketa, int& controlCount);
    // Begins the row's transaction, trying again while another writer holds the lock.
    void pocni(std::optional<Db::Transaction>& transakcija);
    // Throws when SQLite has rolled the transaction back on its own (disk full, I/O):
    // what follows would otherwise be written outside it.
    void proveriTransakciju();

    QSqlDatabase db;
    TProveraPatVred provera;
    QString Korak; // the step under way, named in the error file when it fails
};
