/*
 * Keeps patients in tblPacijenti through named statements on the data module's connection. Dodaj,
 * Izmeni and Obrisi each run as one transaction: Dodaj and Izmeni first check that the number is
 * free, then each writes the row and an audit row through Revizija and commits. A failed BEGIN or
 * COMMIT throws Db::Error. ProveriPolja and ProcitajDatumRodjenja validate the form's text before
 * a write.
 */
#include "patients/UPacijenti.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "DbTransaction.h"
#include "FormWorker.h"
#include "RegionalFormat.h"
#include "database/UDataModule.h"
#include "patients/UJmbg.h"
#include "RevizijaOpis.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
const Db::Statement kSvi{"ADODSPacijenti", "SELECT * FROM tblPacijenti ORDER BY PAC_CdiPacijenti"};
// The number compares without letter case (the column's collation), as the intake does.
const Db::Statement kPoIdentNo{"ADOQPacFiltPoIdentNoThread",
                               "SELECT PAC_CdiPacijenti FROM tblPacijenti WHERE PAC_CosIdentNo = ? LIMIT 1"};
// The patient being edited is excluded, so keeping one's own number is no conflict.
const Db::Statement kPoIdentNoBezPac{
    "ADOQFilPoIdentNoBezPac",
    "SELECT PAC_CdiPacijenti FROM tblPacijenti WHERE PAC_CosIdentNo = ? AND PAC_CdiPacijenti <> ? LIMIT 1"};
// PAC_VldDatum, the day of entry, is set by the database in local time and is not in kUpdate.
// procitaj reads it back to name the audit subject.
const Db::Statement kAppend{
    "ADOQAppendPAC",
    "INSERT INTO tblPacijenti (PAC_DssPrezime, PAC_DssIme, PAC_CosIdentNo, PAC_VldDatumRodjenja,"
    " PAC_DssOdelenje, PAC_DssPol, PAC_DssKomentar, PAC_StampajDatRodj, PAC_CosJmbg, PAC_VldDatum)"
    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, date('now', 'localtime'))"};
const Db::Statement kUpdate{
    "ADOQUpdatePAC",
    "UPDATE tblPacijenti SET PAC_DssPrezime = ?, PAC_DssIme = ?, PAC_CosIdentNo = ?,"
    " PAC_VldDatumRodjenja = ?, PAC_DssOdelenje = ?, PAC_DssPol = ?, PAC_DssKomentar = ?,"
    " PAC_StampajDatRodj = ?, PAC_CosJmbg = ? WHERE PAC_CdiPacijenti = ?"};
const Db::Statement kBrisanje{"ADOQBrisanjePacijenta", "DELETE FROM tblPacijenti WHERE PAC_CdiPacijenti = ?"};
const Db::Statement kJedan{"ADOQPacijentPoKljucu", "SELECT * FROM tblPacijenti WHERE PAC_CdiPacijenti = ?"};

QSqlDatabase baza()
{
    QSqlDatabase db = DataModule1->ADOConnection1();
    // A closed connection becomes a FormWorker::Failure before any statement runs.
    if (!db.isOpen())
        throw FormWorker::Failure(QStringLiteral("Zirevor902.mdb is not open"));
    return db;
}

QVariant tekst(const QString& s)
{
    return Db::textValue(s);
}

QVariantList vrednosti(const TPacijent& p)
{
    // The order matches kAppend's nine placeholders and kUpdate's first nine; Izmeni appends the
    // key as the tenth. An invalid birth date is stored as empty text.
    return {tekst(p.prezime), tekst(p.ime),      tekst(p.identNo), p.datumRodjenja.toString(Qt::ISODate),
            tekst(p.odelenje), tekst(p.pol), tekst(p.komentar), p.stampajDatRodj ? 1 : 0,
            // No number is NULL, which the number's index leaves out.
            p.jmbg.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(p.jmbg.trimmed())};
}

TPacijent izReda(const QSqlRecord& r)
{
    TPacijent p;
    p.kljuc = r.value(QStringLiteral("PAC_CdiPacijenti")).toLongLong();
    p.prezime = r.value(QStringLiteral("PAC_DssPrezime")).toString();
    p.ime = r.value(QStringLiteral("PAC_DssIme")).toString();
    p.identNo = r.value(QStringLiteral("PAC_CosIdentNo")).toString();
    p.odelenje = r.value(QStringLiteral("PAC_DssOdelenje")).toString();
    p.jmbg = r.value(QStringLiteral("PAC_CosJmbg")).toString();
    p.pol = r.value(QStringLiteral("PAC_DssPol")).toString();
    p.komentar = r.value(QStringLiteral("PAC_DssKomentar")).toString();
    // Only the first ten characters are parsed, so "1980-05-03 00:00:00" still reads as 3 May
    // 1980.
    p.datumRodjenja = QDate::fromString(r.value(QStringLiteral("PAC_VldDatumRodjenja")).toString().left(10),
                                        Qt::ISODate);
    p.stampajDatRodj = r.value(QStringLiteral("PAC_StampajDatRodj")).toInt() != 0;
    return p;
}

// The stored patient with the day it was entered; nullopt when it is gone.
std::optional<QPair<TPacijent, QString>> procitaj(const QSqlDatabase& db, qint64 kljuc)
{
    QSqlQuery& q = Db::run(db, kJedan, {kljuc});
    std::optional<QPair<TPacijent, QString>> p;
    if (q.next())
        p = qMakePair(izReda(q.record()), q.record().value(QStringLiteral("PAC_VldDatum")).toString());
    q.finish();
    return p;
}

// The fields of a patient as the trail shows them.
Revizija::Polja polja(const TPacijent& p)
{
    return {{QStringLiteral("prezime"), p.prezime},
            {QStringLiteral("ime"), p.ime},
            {QStringLiteral("broj"), p.identNo},
            {QStringLiteral("jmbg"), p.jmbg.trimmed()},
            {QStringLiteral("datum rođenja"), p.datumRodjenja.toString(Qt::ISODate)},
            {QStringLiteral("odeljenje"), p.odelenje},
            {QStringLiteral("pol"), p.pol},
            {QStringLiteral("komentar"), p.komentar},
            {QStringLiteral("štampa datum rođenja"), p.stampajDatRodj ? QStringLiteral("da") : QStringLiteral("ne")}};
}

const QString kVrsta = QStringLiteral("pacijent");

bool postoji(QSqlQuery& q)
{
    // Reports whether the lookup found any row, and finishes the query either way.
    const bool ima = q.next();
    q.finish();
    return ima;
}

void potvrdi(Db::Transaction& t, const char* korak)
{
    if (!t.commit())
        throw Db::Error(QLatin1String(korak), QStringLiteral("COMMIT: ") + t.error());
}

void pocela(const Db::Transaction& t, const char* korak)
{
    // korak names the operation in the error, so a failed BEGIN stops the write before any
    // statement.
    if (!t.active())
        throw Db::Error(QLatin1String(korak), QStringLiteral("BEGIN: ") + t.error());
}
} // namespace

QString Pacijenti::Muski()
{
    return QStringLiteral("muški");
}

QString Pacijenti::Zenski()
{
    return QStringLiteral("ženski");
}

QString Pacijenti::PrikazDatuma(const QDate& datum)
{
    return datum.isValid() ? kratakDatum(datum) : QString();
}

std::optional<QDate> Pacijenti::ProcitajDatumRodjenja(const QString& tekst, const QDate& danas)
{
    // One or two digits for day and month, as people type them; the year in four.
    static const QRegularExpression dan(QStringLiteral("d{1,2}")), mesec(QStringLiteral("M{1,2}"));
    // For example, a system format "dd.MM.yyyy" becomes "d.M.yyyy", which accepts both "3.5.1980"
    // and "03.05.1980".
    QString format = kratkiFormatDatuma();
    format.replace(dan, QStringLiteral("d")).replace(mesec, QStringLiteral("M"));
    const QDate datum = QLocale::system().toDate(tekst.trimmed(), format);
    // A future date is rejected, while today's date passes.
    if (!datum.isValid() || datum > danas)
        return std::nullopt;
    return datum;
}

QDate Pacijenti::SkriveniDatumRodjenja(const QDate& danas)
{
    return danas.addDays(-kDanaSkrivenogDatuma);
}

QList<Pacijenti::Zamerka> Pacijenti::ProveriPolja(const QString& datumRodjenja, const QString& identNo,
                                                   const QDate& danas, const QString& jmbg)
{
    using P = Zamerka::Polje;
    QList<Zamerka> zamerke;
    // The number is checked only when a date was typed. An empty date also fails parsing below, so
    // it gets both the "required" and the "invalid" remark.
    if (datumRodjenja.trimmed().isEmpty())
        zamerke.append({P::DatumRodjenja, kDatumObavezan()});
    else if (identNo.trimmed().isEmpty())
        zamerke.append({P::IdentNo, kIdentObavezan()});
    if (!ProcitajDatumRodjenja(datumRodjenja, danas))
        zamerke.append({P::DatumRodjenja, kDatumNeispravan()});
    // An empty JMBG gives Prazan, whose message is empty, so it adds nothing.
    if (const QString poruka = Jmbg::Poruka(Jmbg::Proveri(jmbg)); !poruka.isEmpty())
        zamerke.append({P::Jmbg, poruka});
    return zamerke;
}

QList<TPacijent> Pacijenti::Svi()
{
    QSqlQuery& q = Db::run(baza(), kSvi);
    QList<TPacijent> lista;
    while (q.next())
        lista.append(izReda(q.record()));
    return lista;
}

Pacijenti::Upis Pacijenti::Dodaj(TPacijent& p, const QString& ko)
{
    QSqlDatabase db = baza();
    Db::Transaction t(db);
    pocela(t, "TDodajThread");
    // The number is checked inside the insert's transaction, so the check and the insert commit
    // together.
    QSqlQuery& isti = Db::run(db, kPoIdentNo, {tekst(p.identNo)});
    if (postoji(isti))
        return Upis::IdentZauzet;
    const QSqlQuery& q = Db::run(db, kAppend, vrednosti(p));
    const qint64 kljuc = Db::insertedKey(db, q, QString::fromLatin1(kAppend.name));
    // The subject uses today's date, the same local day the insert stores in PAC_VldDatum.
    Revizija::Upisi(db, {ko, kVrsta, Revizija::PredmetUzorka(p.identNo, QDate::currentDate()), QVariant(),
                         Revizija::Opis(polja(p))});
    potvrdi(t, "TDodajThread");
    // p gets its key only after a successful commit; a throw leaves p.kljuc as it was.
    p.kljuc = kljuc;
    return Upis::Upisan;
}

Pacijenti::Upis Pacijenti::Izmeni(const TPacijent& p, const QString& ko)
{
    QSqlDatabase db = baza();
    Db::Transaction t(db);
    pocela(t, "TIzmeniThread");
    QSqlQuery& drugi = Db::run(db, kPoIdentNoBezPac, {tekst(p.identNo), p.kljuc});
    if (postoji(drugi))
        return Upis::IdentZauzet;
    const auto bio = procitaj(db, p.kljuc);
    // A patient deleted in the meantime is reported as an error carrying kUpdate's name, instead
    // of being updated silently.
    if (!bio)
        throw Db::Error(QString::fromLatin1(kUpdate.name), QStringLiteral("the patient is no longer in the list"));
    QVariantList v = vrednosti(p);
    v << p.kljuc;
    Db::run(db, kUpdate, v).finish();
    // The number as it was names the subject, so the change is found with the sample's
    // earlier rows.
    if (const auto z = Revizija::Razlika(ko, kVrsta, Revizija::PredmetUzorka(bio->first.identNo, bio->second),
                                         polja(bio->first), polja(p)))
        Revizija::Upisi(db, *z);
    potvrdi(t, "TIzmeniThread");
    return Upis::Upisan;
}

void Pacijenti::Obrisi(qint64 kljuc, const QString& ko)
{
    QSqlDatabase db = baza();
    Db::Transaction t(db);
    pocela(t, "TBrisiThread");
    const auto bio = procitaj(db, kljuc);
    if (!bio)
        return;
    Db::run(db, kBrisanje, {kljuc}).finish();
    // Since the row is gone, its fields survive only in this audit description, under the kind
    // "brisanje".
    Revizija::Upisi(db, {ko, QStringLiteral("brisanje"), Revizija::PredmetUzorka(bio->first.identNo, bio->second),
                         QStringLiteral("pacijent; ") + Revizija::Opis(polja(bio->first)), QVariant()});
    potvrdi(t, "TBrisiThread");
}

// ---------------------------------------------------------------------------------------

TPacijentiTabela::TPacijentiTabela(QObject* parent)
    : TTabela<TPacijent>({{QCoreApplication::translate("TPacijentiTabela", "Ime"), [](const TPacijent& p) { return QVariant(p.ime); }},
                          {QCoreApplication::translate("TPacijentiTabela", "Prezime"), [](const TPacijent& p) { return QVariant(p.prezime); }},
                          {QCoreApplication::translate("TPacijentiTabela", "Ident. br."), [](const TPacijent& p) { return QVariant(p.identNo); }},
                          {QCoreApplication::translate("TPacijentiTabela", "Odelenje"), [](const TPacijent& p) { return QVariant(p.odelenje); }},
                          {QCoreApplication::translate("TPacijentiTabela", "Datum rođenja"),
                           [](const TPacijent& p) { return QVariant(Pacijenti::PrikazDatuma(p.datumRodjenja)); }},
                          {QCoreApplication::translate("TPacijentiTabela", "Pol"), [](const TPacijent& p) { return QVariant(p.pol); }},
                          {QCoreApplication::translate("TPacijentiTabela", "Komentar"),
                           [](const TPacijent& p) { return QVariant(p.komentar.section(QLatin1Char('\n'), 0, 0)); }}},
                         parent)
{
}
