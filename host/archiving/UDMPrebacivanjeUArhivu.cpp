#include "archiving/UDMPrebacivanjeUArhivu.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "DbTransaction.h"
#include "ProgramFolder.h"
#include "Revizija.h"
#include "Schema.h"
#include "YUDlg.h"
#include "database/UDatotekeBaze.h"
#include "users/USesija.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtDebug>

#include <optional>
#include <vector>

namespace {
TDMPrebacivanjeUArhivu instance;
}
TDMPrebacivanjeUArhivu* const DMPrebacivanjeUArhivu = &instance;

namespace {
const char* const kPitanje = QT_TRANSLATE_NOOP("TDMPrebacivanjeUArhivu", 
    "Postoje rezultati uzoraka za čiji broj nije unet pacijent. Ti rezultati biće arhivirani pod "
    "brojem uzorka, kao \"bez pacijenta\".\r"
    "Da li želite da nastavite arhiviranje?");

// One transfer: its id and the highest keys of the day tables that it covers.
struct Granice {
    QString id;
    qint64 pac = 0;
    qint64 zrt = 0;
    qint64 srt = 0;
    QString datum; // of the transfer, written into the headers and the items alike
};

// Sets the reason of a failure; the public operations log it once.
bool neuspeh(QString* greska, const QString& tekst)
{
    if (greska)
        *greska = tekst;
    return false;
}

QString radnaBaza()
{
    return Schema::fileName(Schema::File::Zirevor902);
}

QString arhiva()
{
    return ProgramFolder::file(Schema::fileName(Schema::File::Arhiva));
}

// The kit's failure, "<korak>: <statement, values, driver text>", as the step's reason.
bool izvrsi(QSqlQuery& q, QString* greska, const QString& korak)
{
    try {
        Db::run(q, korak);
        return true;
    } catch (const Db::Error& e) {
        return neuspeh(greska, e.message());
    }
}

bool izvrsi(QSqlDatabase db, const QString& sql, QString* greska, const QString& korak)
{
    try {
        Db::run(db, korak, sql);
        return true;
    } catch (const Db::Error& e) {
        return neuspeh(greska, e.message());
    }
}

// The transfer's steps report a failed BEGIN or COMMIT as their reason.
bool zapoceta(const Db::Transaction& t, QString* greska)
{
    return t.active() || neuspeh(greska, QStringLiteral("begin: ") + t.error());
}

bool potvrdjena(Db::Transaction& t, QString* greska)
{
    return t.commit() || neuspeh(greska, QStringLiteral("commit: ") + t.error());
}

// Arhiva.mdb reached from the working connection as "arh" for the life of the object.
class PrikacenaArhiva
{
public:
    explicit PrikacenaArhiva(QSqlDatabase db) : db(db) {}
    bool prikaci(QString* greska)
    {
        const QString korak = QStringLiteral("attach ") + arhiva();
        try {
            if (Db::isPostgres(db)) {
                // The archive's schema and its upgrades reach the server here.
                QSqlDatabase a = Db::connection(Schema::fileName(Schema::File::Arhiva));
                if (!a.isOpen())
                    return neuspeh(greska, QStringLiteral("cannot open the archive's schema"));
                if (const Schema::Result r = Schema::preparePostgres(a, Schema::File::Arhiva); !r)
                    return neuspeh(greska, r.error);
                veza.emplace(db, QStringLiteral("arh"), Schema::fileName(Schema::File::Arhiva), korak);
                return true;
            }
            const QString putanja = arhiva();
            // ATTACH would create a missing file as an empty database.
            if (!QFileInfo(putanja).isFile())
                return neuspeh(greska, QStringLiteral("%1 does not exist").arg(putanja));
            // The archive's new tables and indexes reach a laboratory's existing file here.
            if (const Schema::Result r = Schema::upgradeFile(putanja, Schema::File::Arhiva); !r)
                return neuspeh(greska, r.error);
            veza.emplace(db, QStringLiteral("arh"), putanja, korak);
        } catch (const Db::Error& e) {
            return neuspeh(greska, e.message());
        }
        // The archive's commit must be on disk before the day rows are deleted.
        return izvrsi(db, QStringLiteral("PRAGMA arh.synchronous = FULL"), greska, QStringLiteral("synchronous"));
    }

private:
    QSqlDatabase db;
    std::optional<Db::Attachment> veza;
};

// A step's own transaction on SQLite; on PostgreSQL, where the whole day close is one
// transaction (`cela`), the step is part of it.
class Korak
{
public:
    Korak(QSqlDatabase db, bool cela)
    {
        if (!cela)
            t.emplace(db);
    }
    bool zapocet(QString* greska) const { return !t || zapoceta(*t, greska); }
    bool potvrdi(QString* greska) { return !t || potvrdjena(*t, greska); }

private:
    std::optional<Db::Transaction> t;
};

bool procitajGranice(QSqlQuery& q, Granice& g)
{
    g.id = q.value(0).toString();
    g.pac = q.value(1).toLongLong();
    g.zrt = q.value(2).toLongLong();
    g.srt = q.value(3).toLongLong();
    return !g.id.isEmpty();
}

void vezi(QSqlQuery& q, const Granice& g, bool pac, bool zrt, bool srt)
{
    if (pac)
        q.bindValue(QStringLiteral(":pac"), g.pac);
    if (zrt)
        q.bindValue(QStringLiteral(":zrt"), g.zrt);
    if (srt)
        q.bindValue(QStringLiteral(":srt"), g.srt);
}

bool izvrsiSaGranicama(QSqlDatabase db, const QString& sql, const Granice& g, QString* greska,
                       const QString& korak, qint64* redova = nullptr)
{
    QSqlQuery q(db);
    if (!q.prepare(Db::sqlFor(db, sql)))
        return neuspeh(greska, korak + QStringLiteral(": ") + Db::describeFailure(q));
    vezi(q, g, sql.contains(QLatin1String(":pac")), sql.contains(QLatin1String(":zrt")),
         sql.contains(QLatin1String(":srt")));
    if (sql.contains(QLatin1String(":id")))
        q.bindValue(QStringLiteral(":id"), g.id);
    if (sql.contains(QLatin1String(":datum")))
        q.bindValue(QStringLiteral(":datum"), g.datum);
    if (!izvrsi(q, greska, korak))
        return false;
    if (redova)
        *redova = q.numRowsAffected();
    return true;
}

// The close in the audit trail: who closed which day, and how much of it the archive took.
bool upisiZatvaranje(QSqlDatabase db, const Granice& g, QString* greska)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The day is the start's first ten characters, read here: the server keeps a timestamp.
    q.prepare(Db::sqlFor(db, QStringLiteral("SELECT a.APR_BrojZaglavlja, a.APR_BrojStavki, p.PUA_VltPocetak "
                                            "FROM arh.ArhivaPrenos a JOIN main.tblPrenosUArhivu p "
                                            "ON p.PUA_CosPrenos = a.APR_CosPrenos WHERE a.APR_CosPrenos = ?")));
    q.addBindValue(g.id);
    if (!izvrsi(q, greska, QStringLiteral("count what the archive took")))
        return false;
    if (!q.next())
        return neuspeh(greska, QStringLiteral("transfer %1 is not recorded in the archive").arg(g.id));
    const Revizija::Zapis z{TSesija::Trenutna().Potpis(), QStringLiteral("zatvaranje dana"),
                            QStringLiteral("dan ") + q.value(2).toString().left(10), QVariant(),
                            QStringLiteral("u arhivu: zaglavlja %1; rezultata %2")
                                .arg(q.value(0).toLongLong())
                                .arg(q.value(1).toLongLong())};
    q.finish();
    try {
        Revizija::Upisi(db, z);
    } catch (const Db::Error& e) {
        return neuspeh(greska, QStringLiteral("audit trail: ") + e.description());
    }
    return true;
}

// Deletes the day rows of transfer `g`, marks it complete and writes its audit row; inside
// the caller's transaction on the working database.
bool obrisiDan(QSqlDatabase db, const Granice& g, QString* greska,
               const std::function<bool()>& posleBrisanjaPacijenata = {})
{
    if (!izvrsiSaGranicama(db, QStringLiteral("DELETE FROM main.tblPacijenti WHERE PAC_CdiPacijenti <= :pac"),
                           g, greska, QStringLiteral("delete patients")))
        return false;
    if (posleBrisanjaPacijenata && !posleBrisanjaPacijenata())
        return neuspeh(greska, QStringLiteral("stopped after deleting the patients"));
    return izvrsiSaGranicama(
               db,
               QStringLiteral("DELETE FROM main.tblZaglavljeRezultataTestova "
                              "WHERE ZRT_CdiZaglavljeRezultataTestova <= :zrt"),
               g, greska, QStringLiteral("delete headers")) &&
           izvrsiSaGranicama(
               db,
               QStringLiteral("DELETE FROM main.tblStavkeRezultataTestova "
                              "WHERE SRT_CdiStavkeRezulataTestova <= :srt"),
               g, greska, QStringLiteral("delete items")) &&
           izvrsiSaGranicama(
               db,
               QStringLiteral("UPDATE main.tblPrenosUArhivu SET PUA_OplZavrsen = 1, "
                              "PUA_VltZavrsen = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') "
                              "WHERE PUA_CosPrenos = :id AND PUA_OplZavrsen = 0"),
               g, greska, QStringLiteral("mark the transfer complete")) &&
           upisiZatvaranje(db, g, greska);
}

bool odbaciNajavu(QSqlDatabase db, const Granice& g, QString* greska)
{
    return izvrsiSaGranicama(db,
                             QStringLiteral("DELETE FROM main.tblPrenosUArhivu "
                                            "WHERE PUA_CosPrenos = :id AND PUA_OplZavrsen = 0"),
                             g, greska, QStringLiteral("drop the announcement"));
}

bool nedovrseni(QSqlDatabase db, std::vector<Granice>& out, QString* greska)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(Db::sqlFor(db, QStringLiteral("SELECT PUA_CosPrenos, PUA_CdiPacijentiMax, PUA_CdiZaglavljeMax, "
                             "PUA_CdiStavkeMax FROM main.tblPrenosUArhivu "
                             "WHERE PUA_OplZavrsen = 0 ORDER BY PUA_VltPocetak, PUA_CosPrenos")));
    if (!izvrsi(q, greska, QStringLiteral("read the announced transfers")))
        return false;
    Granice g;
    while (q.next()) {
        if (procitajGranice(q, g))
            out.push_back(g);
    }
    return true;
}

// Whether the archive recorded transfer `g`; *isteGranice tells whether with the same keys.
bool uArhivi(QSqlDatabase db, const Granice& g, bool& postoji, bool& isteGranice, QString* greska)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(Db::sqlFor(db, QStringLiteral("SELECT APR_CosPrenos, APR_CdiPacijentiMax, APR_CdiZaglavljeMax, "
                             "APR_CdiStavkeMax FROM arh.ArhivaPrenos WHERE APR_CosPrenos = :id")));
    q.bindValue(QStringLiteral(":id"), g.id);
    if (!izvrsi(q, greska, QStringLiteral("look the transfer up in the archive")))
        return false;
    postoji = q.next();
    Granice a;
    isteGranice = postoji && procitajGranice(q, a) && a.pac == g.pac && a.zrt == g.zrt && a.srt == g.srt;
    return true;
}
} // namespace

QString TDMPrebacivanjeUArhivu::sqlAppendArhivaZaglavljeRezTest()
{
    // One row per day header with its patient's data, or empty patient columns. The date
    // is bound, not left to the column's default, so that a transfer running over midnight
    // gives headers and items the same date (the viewer pairs them by it).
    return QStringLiteral(
        "INSERT INTO arh.ArhivaZRT (PAC_CdiPacijenti, PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, "
        "ZRT_CosIdentNo, PAC_DssPol, PAC_VldDatumRodjenja, PAC_OplStampaj, PAC_StampajDatRodj, "
        "PAC_DssOdelenje, PAC_DssKomentar, ZRT_VldDatum, ZRT_OpiAnalizator, PAC_CosJmbg, "
        "ZRT_DssStanje, ZRT_DssProverio, ZRT_VltProvereno, ZRT_DssIzdao, ZRT_VltIzdato, "
        "ZRT_DssKomentarProvere, ZRT_OplIspravljen) "
        "SELECT p.PAC_CdiPacijenti, p.PAC_CosIdentNo, p.PAC_DssIme, p.PAC_DssPrezime, "
        "h.ZRT_CosIdentNo, p.PAC_DssPol, p.PAC_VldDatumRodjenja, p.PAC_OplStampaj, "
        "p.PAC_StampajDatRodj, p.PAC_DssOdelenje, p.PAC_DssKomentar, :datum, h.ZRT_OpiAnalizator, p.PAC_CosJmbg, "
        "h.ZRT_DssStanje, h.ZRT_DssProverio, h.ZRT_VltProvereno, h.ZRT_DssIzdao, h.ZRT_VltIzdato, "
        "h.ZRT_DssKomentarProvere, h.ZRT_OplIspravljen "
        "FROM main.tblZaglavljeRezultataTestova h "
        "LEFT JOIN main.tblPacijenti p "
        "ON p.PAC_CosIdentNo = h.ZRT_CosIdentNo AND p.PAC_CdiPacijenti <= :pac "
        "WHERE h.ZRT_CdiZaglavljeRezultataTestova <= :zrt "
        "ORDER BY h.ZRT_CdiZaglavljeRezultataTestova");
}

QString TDMPrebacivanjeUArhivu::sqlAppendStavkeRezTest(bool postgres)
{
    // Every item that the day close deletes, each with its result as written and its
    // channel. Items of patients on a channel of the code list take the limits of the
    // patient's age when his date of birth counts, the age-independent ones otherwise;
    // items of a sample without patient take the age-independent ones; an item whose
    // channel has left the code list keeps only its channel. Print order over all
    // patients, ties in the order the items arrived; items without channel last.
    return QStringLiteral(
        "INSERT INTO arh.ArhivaSRT (SRT_CosPatVred, SRT_OpiDisketa, ZRT_CosIdentNo, "
        "SFK_CosSkracenica, SFK_DssNaziv, SRT_CosRezultat, SRT_DssPrioritet, MAX_NusZeneOd, "
        "MAX_NusZeneDo, MAX_NusMuskarciOd, MAX_NusMuskarciDo, SFK_CosJedinice, ARI_DssIme, SRT_VldDatum, "
        "SRT_CosKanal, SRT_CosRezultatTekst, SRT_DssKriticnoJavljeno, SRT_DssKriticnoJavio, "
        "SRT_VltKriticnoPotvrda, SRT_OplKriticnoProcitano, SRT_CosDelta, SRT_CosDeltaPrethodni, "
        "SRT_VldDeltaPrethodni, SRT_DssDeltaPodudaranje) "
        "SELECT SRT_CosPatVred, SRT_OpiDisketa, ZRT_CosIdentNo, SFK_CosSkracenica, SFK_DssNaziv, "
        "%1, SRT_DssPrioritet, ZeneMin, ZeneMax, MuskarciMin, MuskarciMax, SFK_CosJedinice, "
        "ARI_DssIme, :datum, SRT_CosKanal, SRT_CosRezultat, KJavljeno, KJavio, KVreme, KProcitano, "
        "KDelta, KDeltaPrethodni, KDeltaDatum, KDeltaPodudaranje FROM ("
        "SELECT f.SRT_CosPatVred, f.SRT_OpiDisketa, f.ZRT_CosIdentNo, f.SFK_CosSkracenica, "
        "f.SFK_DssNaziv, f.SRT_CosRezultat, f.SRT_DssPrioritet, "
        "CASE WHEN f.PAC_StampajDatRodj <> 0 THEN f.MAX_NusZeneOd ELSE r.ZeneOd END AS ZeneMin, "
        "CASE WHEN f.PAC_StampajDatRodj <> 0 THEN f.MAX_NusZeneDo ELSE r.ZeneDo END AS ZeneMax, "
        "CASE WHEN f.PAC_StampajDatRodj <> 0 THEN f.MAX_NusMuskarciOd ELSE r.MuskarciOd END AS MuskarciMin, "
        "CASE WHEN f.PAC_StampajDatRodj <> 0 THEN f.MAX_NusMuskarciDo ELSE r.MuskarciDo END AS MuskarciMax, "
        "f.SFK_CosJedinice, f.ARI_DssIme, k.SRT_CosKanal, k.SRT_DssKriticnoJavljeno AS KJavljeno, "
        "k.SRT_DssKriticnoJavio AS KJavio, k.SRT_VltKriticnoPotvrda AS KVreme, "
        "k.SRT_OplKriticnoProcitano AS KProcitano, k.SRT_CosDelta AS KDelta, "
        "k.SRT_CosDeltaPrethodni AS KDeltaPrethodni, k.SRT_VldDeltaPrethodni AS KDeltaDatum, "
        "k.SRT_DssDeltaPodudaranje AS KDeltaPodudaranje, "
        "f.SFK_NuiRedosledStampe AS redosled, f.SRT_CdiStavkeRezulataTestova AS kljuc "
        "FROM main.qryZaArhiviranjeFinal f "
        "INNER JOIN main.tblStavkeRezultataTestova k "
        "ON k.SRT_CdiStavkeRezulataTestova = f.SRT_CdiStavkeRezulataTestova "
        "LEFT JOIN main.qryMinMaxRefVredZaArhivu r "
        "ON f.SFK_CdiSifrarnikKanala = r.MAX_CdiSifrarnikKanala "
        "WHERE f.SRT_CdiStavkeRezulataTestova <= :srt "
        "AND f.ZRT_CdiZaglavljeRezultataTestova <= :zrt AND f.PAC_CdiPacijenti <= :pac "
        "UNION ALL "
        "SELECT i.SRT_CosPatVred, i.SRT_OpiDisketa, h.ZRT_CosIdentNo, s.SFK_CosSkracenica, "
        "s.SFK_DssNaziv, i.SRT_CosRezultat, i.SRT_DssPrioritet, r.ZeneOd, r.ZeneDo, r.MuskarciOd, "
        "r.MuskarciDo, s.SFK_CosJedinice, a.ARI_DssIme, i.SRT_CosKanal, i.SRT_DssKriticnoJavljeno, "
        "i.SRT_DssKriticnoJavio, i.SRT_VltKriticnoPotvrda, i.SRT_OplKriticnoProcitano, i.SRT_CosDelta, "
        "i.SRT_CosDeltaPrethodni, i.SRT_VldDeltaPrethodni, i.SRT_DssDeltaPodudaranje, "
        "s.SFK_NuiRedosledStampe, i.SRT_CdiStavkeRezulataTestova "
        "FROM main.tblStavkeRezultataTestova i "
        "LEFT JOIN main.tblZaglavljeRezultataTestova h "
        "ON h.ZRT_CdiZaglavljeRezultataTestova = i.SRT_CdiZaglavljeRezultataTestova "
        "LEFT JOIN main.tblSifrarnikKanala s "
        "ON s.SFK_CosKanal = i.SRT_CosKanal AND s.SFK_OpiDisketa = i.SRT_OpiDisketa "
        "LEFT JOIN main.qryMinMaxRefVredZaArhivu r ON r.MAX_CdiSifrarnikKanala = s.SFK_CdiSifrarnikKanala "
        "LEFT JOIN main.tblAlarmi a ON a.ARI_CdsAlarm = i.SRT_CosAlarm "
        // Exactly the items that the first part leaves out.
        "WHERE i.SRT_CdiStavkeRezulataTestova <= :srt "
        "AND (h.ZRT_CdiZaglavljeRezultataTestova IS NULL OR h.ZRT_CdiZaglavljeRezultataTestova > :zrt "
        "OR s.SFK_CdiSifrarnikKanala IS NULL OR NOT EXISTS (SELECT 1 FROM main.tblPacijenti p "
        "WHERE p.PAC_CosIdentNo = h.ZRT_CosIdentNo AND p.PAC_CdiPacijenti <= :pac))"
        ") AS dan ORDER BY redosled IS NULL, redosled, kljuc")
        // PostgreSQL takes no text into a number column: the number is made where it is
        // read, as SQLite's REAL affinity makes it (sqlBrojeviKaoBroj then has nothing to do).
        .arg(postgres ? QStringLiteral("public.labhost_broj(SRT_CosRezultat)") : QStringLiteral("SRT_CosRezultat"));
}

QString TDMPrebacivanjeUArhivu::sqlBrojeviKaoBroj()
{
    // The result column has REAL affinity: SQLite stores a text that is a well-formed
    // number (blanks around it allowed, point as decimal separator) as a number and keeps
    // any other text as text. That other text ("<0.1", "1,5", "", "***"), and a number
    // beyond the range of a double, is not a result the archive can compare as a number,
    // so it becomes NULL; the text column beside it keeps what was written.
    return QStringLiteral("UPDATE arh.ArhivaSRT SET SRT_CosRezultat = NULL "
                          "WHERE ASR_Cdi > :prije AND (typeof(SRT_CosRezultat) IN ('text', 'blob') "
                          "OR abs(SRT_CosRezultat) > 1.7976931348623157e308)");
}

YUDlg::Request TDMPrebacivanjeUArhivu::PitanjeBezPacijenta()
{
    return {YUDlg::Request::Message, QCoreApplication::translate("TDMPrebacivanjeUArhivu", kPitanje), mtInformation, mbYes | mbNo};
}

TDMPrebacivanjeUArhivu::Rezultat
TDMPrebacivanjeUArhivu::PrebaciUArhivu(const PrenosHooks& hooks,
                                       const std::function<bool(const YUDlg::Request&)>& potvrdi)
{
    const Rezultat r = PrebaciUArhivu(hooks, Potvrda::Vrati);
    if (r.ishod != Ishod::TrebaPotvrda)
        return r;
    return potvrdi(PitanjeBezPacijenta()) ? PrebaciUArhivu(hooks, Potvrda::Data) : Rezultat{Ishod::Odbijeno, {}};
}

TDMPrebacivanjeUArhivu::Rezultat TDMPrebacivanjeUArhivu::PrebaciUArhivu(const PrenosHooks& hooks, Potvrda potvrda)
{
    QString razlog;
    Ishod ishod = Ishod::Greska;
    // The hooks let window messages run; a second press meanwhile must not start another.
    if (radi) {
        razlog = QStringLiteral("a transfer is already running");
    } else {
        // Released also when a hook throws.
        struct Zauzeto {
            bool& radi;
            explicit Zauzeto(bool& r) : radi(r) { radi = true; }
            ~Zauzeto() { radi = false; }
        } zauzeto(radi);
        ishod = prebaci(hooks, &razlog, potvrda);
    }
    if (ishod == Ishod::Greska)
        qWarning().noquote() << "transfer to the archive failed:" << razlog;
    Rezultat r{ishod, {}};
    if (ishod == Ishod::Greska || ishod == Ishod::IzvozNeuspeo)
        r.greska.emplace(QStringLiteral("transfer to the archive"), razlog);
    return r;
}

TDMPrebacivanjeUArhivu::Zavrseno TDMPrebacivanjeUArhivu::ZavrsiPrekinutiPrenos()
{
    QString razlog;
    // Without the working database no interrupted transfer can even be looked for: that
    // is what the log says, not that one failed.
    const bool otvorena = Db::connection(radnaBaza()).isOpen();
    const bool zavrseno = !radi && otvorena && zavrsi(&razlog);
    if (radi)
        razlog = QStringLiteral("a transfer is running");
    if (!otvorena) {
        razlog = QStringLiteral("%1 cannot be opened; no interrupted transfer to the archive was looked for")
                     .arg(radnaBaza());
        qWarning().noquote() << razlog;
    } else if (!zavrseno) {
        qWarning().noquote() << "finishing an interrupted transfer to the archive failed:" << razlog;
    }
    Zavrseno z;
    if (!zavrseno)
        z.greska.emplace(QStringLiteral("finish an interrupted transfer to the archive"), razlog);
    return z;
}

TDMPrebacivanjeUArhivu::Ishod TDMPrebacivanjeUArhivu::prebaci(const PrenosHooks& hooks, QString* greska,
                                                              Potvrda potvrda)
{
    // A day that an earlier transfer has already archived must go before anything is
    // counted or copied, or it would be archived twice.
    if (!zavrsi(greska))
        return Ishod::Greska;

    QSqlDatabase db = Db::connection(radnaBaza());
    if (!db.isOpen()) {
        neuspeh(greska, QStringLiteral("cannot open %1").arg(radnaBaza()));
        return Ishod::Greska;
    }

    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(Db::sqlFor(db, QStringLiteral("SELECT (SELECT count(*) FROM main.tblZaglavljeRezultataTestova), "
                                 "(SELECT count(*) FROM main.tblPacijenti)")));
        if (!izvrsi(q, greska, QStringLiteral("count headers and patients")) || !q.next())
            return Ishod::Greska;
        const qint64 zaglavlja = q.value(0).toLongLong();
        const qint64 pacijenti = q.value(1).toLongLong();
        q.finish();
        if (zaglavlja > pacijenti && potvrda != Potvrda::Data)
            return Ishod::TrebaPotvrda;
    }

    // 1. The highest keys of the day: what the export and the transfer cover. Rows that
    // arrive later get higher keys and stay for the next day.
    Granice g;
    g.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    g.datum = (danasZaTest ? danasZaTest() : QDate::currentDate()).toString(Qt::ISODate);
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(Db::sqlFor(db, QStringLiteral(
            "SELECT (SELECT ifnull(max(PAC_CdiPacijenti), 0) FROM main.tblPacijenti), "
            "(SELECT ifnull(max(ZRT_CdiZaglavljeRezultataTestova), 0) FROM main.tblZaglavljeRezultataTestova), "
            "(SELECT ifnull(max(SRT_CdiStavkeRezulataTestova), 0) FROM main.tblStavkeRezultataTestova)")));
        if (!izvrsi(q, greska, QStringLiteral("read the highest keys")) || !q.next())
            return Ishod::Greska;
        g.pac = q.value(0).toLongLong();
        g.zrt = q.value(1).toLongLong();
        g.srt = q.value(2).toLongLong();
    }
    // Before anything moves, so that a failed export leaves the day where it was.
    if (izvozDana) {
        if (const std::optional<Db::Error> e = izvozDana(GraniceDana{g.pac, g.zrt, g.srt})) {
            neuspeh(greska, QStringLiteral("export of the day failed, nothing archived: ") + e->description());
            return Ishod::IzvozNeuspeo;
        }
    }

    // Reports its own failures (GreskaBekap.txt); the transfer does not depend on it.
    DatotekeBaze::NapraviBekap();

    struct Zatvori {
        const PrenosHooks& hooks;
        bool pokazan = false;
        ~Zatvori()
        {
            if (pokazan && hooks.kraj)
                hooks.kraj();
        }
    } kraj{hooks};
    // Told after the commit while the one transaction of PostgreSQL is open: a hook lets
    // window messages run, and whatever they ran on this connection would join it.
    std::optional<Db::Transaction> cela;
    QList<int> odlozeno;
    auto napredak = [&](int pozicija) {
        if (cela)
            odlozeno << pozicija;
        else if (hooks.napredak)
            hooks.napredak(pozicija);
    };

    if (hooks.pocetakKopiranja)
        hooks.pocetakKopiranja();
    kraj.pokazan = true;
    napredak(10);

    PrikacenaArhiva arh(db);
    if (!arh.prikaci(greska))
        return Ishod::Greska;

    // On PostgreSQL the working day and the archive are schemas of one database, so the
    // steps below are one transaction: a failure or a crash anywhere leaves the day as it
    // was, and nothing is left to finish later. Its one lock is taken first: the other
    // workstations' writers of the day (intake, patient entry) and their own day close wait
    // for the COMMIT, then see the new day; reading goes on meanwhile. Rows written before
    // the lock but after the keys were read have higher keys and stay for the next day.
    const bool postgres = Db::isPostgres(db);
    if (postgres) {
        cela.emplace(db);
        if (!zapoceta(*cela, greska))
            return Ishod::Greska;
        // Run as it stands: LOCK is no statement the server prepares.
        QSqlQuery zakljucaj(db);
        if (!zakljucaj.exec(Db::sqlFor(db, QStringLiteral("LOCK TABLE main.tblPacijenti, main.tblZaglavljeRezultataTestova, "
                                                          "main.tblStavkeRezultataTestova IN EXCLUSIVE MODE")))) {
            neuspeh(greska, QStringLiteral("lock the day: ") + Db::describeFailure(zakljucaj));
            return Ishod::Greska;
        }
    }

    // 2. Announce the transfer with those keys.
    {
        Korak t(db, postgres);
        if (!t.zapocet(greska))
            return Ishod::Greska;
        if (!izvrsiSaGranicama(db,
                               QStringLiteral("INSERT INTO main.tblPrenosUArhivu (PUA_CosPrenos, "
                                              "PUA_CdiPacijentiMax, PUA_CdiZaglavljeMax, PUA_CdiStavkeMax) "
                                              "VALUES (:id, :pac, :zrt, :srt)"),
                               g, greska, QStringLiteral("announce the transfer")) ||
            !t.potvrdi(greska))
            return Ishod::Greska;
    }
    if (stani(Tacka::PosleNajave)) {
        neuspeh(greska, QStringLiteral("stopped after the announcement"));
        return Ishod::Greska;
    }

    // 3. Copy the day into the archive, with the record of the transfer, in one transaction.
    {
        QString razlog;
        bool zaustavljen = false;
        const bool kopirano = [&] {
            Korak t(db, postgres);
            if (!t.zapocet(&razlog))
                return false;
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.exec(Db::sqlFor(db, QStringLiteral("SELECT ifnull(max(ASR_Cdi), 0) FROM arh.ArhivaSRT"))) || !q.next())
                return neuspeh(&razlog, QStringLiteral("read the archive: ") + Db::describeFailure(q));
            const qint64 prije = q.value(0).toLongLong();
            q.finish();
            qint64 zaglavlja = 0;
            qint64 stavke = 0;
            if (!izvrsiSaGranicama(db, sqlAppendArhivaZaglavljeRezTest(), g, &razlog,
                                   QStringLiteral("copy the headers"), &zaglavlja))
                return false;
            if (stani(Tacka::PosleZaglavlja)) {
                zaustavljen = true;
                return neuspeh(&razlog, QStringLiteral("stopped after copying the headers"));
            }
            if (!izvrsiSaGranicama(db, sqlAppendStavkeRezTest(postgres), g, &razlog, QStringLiteral("copy the items"),
                                   &stavke))
                return false;
            if (!postgres) {
                QSqlQuery broj(db);
                broj.prepare(sqlBrojeviKaoBroj());
                broj.bindValue(QStringLiteral(":prije"), prije);
                if (!izvrsi(broj, &razlog, QStringLiteral("convert the results")))
                    return false;
            }
            QSqlQuery zapis(db);
            zapis.prepare(Db::sqlFor(db, QStringLiteral(
                "INSERT INTO arh.ArhivaPrenos (APR_CosPrenos, APR_CdiPacijentiMax, APR_CdiZaglavljeMax, "
                "APR_CdiStavkeMax, APR_BrojZaglavlja, APR_BrojStavki) VALUES (?, ?, ?, ?, ?, ?)")));
            for (const QVariant& v : {QVariant(g.id), QVariant(g.pac), QVariant(g.zrt), QVariant(g.srt),
                                      QVariant(zaglavlja), QVariant(stavke)})
                zapis.addBindValue(v);
            return izvrsi(zapis, &razlog, QStringLiteral("record the transfer in the archive")) &&
                   t.potvrdi(&razlog);
        }();
        if (!kopirano) {
            if (zaustavljen || postgres) {
                neuspeh(greska, postgres ? QStringLiteral("copy into the archive failed, nothing changed: %1").arg(razlog)
                                         : razlog);
                return Ishod::Greska;
            }
            QString ciscenje;
            const bool ocisceno = [&] {
                Db::Transaction t(db);
                return zapoceta(t, &ciscenje) && odbaciNajavu(db, g, &ciscenje) && potvrdjena(t, &ciscenje);
            }();
            neuspeh(greska,
                    ocisceno ? QStringLiteral("copy into the archive failed, nothing changed: %1").arg(razlog)
                             : QStringLiteral("copy into the archive failed, nothing copied; the announcement "
                                              "is dropped at the next start (%1): %2")
                                   .arg(ciscenje, razlog));
            return Ishod::Greska;
        }
    }
    if (stani(Tacka::PosleKopije)) {
        neuspeh(greska, QStringLiteral("stopped after the copy"));
        return Ishod::Greska;
    }
    napredak(50);
    napredak(60);

    // 4. Delete the day rows and mark the transfer complete, in one transaction.
    {
        QString razlog;
        const bool obrisano = [&] {
            Korak t(db, postgres);
            return t.zapocet(&razlog) &&
                   obrisiDan(db, g, &razlog, [this] { return !stani(Tacka::PosleBrisanjaPacijenata); }) &&
                   t.potvrdi(&razlog);
        }();
        if (!obrisano && postgres) {
            neuspeh(greska, QStringLiteral("deleting the day failed, nothing changed: ") + razlog);
            return Ishod::Greska;
        }
        if (!obrisano) {
            neuspeh(greska, QStringLiteral("the day is in the archive, but deleting it from %1 failed; it is "
                                           "deleted when the transfer is finished (at the next start or "
                                           "transfer): %2")
                                .arg(radnaBaza(), razlog));
            return Ishod::Greska;
        }
    }
    napredak(70);
    napredak(80);
    if (cela) {
        if (!potvrdjena(*cela, greska))
            return Ishod::Greska;
        cela.reset();
        for (const int pozicija : std::as_const(odlozeno))
            napredak(pozicija);
    }
    return Ishod::Prebaceno;
}

bool TDMPrebacivanjeUArhivu::zavrsi(QString* greska)
{
    QSqlDatabase db = Db::connection(radnaBaza());
    if (!db.isOpen())
        return neuspeh(greska, QStringLiteral("cannot open %1").arg(radnaBaza()));
    std::vector<Granice> spisak;
    if (!nedovrseni(db, spisak, greska))
        return false;
    if (spisak.empty())
        return true;

    PrikacenaArhiva arh(db);
    QString razlog;
    if (!arh.prikaci(&razlog))
        return neuspeh(greska, QStringLiteral("an interrupted transfer cannot be finished: ") + razlog);
    for (const Granice& g : spisak) {
        // The archive is locked for writing while the decision is taken and carried out.
        Db::Transaction t(db);
        bool postoji = false;
        bool iste = false;
        if (!zapoceta(t, greska) || !uArhivi(db, g, postoji, iste, greska))
            return false;
        if (postoji && !iste)
            return neuspeh(greska, QStringLiteral("transfer %1 is recorded with other keys in the archive; "
                                                  "nothing deleted")
                                       .arg(g.id));
        if (!(postoji ? obrisiDan(db, g, greska) : odbaciNajavu(db, g, greska)) || !potvrdjena(t, greska))
            return false;
    }
    return true;
}
