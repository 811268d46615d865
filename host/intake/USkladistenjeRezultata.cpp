/*
 * Stores decoded analyser messages in the database, one transaction per buffer row. ObradiRed
 * opens the transaction through pocni, which retries, and hands each message to jedna. jedna puts
 * the message under its own savepoint, picks one of three paths (normal, duplicate ident number,
 * empty ident number) and calls store. store inserts the header and reads its key, reads the
 * patient and the test mapping, evaluates and inserts each result, and adds one audit row. The
 * buffer watermark is written in the same transaction before the commit. Korak holds the name of
 * the current step; a failure reports it, logged once while it repeats.
 */
#include "intake/USkladistenjeRezultata.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "DbTransaction.h"
#include "ErrorLog.h"
#include "ProgramFolder.h"
#include "Schema.h"
#include "database/UDatotekeBaze.h"
#include "qc/UDMKontrola.h"
#include "RevizijaOpis.h"

#include <QSqlError>

#include <memory>
#include <optional>

namespace {
// One per path: normal, duplicate, empty ident number.
const Db::Statement kZaglavlje[3] = {
    {"AdoQAppendZRT", "INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosFrame, ZRT_CosFunctionChr, ZRT_CosSampleNo, "
                      "ZRT_CosPositionNo, ZRT_CosIdentNo, ZRT_CosResultCount, ZRT_OpiAnalizator) VALUES (?, ?, ?, ?, ?, ?, ?)"},
    {"AdoQAppendDIZ", "INSERT INTO tblDupliraniIdentNoZaglavlje (DIZ_CosFrame, DIZ_CosFunctionChr, DIZ_CosSampleNo, "
                      "DIZ_CosPositionNo, DIZ_CosIdentNo, DIZ_CosResultCount, DIZ_OpiAnalizator) VALUES (?, ?, ?, ?, ?, ?, ?)"},
    {"AdoQAppendPIZ", "INSERT INTO tblPrazanIdentNoZaglavlje (PIZ_CosFrame, PIZ_CosFunctionChr, PIZ_CosSampleNo, "
                      "PIZ_CosPositionNo, PIZ_CosIdentNo, PIZ_CosResultCount, PIZ_OpiAnalizator) VALUES (?, ?, ?, ?, ?, ?, ?)"},
};
// Indexed by the same path as kZaglavlje; the first parameter of each is the key of the header
// that the matching header insert just created.
const Db::Statement kStavka[3] = {
    {"AdoQAppendSRT", "INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova, SRT_CosKanal, "
                      "SRT_CosRezultat, SRT_CosAlarm, SRT_CosPatVred, SRT_OpiDisketa, SRT_DssPrioritet) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?)"},
    {"AdoQAppendDIS", "INSERT INTO tblDupliraniIdentNoStavke (DIS_CdiDupliraniIdentNoZaglavlje, DIS_CosKanal, "
                      "DIS_CosRezultat, DIS_CosAlarm, DIS_CosPatVred, DIS_OpiDisketa, DIS_DssPrioritet) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?)"},
    {"AdoQAppendPIS", "INSERT INTO tblPrazanIdentNoStavke (PIS_CdiZaglavljeRezultataTestova, PIS_CosKanal, "
                      "PIS_CosRezultat, PIS_CosAlarm, PIS_CosPatVred, PIS_OpiDisketa, PIS_DssPrioritet) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?)"},
};
// Ident numbers compare without regard to letter case, as the column does.
const Db::Statement kIdent{"IdentExists",
                           "SELECT 1 FROM tblZaglavljeRezultataTestova WHERE ZRT_CosIdentNo = ? COLLATE NOCASE LIMIT 1"};
// Ordering by the patient key makes the earliest record win when several patients share an ident
// number.
const Db::Statement kPacijent{"OtvoriPacijentaPoIdentNo",
                              "SELECT PAC_DssPol, PAC_VldDatumRodjenja, PAC_StampajDatRodj FROM tblPacijenti "
                              "WHERE PAC_CosIdentNo = ? COLLATE NOCASE ORDER BY PAC_CdiPacijenti LIMIT 1"};
// Seven placeholders; the print-birth-date flag is always stored as 0 for these rows.
const Db::Statement kKontrola{"UbaciKontroleUPacijente",
                              "INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, PAC_DssPol, "
                              "PAC_VldDatumRodjenja, PAC_DssOdelenje, PAC_DssKomentar, PAC_StampajDatRodj) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, 0)"};
const Db::Statement kMapiranje{"MapiranjeTestova",
                                "SELECT MTE_CosTestKod, MTE_CosKanal FROM tblMapiranjeTestova WHERE MTE_OpiAnalizator = ?"};
// Both watermark statements share one name, but their parameters differ in order: the update takes
// the buffer row and then the workstation, the insert the workstation and then the buffer row.
const Db::Statement kZadnji{"UpdateWatermark", "UPDATE tblPrijemBuffer SET PRB_CdiBufferZadnji = ? WHERE PRB_Cdi = ?"};
const Db::Statement kZadnjiNovi{"UpdateWatermark",
                                "INSERT INTO tblPrijemBuffer (PRB_Cdi, PRB_CdiBufferZadnji) VALUES (?, ?)"};

// What differs between the three paths besides their tables.
struct OpisPutanje {
    const char* ime;             // the storing procedure
    const char* datotekaZaglavlja; // error file of a failed header insert
    // The line written into datotekaZaglavlja, and also into datotekaBroja when linijaBroja is
    // set.
    const char* linijaZaglavlja;
    const char* datotekaBroja;   // error file when the new header's number cannot be read
    bool linijaBroja;            // that file holds the header insert's line (else empty)
    const char* datotekaStavke;  // error file of a failed item insert
    const char* linijaStavke;
};
// Indexed by the Putanja value that store receives; only the normal path repeats the header line
// in the file written when the key cannot be read.
const OpisPutanje kPutanje[3] = {
    {"StoreResult", "Greska13.txt", "procedure TObradaPrimljenogKodaThread.AdoQAppendZRTExecSql;",
     "Greska13.txt", true, "Greska12.txt",
     "procedure TObradaPrimljenogKodaThread.AdoQAppendSRTExecSql;"},
    {"StoreDuplicate", "Greska14.txt", "procedure TObradaPrimljenogKodaThread.AdoQAppendDIZExecSql;",
     "OsveziDupliraniIdentNoIPredjiNaZadnji.txt", false, "Greska15.txt",
     "procedure TObradaPrimljenogKodaThread.AdoQAppendDISExecSql;"},
    {"StoreEmptyIdent", "Greska14.txt", "procedure TObradaPrimljenogKodaThread.AdoQAppendPIZExecSql;",
     "OsveziPrazanIdentNoIPredjiNaZadnji.txt", false, "AdoQAppendPISExecSql.txt",
     "procedure TObradaPrimljenogKodaThread.AdoQAppendPISExecSql;"},
};

// Turns the fixed Latin-1 texts of kPutanje into QString for ErrorLog.
QString linija(const char* s)
{
    return QString::fromLatin1(s);
}

// Sets a holding-area flag for as long as it lives and restores what it found.
class Zastavica
{
public:
    // exchange sets the flag and keeps what it held, so nested holders unwind correctly: the outer
    // one finds false and sets true, the inner finds true and restores true, then the outer
    // restores false. A null pointer makes the object do nothing.
    Zastavica(std::atomic<bool>* z) : zastavica(z)
    {
        if (zastavica)
            prethodna = zastavica->exchange(true);
    }
    ~Zastavica()
    {
        if (zastavica)
            zastavica->store(prethodna);
    }
    Zastavica(const Zastavica&) = delete;
    Zastavica& operator=(const Zastavica&) = delete;

private:
    std::atomic<bool>* zastavica;
    bool prethodna = false;
};

// Path 0, the normal one, has no flag, so its Zastavica is inert.
std::atomic<bool>* zastavicaPutanje(int putanja)
{
    switch (putanja) {
    case 1: return &StoringDuplicates;
    case 2: return &StoringEmptyIdents;
    default: return nullptr;
    }
}

// Text columns take the empty string, not NULL, for an empty field; only an empty result
// is written as NULL.
QVariant tekst(const QString& s)
{
    return Db::textValue(s);
}
} // namespace

TSkladistenjeRezultata::TSkladistenjeRezultata(QSqlDatabase database)
    : db(database), provera(database)
{
}

namespace {
// Per thread, so each worker compares only against its own last failed step.
thread_local QString zadnjiNeuspeh;
} // namespace

// A row that fails again and again at the same step is logged only the first time; NeuspehProsao
// clears the memory after a successful commit, so the next failure is logged again.
void TSkladistenjeRezultata::ZapisiNeuspeh(const QString& korak)
{
    if (korak == zadnjiNeuspeh)
        return;
    zadnjiNeuspeh = korak;
    ErrorLog::write(DatotekaObrade(), {LinijaObrade(korak)});
}

void TSkladistenjeRezultata::NeuspehProsao()
{
    zadnjiNeuspeh.clear();
}

// Accepts a date or date-time value, or text whose first ten characters form an ISO date. Null or
// unreadable input falls back to the fixed date in the code. The difference is absolute, so a
// birth date 30 days before danas and one 30 days after both give 30.
int TSkladistenjeRezultata::StarostDana(const QVariant& datumRodjenja, const QDate& danas)
{
    QDate rodjen;
    if (datumRodjenja.metaType().id() == QMetaType::QDate ||
        datumRodjenja.metaType().id() == QMetaType::QDateTime)
        rodjen = datumRodjenja.toDate();
    else if (!datumRodjenja.isNull())
        rodjen = QDate::fromString(datumRodjenja.toString().left(10), Qt::ISODate);
    if (!rodjen.isValid())
        rodjen = QDate(1899, 12, 30);
    return int(qAbs(rodjen.daysTo(danas)));
}

// A control patient is given a birth date 600 days before danas, as ISO text.
QString TSkladistenjeRezultata::DatumRodjenjaKontrole(const QDate& danas)
{
    return danas.addDays(-600).toString(Qt::ISODate);
}

// Called after a caught database error. If SQLite has left the transaction, going on would write
// outside it, so the error is raised and the whole row is rolled back.
void TSkladistenjeRezultata::proveriTransakciju()
{
    // A connection whose state cannot be asked is taken to hold its transaction.
    if (Db::sqliteHandle(db) && !Db::inTransaction(db))
        throw Db::Error(Korak, QStringLiteral("the transaction was rolled back by the database"));
}

bool TSkladistenjeRezultata::IdentExists(const QString& identNo)
{
    return Db::first(Db::run(db, Korak, kIdent, {identNo})).has_value();
}

// Raises the caller's counter until the name is unused. With the counter at 4 and Kontrola5 taken,
// it returns Kontrola6 and leaves the counter at 6, so the next message starts from there.
QString TSkladistenjeRezultata::SledecaKontrola(int& controlCount)
{
    QString broj;
    do {
        ++controlCount;
        broj = QStringLiteral("Kontrola") + QString::number(controlCount);
    } while (IdentExists(broj));
    return broj;
}

// The generated name fills the ident number, first name and last name. A failed insert only
// returns false, unless the transaction itself was lost.
bool TSkladistenjeRezultata::UbaciKontroleUPacijente(const QString& kontrola)
{
    QSqlQuery& q = Db::prepared(db, Korak, kKontrola);
    try {
        Db::run(q, Korak,
                {kontrola, kontrola, kontrola, QStringLiteral("muški"), DatumRodjenjaKontrole(),
                 QStringLiteral("Kontrola"), QString("")});
        return true;
    } catch (const Db::Error&) {
        proveriTransakciju();
        return false;
    }
}

// finish() releases the result set, so the prepared statement can run again for the next message.
RefOpseg::Pacijent TSkladistenjeRezultata::citajPacijenta(const QString& identNo)
{
    QSqlQuery& q = Db::run(db, Korak, kPacijent, {tekst(identNo)});
    // No patient record: an unknown sex without a birth date.
    RefOpseg::Pacijent p;
    if (q.next()) {
        p.pol = q.value(0).toString();
        p.datumRodjenja = q.value(1);
        p.stampajDatRodj = q.value(2).toInt() != 0;
    }
    q.finish();
    return p;
}

// The patient's sex picks the evaluation operation, and a result that is not a number gets an
// empty flag. Korak is set to the operation's name, so a database error raised on the normal or
// duplicate path names it and aborts the whole row. Only the empty-number path catches that error
// and stores the item unflagged.
QString TSkladistenjeRezultata::evaluate(Putanja putanja, const RefOpseg::Pacijent& pacijent, int disketa,
                                         const TResult& r)
{
    const bool zena = RefOpseg::PolIz(pacijent.pol) == RefOpseg::Pol::Zenski;
    const auto op = zena ? TProveraPatVred::Operacija::ZaZeneLiHThread
                         : TProveraPatVred::Operacija::ZaMuskarceLiHThread;
    double vrednost = 0;
    if (!ProcitajBroj(r.Rezultat, vrednost)) {
        // Unflagged; the women's and the held empty-number paths still note the text that
        // is no number, as their evaluation always did.
        if ((zena || putanja == Prazni) && !r.Kanal.isEmpty() && !r.Rezultat.isEmpty())
            ErrorLog::write(TProveraPatVred::DatotekaGreske(op), {TProveraPatVred::PorukaGreske(op)});
        return QStringLiteral("");
    }
    Korak = TProveraPatVred::ImeOperacije(op);
    if (putanja != Prazni)
        return provera.OceniZaPacijenta(pacijent, disketa, r.Kanal, r.Rezultat, Korak);
    // Held items are stored even when their evaluation failed; the user sees them anyway.
    try {
        return provera.OceniZaPacijenta(pacijent, disketa, r.Kanal, r.Rezultat, Korak);
    } catch (const Db::Error&) {
        proveriTransakciju();
        ErrorLog::write(QStringLiteral("StoreEmptyIdent.txt"),
                        {QStringLiteral("procedure TObradaPrimljenogKodaThread.StoreEmptyIdent; ") +
                         TProveraPatVred::ImeOperacije(op)});
    }
    return QStringLiteral("");
}

// The path's flag stays raised while store runs, and the normal path also records IdentNo. A false
// return makes jedna roll back the message's savepoint.
bool TSkladistenjeRezultata::store(Putanja putanja, const DekodiranaPoruka& p, const QString& identNo, int disketa)
{
    const OpisPutanje& opis = kPutanje[putanja];
    Zastavica zastavica(zastavicaPutanje(putanja));
    if (putanja == Normalna)
        IdentNo = identNo;

    Korak = QString::fromLatin1(opis.ime);
    // A statement that cannot be prepared fails the whole row; one that fails when run,
    // only this message.
    QSqlQuery& zaglavlje = Db::prepared(db, Korak, kZaglavlje[putanja]);
    try {
        Db::run(zaglavlje, Korak,
                {tekst(p.Frame), tekst(p.FunctionChr), tekst(p.SampleNo), tekst(p.PositionNo), tekst(identNo),
                 tekst(p.ResultCount), p.Analizator});
    } catch (const Db::Error&) {
        ErrorLog::write(linija(opis.datotekaZaglavlja), {linija(opis.linijaZaglavlja)});
        return false;
    }
    // A key that cannot be read, or one of zero or less, is a failure: items must not be inserted
    // under an unknown header.
    qint64 broj = 0;
    try {
        broj = Db::insertedKey(db, zaglavlje, Korak);
    } catch (const Db::Error&) {
    }
    if (broj <= 0) {
        ErrorLog::write(linija(opis.datotekaBroja),
                        opis.linijaBroja ? QStringList{linija(opis.linijaZaglavlja)} : QStringList{});
        return false;
    }
    (putanja == Normalna ? HeaderId : putanja == Duplikati ? DupHeaderId : EmptyHeaderId) = broj;

    // Derived once from the function character and stored with every item of the message.
    const QString prioritet = Dekodiranje::Prioritet(p.FunctionChr);
    Korak = QStringLiteral("OtvoriPacijentaPoIdentNo");
    const RefOpseg::Pacijent pacijent = citajPacijenta(identNo);

    Korak = QStringLiteral("MapiranjeTestova");
    const Dekodiranje::Mapiranje mapiranje = citajMapiranje(p.Analizator);
    // One audit row per stored message, its results listed in it: a row per result would
    // double the intake's writes.
    static const QString kPutanjaRevizije[3] = {QString(), QStringLiteral("zadržan: duplikat"),
                                                QStringLiteral("zadržan: bez broja")};
    Revizija::Polja upisano;
    if (putanja != Normalna)
        upisano.append({QStringLiteral("put"), kPutanjaRevizije[putanja]});
    upisano.append({QStringLiteral("uzorak analizatora"), p.SampleNo.trimmed()});
    // Taken by copy, so mapping the channel leaves the message itself unchanged.
    for (TResult r : p.Rezultati) {
        r.Kanal = Dekodiranje::Kanal(mapiranje, r.Kanal);
        const QString patVred = evaluate(putanja, pacijent, disketa, r);
        Korak = QString::fromLatin1(opis.ime);
        // Korak is set back to the path's name first, because evaluate replaced it with the
        // operation's name.
        QSqlQuery& stavka = Db::prepared(db, Korak, kStavka[putanja]);
        // A failed statement aborts a PostgreSQL transaction whole; the savepoint keeps the
        // failure to this item, as SQLite does by itself.
        std::optional<Db::Savepoint> samoStavka;
        if (Db::isPostgres(db))
            samoStavka.emplace(db, QStringLiteral("stavka"));
        try {
            Db::run(stavka, Korak,
                    {broj, tekst(r.Kanal), Db::textOrNull(r.Rezultat), tekst(r.Alarm), tekst(patVred), disketa,
                     tekst(prioritet)});
            if (samoStavka)
                samoStavka->release();
            // Only items that were inserted are listed in the audit text; a failed item is logged
            // to its error file and skipped.
            upisano.append(Revizija::Rezultat(r.Kanal, disketa, r.Rezultat, patVred));
        } catch (const Db::Error&) {
            if (samoStavka)
                samoStavka->rollback();
            proveriTransakciju();
            ErrorLog::write(linija(opis.datotekaStavke), {linija(opis.linijaStavke)});
        }
    }
    // When this is set the audit row is skipped, but the message still counts as stored.
    if (bezRevizijeZaMerenje)
        return true;
    Korak = QStringLiteral("Revizija");
    Revizija::Upisi(db, {QString::fromLatin1(Revizija::kAnalizator), QStringLiteral("prijem"),
                         Revizija::PredmetUzorka(identNo, QDate::currentDate()), QVariant(), Revizija::Opis(upisano)});
    return true;
}

Dekodiranje::Mapiranje TSkladistenjeRezultata::citajMapiranje(int analizator)
{
    Dekodiranje::Mapiranje m;
    QSqlQuery& q = Db::run(db, Korak, kMapiranje, {analizator});
    while (q.next())
        m.insert(Dekodiranje::KljucMapiranja(q.value(0).toString()), q.value(1).toString().trimmed());
    q.finish();
    return m;
}

bool TSkladistenjeRezultata::StoreResult(const DekodiranaPoruka& p, const QString& identNo, int disketa)
{
    return store(Normalna, p, identNo, disketa);
}

bool TSkladistenjeRezultata::StoreDuplicate(const DekodiranaPoruka& p, const QString& identNo, int disketa)
{
    return store(Duplikati, p, identNo, disketa);
}

bool TSkladistenjeRezultata::StoreEmptyIdent(const DekodiranaPoruka& p, const QString& identNo, int disketa)
{
    return store(Prazni, p, identNo, disketa);
}

// Up to three attempts without logging; the third failure raises the transaction's own error under
// the step BeginTransaction.
void TSkladistenjeRezultata::pocni(std::optional<Db::Transaction>& transakcija)
{
    Korak = QStringLiteral("BeginTransaction");
    constexpr int kPokusaja = 3; // each waits out the connection's busy timeout
    for (int i = 1;; ++i) {
        transakcija.emplace(db, Db::Transaction::Log::Silent);
        if (transakcija->active())
            return;
        if (i == kPokusaja)
            throw Db::Error(Korak, transakcija->error());
    }
}

// One watermark row per workstation. It is updated when it exists and inserted otherwise; a buffer
// row id of zero or less writes nothing.
void TSkladistenjeRezultata::upisiZadnjiBuffer(qint64 bufferRowId)
{
    if (bufferRowId <= 0)
        return;
    Korak = QStringLiteral("UpdateWatermark");
    const int mesto = Db::radnoMesto();
    if (Db::run(db, Korak, kZadnji, {bufferRowId, mesto}).numRowsAffected() > 0)
        return;
    Db::run(db, Korak, kZadnjiNovi, {mesto, bufferRowId});
}

TSkladistenjeRezultata::Obrada TSkladistenjeRezultata::ObradiPoruku(const DekodiranaPoruka& p,
                                                                    int disketa,
                                                                    qint64 bufferRowId,
                                                                    int& controlCount)
{
    // ObradiRed always returns at least one entry, so first() is valid even for a message it
    // skips.
    return ObradiRed({p}, disketa, bufferRowId, controlCount).first();
}

TSkladistenjeRezultata::Obrada TSkladistenjeRezultata::jedna(const DekodiranaPoruka& p, int disketa,
                                                             int& controlCount)
{
    // A message that is not taken returns Preskocena without opening a savepoint.
    Obrada r;
    if (!p.preuzeta()) {
        r.ishod = Ishod::Preskocena;
        return r;
    }
    Korak = QStringLiteral("Savepoint");
    // The savepoint covers the control patient insert too, so a failed header undoes that as well.
    Db::Savepoint sp(db, QStringLiteral("poruka"));
    if (!sp.active())
        throw Db::Error(Korak, sp.error());

    QString identNo = p.IdentNo;
    if (p.kontrola()) {
        Korak = QStringLiteral("ADOQDupliraneKontrole");
        identNo = SledecaKontrola(controlCount);
        Korak = QStringLiteral("UbaciKontroleUPacijente");
        r.kontrolaNeuspela = !UbaciKontroleUPacijente(identNo);
    }

    bool sacuvana = false;
    // The path follows from the ident number: empty, already stored (ignoring letter case), or
    // new.
    if (identNo.isEmpty()) {
        r.ishod = Ishod::PrazanIdent;
    } else {
        Korak = QStringLiteral("IdentExists");
        r.ishod = IdentExists(identNo) ? Ishod::Duplikat : Ishod::Rezultat;
    }
    switch (r.ishod) {
    case Ishod::PrazanIdent:
        sacuvana = StoreEmptyIdent(p, identNo, disketa);
        break;
    case Ishod::Duplikat:
        sacuvana = StoreDuplicate(p, identNo, disketa);
        break;
    default:
        sacuvana = StoreResult(p, identNo, disketa);
        break;
    }
    // Checked even after a successful store, because store catches item errors and goes on.
    proveriTransakciju();
    if (!sacuvana) {
        // Its items must not land under another header: nothing of the message stays,
        // while the row is still marked as taken, as it would fail the same way again.
        Korak = QStringLiteral("Savepoint");
        if (!sp.rollback())
            throw Db::Error(Korak, sp.error());
        r.ishod = Ishod::ZaglavljeNeuspelo;
        // Cleared because the rollback also removed the control patient insert that had failed.
        r.kontrolaNeuspela = false;
        return r;
    }
    if (p.kontrola() && r.ishod == Ishod::Rezultat) {
        // In the message's own transaction: a control result is in the QC table exactly when
        // it is stored.
        DMKontrola::ZabeleziKontrolu(db, p, identNo, disketa, HeaderId);
    }
    if (!sp.release())
        throw Db::Error(Korak, sp.error());
    return r;
}

QList<TSkladistenjeRezultata::Obrada> TSkladistenjeRezultata::ObradiRed(const QList<DekodiranaPoruka>& poruke,
                                                                       int disketa, qint64 bufferRowId,
                                                                       int& controlCount)
{
    // Sized to at least one entry, so an empty list still yields one outcome for the row.
    QList<Obrada> out(qMax<qsizetype>(poruke.size(), 1));
    // There is work when the row must be marked (bufferRowId greater than 0) or when any message
    // is taken.
    bool ista = bufferRowId > 0;
    for (const DekodiranaPoruka& p : poruke)
        ista = ista || p.preuzeta();
    if (!ista) {
        // Nothing to store and no row to mark.
        for (Obrada& r : out) {
            r.ishod = Ishod::Preskocena;
            r.upisana = true;
        }
        return out;
    }
    std::optional<Db::Transaction> transakcija;
    // Held rows become visible only with the commit: their flags cover it too.
    std::unique_ptr<Zastavica> duplikati;
    std::unique_ptr<Zastavica> prazni;
    try {
        pocni(transakcija);
        for (qsizetype i = 0; i < poruke.size(); ++i) {
            out[i] = jedna(poruke[i], disketa, controlCount);
            // Each flag is raised by the first held message of its kind and stays up until after
            // the commit, since store's own Zastavica restores the true it found.
            if (out[i].ishod == Ishod::Duplikat && !duplikati)
                duplikati = std::make_unique<Zastavica>(&StoringDuplicates);
            if (out[i].ishod == Ishod::PrazanIdent && !prazni)
                prazni = std::make_unique<Zastavica>(&StoringEmptyIdents);
        }
        upisiZadnjiBuffer(bufferRowId);
        Korak = QStringLiteral("Commit");
        if (!transakcija->commit())
            throw Db::Error(Korak, transakcija->error());
    } catch (...) {
        // Whatever failed, the worker goes on with the next row; this one is rolled back
        // and stays in Buffer.mdb to be taken again.
        transakcija.reset();
        const QString korak = Korak;
        // Every entry is reset to its default and given the failed step, so the caller sees
        // nothing of the row as stored.
        for (Obrada& r : out) {
            r = Obrada{};
            r.neuspeliKorak = korak;
        }
        ZapisiNeuspeh(korak);
        return out;
    }
    // The flags are lowered only after the commit, once the held rows can be seen.
    duplikati.reset();
    prazni.reset();
    NeuspehProsao();

    bool kontrolaNeuspela = false;
    for (Obrada& r : out) {
        // With an empty list the single entry is a skip, yet it is marked written because the
        // watermark was committed.
        if (poruke.isEmpty())
            r.ishod = Ishod::Preskocena;
        r.upisana = true;
        kontrolaNeuspela = kontrolaNeuspela || r.kontrolaNeuspela;
    }
    if (kontrolaNeuspela) {
        // After the commit, so that the snapshot holds this message's header.
        ErrorLog::write(QStringLiteral("Greska5.txt"), {QStringLiteral("proc UbaciKontroleUPacijente")});
        // Saves a numbered copy of the database file after logging the failed control insert.
        DatotekeBaze::SnimiKopiju(ProgramFolder::file(Schema::numberedFileName(Schema::File::Zirevor902, 5)));
    }
    return out;
}
