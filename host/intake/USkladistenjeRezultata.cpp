#include "intake/USkladistenjeRezultata.h"

#include "DbConnection.h"
#include "DbTransaction.h"
#include "ErrorLog.h"
#include "ProgramFolder.h"
#include "Schema.h"
#include "database/UDatotekeBaze.h"
#include "qc/UDMKontrola.h"

#include <QSqlError>

#include <memory>
#include <optional>

namespace {
enum Upit {
    UZaglavlje = 0, // three, one per path
    UStavka = 3,    // three, one per path
    UIdent = 6,
    UPacijent,
    UKontrola,
    UZadnji,
    UZadnjiNovi,
    UBrojUpita
};

const char* const kSql[UBrojUpita] = {
    "INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosFrame, ZRT_CosFunctionChr, ZRT_CosSampleNo, "
    "ZRT_CosPositionNo, ZRT_CosIdentNo, ZRT_CosResultCount) VALUES (?, ?, ?, ?, ?, ?)",
    "INSERT INTO tblDupliraniIdentNoZaglavlje (DIZ_CosFrame, DIZ_CosFunctionChr, DIZ_CosSampleNo, "
    "DIZ_CosPositionNo, DIZ_CosIdentNo, DIZ_CosResultCount) VALUES (?, ?, ?, ?, ?, ?)",
    "INSERT INTO tblPrazanIdentNoZaglavlje (PIZ_CosFrame, PIZ_CosFunctionChr, PIZ_CosSampleNo, "
    "PIZ_CosPositionNo, PIZ_CosIdentNo, PIZ_CosResultCount) VALUES (?, ?, ?, ?, ?, ?)",
    "INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova, SRT_CosKanal, "
    "SRT_CosRezultat, SRT_CosAlarm, SRT_CosPatVred, SRT_OpiDisketa, SRT_DssPrioritet) "
    "VALUES (?, ?, ?, ?, ?, ?, ?)",
    "INSERT INTO tblDupliraniIdentNoStavke (DIS_CdiDupliraniIdentNoZaglavlje, DIS_CosKanal, "
    "DIS_CosRezultat, DIS_CosAlarm, DIS_CosPatVred, DIS_OpiDisketa, DIS_DssPrioritet) "
    "VALUES (?, ?, ?, ?, ?, ?, ?)",
    "INSERT INTO tblPrazanIdentNoStavke (PIS_CdiZaglavljeRezultataTestova, PIS_CosKanal, "
    "PIS_CosRezultat, PIS_CosAlarm, PIS_CosPatVred, PIS_OpiDisketa, PIS_DssPrioritet) "
    "VALUES (?, ?, ?, ?, ?, ?, ?)",
    // Ident numbers compare without regard to letter case, as the column does.
    "SELECT 1 FROM tblZaglavljeRezultataTestova WHERE ZRT_CosIdentNo = ? COLLATE NOCASE LIMIT 1",
    "SELECT PAC_DssPol, PAC_VldDatumRodjenja, PAC_StampajDatRodj FROM tblPacijenti "
    "WHERE PAC_CosIdentNo = ? COLLATE NOCASE ORDER BY PAC_CdiPacijenti LIMIT 1",
    "INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, PAC_DssPol, "
    "PAC_VldDatumRodjenja, PAC_DssOdelenje, PAC_DssKomentar, PAC_StampajDatRodj) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
    "UPDATE tblPrijemBuffer SET PRB_CdiBufferZadnji = ? WHERE PRB_Cdi = 1",
    "INSERT INTO tblPrijemBuffer (PRB_Cdi, PRB_CdiBufferZadnji) VALUES (1, ?)",
};

// What differs between the three paths besides their tables.
struct OpisPutanje {
    const char* ime;             // the storing procedure
    const char* datotekaZaglavlja; // error file of a failed header insert
    const char* linijaZaglavlja;
    const char* datotekaBroja;   // error file when the new header's number cannot be read
    bool linijaBroja;            // that file holds the header insert's line (else empty)
    const char* datotekaStavke;  // error file of a failed item insert
    const char* linijaStavke;
};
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

QString linija(const char* s)
{
    return QString::fromLatin1(s);
}

// Sets a holding-area flag for as long as it lives and restores what it found.
class Zastavica
{
public:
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
    return s.isNull() ? QVariant(QString("")) : QVariant(s);
}

QVariant tekstIliNull(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}
} // namespace

TSkladistenjeRezultata::TSkladistenjeRezultata(QSqlDatabase database)
    : db(database), provera(database)
{
    upiti.reserve(UBrojUpita);
    for (int i = 0; i < UBrojUpita; ++i)
        upiti.append(QSqlQuery(db));
}

QSqlQuery& TSkladistenjeRezultata::upit(int index)
{
    QSqlQuery& q = upiti[index];
    if (q.lastQuery().isEmpty() && !q.prepare(QString::fromLatin1(kSql[index]))) {
        const QString opis = Db::describeFailure(q);
        q = QSqlQuery(db);
        throw GreskaBaze(Korak, opis);
    }
    return q;
}

namespace {
thread_local QString zadnjiNeuspeh;
} // namespace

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

QString TSkladistenjeRezultata::DatumRodjenjaKontrole(const QDate& danas)
{
    return danas.addDays(-600).toString(Qt::ISODate);
}

void TSkladistenjeRezultata::proveriTransakciju()
{
    // A connection whose state cannot be asked is taken to hold its transaction.
    if (Db::sqliteHandle(db) && !Db::inTransaction(db))
        throw GreskaBaze(Korak, QStringLiteral("the transaction was rolled back by the database"));
}

bool TSkladistenjeRezultata::IdentExists(const QString& identNo)
{
    QSqlQuery& q = upit(UIdent);
    q.bindValue(0, identNo);
    if (!Db::exec(q))
        throw GreskaBaze(Korak, Db::describeFailure(q));
    const bool postoji = q.next();
    q.finish();
    return postoji;
}

QString TSkladistenjeRezultata::SledecaKontrola(int& controlCount)
{
    QString broj;
    do {
        ++controlCount;
        broj = QStringLiteral("Kontrola") + QString::number(controlCount);
    } while (IdentExists(broj));
    return broj;
}

bool TSkladistenjeRezultata::UbaciKontroleUPacijente(const QString& kontrola)
{
    QSqlQuery& q = upit(UKontrola);
    q.bindValue(0, kontrola);
    q.bindValue(1, kontrola);
    q.bindValue(2, kontrola);
    q.bindValue(3, QStringLiteral("muški"));
    q.bindValue(4, DatumRodjenjaKontrole());
    q.bindValue(5, QStringLiteral("Kontrola"));
    q.bindValue(6, QString(""));
    if (Db::exec(q))
        return true;
    proveriTransakciju();
    return false;
}

RefOpseg::Pacijent TSkladistenjeRezultata::citajPacijenta(const QString& identNo)
{
    QSqlQuery& q = upit(UPacijent);
    q.bindValue(0, tekst(identNo));
    if (!Db::exec(q))
        throw GreskaBaze(Korak, Db::describeFailure(q));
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
    } catch (const GreskaBaze&) {
        proveriTransakciju();
        ErrorLog::write(QStringLiteral("StoreEmptyIdent.txt"),
                        {QStringLiteral("procedure TObradaPrimljenogKodaThread.StoreEmptyIdent; ") +
                         TProveraPatVred::ImeOperacije(op)});
    }
    return QStringLiteral("");
}

bool TSkladistenjeRezultata::store(Putanja putanja, const QString& frame,
                                   const QString& functionChr, const QString& sampleNo,
                                   const QString& positionNo, const QString& identNo,
                                   const QString& resultCount, const QList<TResult>& results,
                                   int disketa)
{
    const OpisPutanje& opis = kPutanje[putanja];
    Zastavica zastavica(zastavicaPutanje(putanja));
    if (putanja == Normalna)
        IdentNo = identNo;

    Korak = QString::fromLatin1(opis.ime);
    QSqlQuery& zaglavlje = upit(UZaglavlje + int(putanja));
    zaglavlje.bindValue(0, tekst(frame));
    zaglavlje.bindValue(1, tekst(functionChr));
    zaglavlje.bindValue(2, tekst(sampleNo));
    zaglavlje.bindValue(3, tekst(positionNo));
    zaglavlje.bindValue(4, tekst(identNo));
    zaglavlje.bindValue(5, tekst(resultCount));
    if (!Db::exec(zaglavlje)) {
        ErrorLog::write(linija(opis.datotekaZaglavlja), {linija(opis.linijaZaglavlja)});
        return false;
    }
    bool ok = false;
    const qint64 broj = zaglavlje.lastInsertId().toLongLong(&ok);
    if (!ok || broj <= 0) {
        ErrorLog::write(linija(opis.datotekaBroja),
                        opis.linijaBroja ? QStringList{linija(opis.linijaZaglavlja)} : QStringList{});
        return false;
    }
    (putanja == Normalna ? HeaderId : putanja == Duplikati ? DupHeaderId : EmptyHeaderId) = broj;

    const QString prioritet = Dekodiranje::Prioritet(functionChr);
    Korak = QStringLiteral("OtvoriPacijentaPoIdentNo");
    const RefOpseg::Pacijent pacijent = citajPacijenta(identNo);

    for (const TResult& r : results) {
        const QString patVred = evaluate(putanja, pacijent, disketa, r);
        Korak = QString::fromLatin1(opis.ime);
        QSqlQuery& stavka = upit(UStavka + int(putanja));
        stavka.bindValue(0, broj);
        stavka.bindValue(1, tekst(r.Kanal));
        stavka.bindValue(2, tekstIliNull(r.Rezultat));
        stavka.bindValue(3, tekst(r.Alarm));
        stavka.bindValue(4, tekst(patVred));
        stavka.bindValue(5, disketa);
        stavka.bindValue(6, tekst(prioritet));
        if (!Db::exec(stavka)) {
            proveriTransakciju();
            ErrorLog::write(linija(opis.datotekaStavke), {linija(opis.linijaStavke)});
        }
    }
    return true;
}

bool TSkladistenjeRezultata::StoreResult(const QString& frame, const QString& functionChr,
                                         const QString& sampleNo, const QString& positionNo,
                                         const QString& identNo, const QString& resultCount,
                                         const QList<TResult>& results, int disketa)
{
    return store(Normalna, frame, functionChr, sampleNo, positionNo, identNo, resultCount, results,
                 disketa);
}

bool TSkladistenjeRezultata::StoreDuplicate(const QString& frame, const QString& functionChr,
                                            const QString& sampleNo, const QString& positionNo,
                                            const QString& identNo, const QString& resultCount,
                                            const QList<TResult>& results, int disketa)
{
    return store(Duplikati, frame, functionChr, sampleNo, positionNo, identNo, resultCount,
                 results, disketa);
}

bool TSkladistenjeRezultata::StoreEmptyIdent(const QString& frame, const QString& functionChr,
                                             const QString& sampleNo, const QString& positionNo,
                                             const QString& identNo, const QString& resultCount,
                                             const QList<TResult>& results, int disketa)
{
    return store(Prazni, frame, functionChr, sampleNo, positionNo, identNo, resultCount, results,
                 disketa);
}

void TSkladistenjeRezultata::pocni(std::optional<Db::Transaction>& transakcija)
{
    Korak = QStringLiteral("BeginTransaction");
    constexpr int kPokusaja = 3; // each waits out the connection's busy timeout
    for (int i = 1;; ++i) {
        transakcija.emplace(db, Db::Transaction::Log::Silent);
        if (transakcija->active())
            return;
        if (i == kPokusaja)
            throw GreskaBaze(Korak, transakcija->error());
    }
}

void TSkladistenjeRezultata::upisiZadnjiBuffer(qint64 bufferRowId)
{
    if (bufferRowId <= 0)
        return;
    Korak = QStringLiteral("UpdateWatermark");
    QSqlQuery& q = upit(UZadnji);
    q.bindValue(0, bufferRowId);
    if (!Db::exec(q))
        throw GreskaBaze(Korak, Db::describeFailure(q));
    if (q.numRowsAffected() > 0)
        return;
    QSqlQuery& novi = upit(UZadnjiNovi);
    novi.bindValue(0, bufferRowId);
    if (!Db::exec(novi))
        throw GreskaBaze(Korak, Db::describeFailure(novi));
}

TSkladistenjeRezultata::Obrada TSkladistenjeRezultata::ObradiPoruku(const DekodiranaPoruka& p,
                                                                    int disketa,
                                                                    qint64 bufferRowId,
                                                                    int& controlCount)
{
    return ObradiRed({p}, disketa, bufferRowId, controlCount).first();
}

TSkladistenjeRezultata::Obrada TSkladistenjeRezultata::jedna(const DekodiranaPoruka& p, int disketa,
                                                             int& controlCount)
{
    Obrada r;
    if (!p.preuzeta()) {
        r.ishod = Ishod::Preskocena;
        return r;
    }
    Korak = QStringLiteral("Savepoint");
    Db::Savepoint sp(db, QStringLiteral("poruka"));
    if (!sp.active())
        throw GreskaBaze(Korak, sp.error());

    QString identNo = p.IdentNo;
    if (p.kontrola()) {
        Korak = QStringLiteral("ADOQDupliraneKontrole");
        identNo = SledecaKontrola(controlCount);
        Korak = QStringLiteral("UbaciKontroleUPacijente");
        r.kontrolaNeuspela = !UbaciKontroleUPacijente(identNo);
    }

    bool sacuvana = false;
    if (identNo.isEmpty()) {
        r.ishod = Ishod::PrazanIdent;
    } else {
        Korak = QStringLiteral("IdentExists");
        r.ishod = IdentExists(identNo) ? Ishod::Duplikat : Ishod::Rezultat;
    }
    switch (r.ishod) {
    case Ishod::PrazanIdent:
        sacuvana = StoreEmptyIdent(p.Frame, p.FunctionChr, p.SampleNo, p.PositionNo, identNo,
                                   p.ResultCount, p.Rezultati, disketa);
        break;
    case Ishod::Duplikat:
        sacuvana = StoreDuplicate(p.Frame, p.FunctionChr, p.SampleNo, p.PositionNo, identNo,
                                  p.ResultCount, p.Rezultati, disketa);
        break;
    default:
        sacuvana = StoreResult(p.Frame, p.FunctionChr, p.SampleNo, p.PositionNo, identNo,
                               p.ResultCount, p.Rezultati, disketa);
        break;
    }
    proveriTransakciju();
    if (!sacuvana) {
        // Its items must not land under another header: nothing of the message stays,
        // while the row is still marked as taken, as it would fail the same way again.
        Korak = QStringLiteral("Savepoint");
        if (!sp.rollback())
            throw GreskaBaze(Korak, sp.error());
        r.ishod = Ishod::ZaglavljeNeuspelo;
        r.kontrolaNeuspela = false;
        return r;
    }
    if (p.kontrola() && r.ishod == Ishod::Rezultat) {
        // In the message's own transaction: a control result is in the QC table exactly when
        // it is stored.
        DMKontrola::ZabeleziKontrolu(db, p, identNo, disketa, HeaderId);
    }
    if (!sp.release())
        throw GreskaBaze(Korak, sp.error());
    return r;
}

QList<TSkladistenjeRezultata::Obrada> TSkladistenjeRezultata::ObradiRed(const QList<DekodiranaPoruka>& poruke,
                                                                       int disketa, qint64 bufferRowId,
                                                                       int& controlCount)
{
    QList<Obrada> out(qMax<qsizetype>(poruke.size(), 1));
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
            if (out[i].ishod == Ishod::Duplikat && !duplikati)
                duplikati = std::make_unique<Zastavica>(&StoringDuplicates);
            if (out[i].ishod == Ishod::PrazanIdent && !prazni)
                prazni = std::make_unique<Zastavica>(&StoringEmptyIdents);
        }
        upisiZadnjiBuffer(bufferRowId);
        Korak = QStringLiteral("Commit");
        if (!transakcija->commit())
            throw GreskaBaze(Korak, transakcija->error());
    } catch (...) {
        // Whatever failed, the worker goes on with the next row; this one is rolled back
        // and stays in Buffer.mdb to be taken again.
        transakcija.reset();
        const QString korak = Korak;
        for (Obrada& r : out) {
            r = Obrada{};
            r.neuspeliKorak = korak;
        }
        ZapisiNeuspeh(korak);
        return out;
    }
    duplikati.reset();
    prazni.reset();
    NeuspehProsao();

    bool kontrolaNeuspela = false;
    for (Obrada& r : out) {
        if (poruke.isEmpty())
            r.ishod = Ishod::Preskocena;
        r.upisana = true;
        kontrolaNeuspela = kontrolaNeuspela || r.kontrolaNeuspela;
    }
    if (kontrolaNeuspela) {
        // After the commit, so that the snapshot holds this message's header.
        ErrorLog::write(QStringLiteral("Greska5.txt"), {QStringLiteral("proc UbaciKontroleUPacijente")});
        DatotekeBaze::SnimiKopiju(ProgramFolder::file(Schema::numberedFileName(Schema::File::Zirevor902, 5)));
    }
    return out;
}
