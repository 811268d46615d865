/*
 * Gathers a patient's earlier test results from two databases: the working day's tables and the
 * archive tables. ZaPacijenta reads every record that may be the patient from both sources and
 * lets Identitet::Uporedi pick the matching ones. It then reads each picked sample's items once
 * and sorts them newest first. Istorija puts the current sample's own items, marked tekuci, into
 * that list. PoslednjiPre scans such a newest-first list for the newest numeric value of one
 * channel before a given time. Every statement runs through Db::run under the one step name
 * kKorak.
 */
#include "URanijiRezultati.h"

#include "DbConnection.h"
#include "DbQuery.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace Prethodni {
namespace {
// Step name passed to Db::run with every statement of this file.
const QString kKorak = QStringLiteral("PrethodniRezultati");

// The personal number has its own index, the names and birth date another: SQLite reads
// the two and joins what they give. The matching rule itself is Identitet's.
const Db::Statement kPacijentiDana{
    "PrethodniPacijentiDana",
    "SELECT PAC_CosIdentNo, PAC_CosJmbg, PAC_DssPrezime, PAC_DssIme, PAC_VldDatumRodjenja"
    " FROM tblPacijenti WHERE PAC_CosIdentNo <> ? AND (PAC_CosJmbg = ?"
    "  OR (PAC_DssPrezime = ? COLLATE NOCASE AND PAC_DssIme = ? COLLATE NOCASE AND PAC_VldDatumRodjenja = ?))"};
// Items of one day sample joined to the channel code list; the LEFT JOIN keeps items whose channel
// has no code list row, with nulls in its short name, name and units.
const Db::Statement kStavkeDana{
    "PrethodneStavkeDana",
    "SELECT i.SRT_CosKanal, i.SRT_OpiDisketa, s.SFK_CosSkracenica, s.SFK_DssNaziv, s.SFK_CosJedinice,"
    " i.SRT_CosRezultat, h.ZRT_VldDatum, i.SRT_VltVreme"
    " FROM tblZaglavljeRezultataTestova h"
    " INNER JOIN tblStavkeRezultataTestova i ON i.SRT_CdiZaglavljeRezultataTestova = h.ZRT_CdiZaglavljeRezultataTestova"
    " LEFT JOIN tblSifrarnikKanala s ON s.SFK_OpiDisketa = i.SRT_OpiDisketa AND s.SFK_CosKanal = i.SRT_CosKanal"
    " WHERE h.ZRT_CosIdentNo = ?"};
// Archived sample days found either by personal number or by names and birth date, each branch
// limited to the half-open span from od up to but not including danas. That is why the eight
// parameters repeat the two date bounds, once per branch.
const Db::Statement kDaniArhive{
    "PrethodniDaniArhive",
    "SELECT ZRT_CosIdentNo, ZRT_VldDatum, PAC_CosJmbg, PAC_DssPrezime, PAC_DssIme, PAC_VldDatumRodjenja"
    " FROM ArhivaZRT WHERE (PAC_CosJmbg = ? AND ZRT_VldDatum >= ? AND ZRT_VldDatum < ?)"
    "  OR (PAC_DssPrezime = ? COLLATE NOCASE AND PAC_DssIme = ? COLLATE NOCASE AND PAC_VldDatumRodjenja = ?"
    "      AND ZRT_VldDatum >= ? AND ZRT_VldDatum < ?)"};
// Archived items keep the result both as text and as a number, and stavkeArhive reads both.
const Db::Statement kStavkeArhive{
    "PrethodneStavkeArhive",
    "SELECT SRT_CosKanal, SRT_OpiDisketa, SFK_CosSkracenica, SFK_DssNaziv, SFK_CosJedinice,"
    " SRT_CosRezultatTekst, SRT_CosRezultat, SRT_VldDatum"
    " FROM ArhivaSRT WHERE ZRT_CosIdentNo = ? AND SRT_VldDatum = ?"};

// ORDER BY with LIMIT 1 picks the row with the lowest PAC_CdiPacijenti when one sample number has
// several patient rows.
const Db::Statement kPacijent{
    "DeltaPacijent",
    "SELECT PAC_CosJmbg, PAC_DssPrezime, PAC_DssIme, PAC_VldDatumRodjenja FROM tblPacijenti"
    " WHERE PAC_CosIdentNo = ? ORDER BY PAC_CdiPacijenti LIMIT 1"};

// Reads four consecutive columns from od on: personal number, surname, first name, birth date. The
// day candidate query passes 1 and the archive query 2, because their leading columns are the
// sample number (and day).
Identitet::Pacijent pacijentIz(const QSqlQuery& q, int od)
{
    return {Db::text(q.value(od)), Db::text(q.value(od + 1)), Db::text(q.value(od + 2)), Db::date(q.value(od + 3))};
}

std::optional<double> broj(const QString& tekst)
{
    // Surrounding spaces are removed before the text goes to Db::number.
    return Db::number(QVariant(tekst.trimmed()));
}

// Builds the four identity parameters in statement order. Names and date go in only together: if
// either name is blank or the date is invalid, all three become null, and because a comparison
// with NULL is never true in SQL, the names-and-date branch then matches nothing. simplified()
// also collapses inner runs of spaces.
QVariantList uslovIdentiteta(const Identitet::Pacijent& p)
{
    const bool saImenom = !p.prezime.trimmed().isEmpty() && !p.ime.trimmed().isEmpty() && p.datumRodjenja.isValid();
    return {Db::textOrNull(p.jmbg.trimmed()), saImenom ? Db::textValue(p.prezime.simplified()) : QVariant(),
            saImenom ? Db::textValue(p.ime.simplified()) : QVariant(),
            saImenom ? Db::dateValue(p.datumRodjenja) : QVariant()};
}

// The channel columns both item statements begin with.
Rezultat kanalIz(const QSqlQuery& q, const QString& identNo)
{
    Rezultat r;
    r.kanal = Db::text(q.value(0));
    // toInt turns a null column into 0.
    r.disketa = q.value(1).toInt();
    r.skracenica = Db::text(q.value(2));
    r.naziv = Db::text(q.value(3));
    r.jedinice = Db::text(q.value(4));
    r.identNo = identNo;
    return r;
}

// Appends every item of day sample identNo. The number is parsed from the result text, because day
// items are read only as text; vreme comes from the item's time column and orders items of the
// same day.
void stavkeDana(QSqlDatabase dan, const QString& identNo, QList<Rezultat>& u)
{
    QSqlQuery& q = Db::run(dan, kKorak, kStavkeDana, {identNo});
    while (q.next()) {
        Rezultat r = kanalIz(q, identNo);
        r.tekst = Db::text(q.value(5)).trimmed();
        r.broj = broj(r.tekst);
        r.datum = Db::date(q.value(6));
        r.vreme = Db::text(q.value(7));
        u << r;
    }
    q.finish();
}

// Appends the archived items of one sample on one day and marks them izArhive; vreme stays empty.
void stavkeArhive(QSqlDatabase arhiva, const QString& identNo, const QDate& datum, QList<Rezultat>& u)
{
    QSqlQuery& q = Db::run(arhiva, kKorak, kStavkeArhive, {identNo, Db::dateValue(datum)});
    while (q.next()) {
        Rezultat r = kanalIz(q, identNo);
        r.tekst = Db::text(q.value(5)).trimmed();
        r.broj = Db::number(q.value(6));
        // When only the numeric column is filled, the text is rebuilt from it with up to 10
        // significant digits, so 5.25 becomes "5.25".
        if (r.tekst.isEmpty() && r.broj)
            r.tekst = QString::number(*r.broj, 'g', 10);
        r.datum = Db::date(q.value(7));
        r.izArhive = true;
        u << r;
    }
    q.finish();
}

// Newest first: by day, then by the time within the day.
void poNovini(QList<Rezultat>& rezultati)
{
    // stable_sort keeps the read order for items with equal day and time, such as all items of one
    // archived day, whose vreme is empty.
    std::stable_sort(rezultati.begin(), rezultati.end(), [](const Rezultat& a, const Rezultat& b) {
        if (a.datum != b.datum)
            return a.datum > b.datum;
        return a.vreme > b.vreme;
    });
}

bool istiKanal(const Rezultat& r, const QString& kanal, int disketa, const QString& skracenica)
{
    // Items archived before the channel was kept are known by the channel's short name.
    if (r.kanal.isEmpty())
        return !skracenica.isEmpty() && r.skracenica == skracenica;
    // A kept channel must match in both code and disk number; the short name is then not compared.
    return r.kanal == kanal && r.disketa == disketa;
}
} // namespace

// Returns an empty Nalaz (nacin Nema) when the patient has neither a personal number nor a
// complete set of names and birth date.
Nalaz ZaPacijenta(QSqlDatabase dan, QSqlDatabase arhiva, const Identitet::Pacijent& pacijent,
                  const QString& identNo, const QDate& danas, const QDate& od)
{
    Nalaz nalaz;
    const QVariantList uslov = uslovIdentiteta(pacijent);
    // uslov[1] is null exactly when the names-and-date branch is off, so this checks that both
    // ways of finding the patient are missing.
    if (uslov[0].isNull() && uslov[1].isNull())
        return nalaz;

    // Every record that may be the patient, the day's first, each with where it leads.
    QList<Identitet::Pacijent> kandidati;
    // Kept parallel to kandidati: an index in Uporedi's result names both the identity that
    // matched and the sample (and archive day) whose items to read.
    struct Izvor {
        QString identNo;
        QDate datum; // invalid: today's day
    };
    QList<Izvor> izvori;
    {
        if (dan.isOpen()) {
            // identNo comes first so that the statement leaves today's sample itself out of the
            // candidates.
            QSqlQuery& q = Db::run(dan, kKorak, kPacijentiDana, QVariantList{identNo} + uslov);
            while (q.next()) {
                kandidati << pacijentIz(q, 1);
                // Day rows get an invalid date, the mark that their items are read from the day
                // database.
                izvori << Izvor{Db::text(q.value(0)), {}};
            }
            q.finish();
        }
    }
    // Archive candidates are whole days, because the same sample number can recur on different
    // days, so the day is kept with it.
    if (arhiva.isOpen()) {
        const QVariant odDana = Db::dateValue(od);
        const QVariant doDana = Db::dateValue(danas);
        QSqlQuery& q = Db::run(arhiva, kKorak, kDaniArhive,
                               {uslov[0], odDana, doDana, uslov[1], uslov[2], uslov[3], odDana, doDana});
        while (q.next()) {
            kandidati << pacijentIz(q, 2);
            izvori << Izvor{Db::text(q.value(0)), Db::date(q.value(1))};
        }
        q.finish();
    }

    // Only a match by personal number or by names and date yields results; for any other way nacin
    // is still reported, with an empty list.
    const Identitet::Podudaranje p = Identitet::Uporedi(pacijent, kandidati);
    nalaz.nacin = p.nacin;
    if (p.nacin != Identitet::Nacin::Jmbg && p.nacin != Identitet::Nacin::ImeIDatum)
        return nalaz;
    QHash<QString, bool> procitano;
    for (const int i : p.kandidati) {
        const Izvor& izvor = izvori[i];
        // The key joins the sample number, '|' and the ISO day, which is empty for day samples. A
        // sample reached through several matching candidate rows is therefore read once.
        const QString kljuc = izvor.identNo + QLatin1Char('|') + izvor.datum.toString(Qt::ISODate);
        if (procitano.contains(kljuc))
            continue;
        procitano.insert(kljuc, true);
        if (izvor.datum.isValid())
            stavkeArhive(arhiva, izvor.identNo, izvor.datum, nalaz.rezultati);
        else
            stavkeDana(dan, izvor.identNo, nalaz.rezultati);
    }
    poNovini(nalaz.rezultati);
    return nalaz;
}

Identitet::Pacijent PacijentDana(QSqlDatabase dan, const QString& identNo)
{
    Identitet::Pacijent pacijent;
    QSqlQuery& q = Db::run(dan, kKorak, kPacijent, {identNo});
    if (q.next())
        pacijent = pacijentIz(q, 0);
    q.finish();
    return pacijent;
}

Nalaz Istorija(QSqlDatabase dan, QSqlDatabase arhiva, const QString& identNo, const QDate& danas)
{
    // The earliest date opens the search to the whole archive before danas. The day query leaves
    // sample identNo out, so its own items are read below.
    Nalaz nalaz = ZaPacijenta(dan, arhiva, PacijentDana(dan, identNo), identNo, danas, QDate(1900, 1, 1));
    QList<Rezultat> sada;
    stavkeDana(dan, identNo, sada);
    for (Rezultat& r : sada)
        r.tekuci = true;
    // The current items go in front before sorting; the stable sort then keeps them ahead of
    // earlier items with the same day and time.
    nalaz.rezultati = sada + nalaz.rezultati;
    poNovini(nalaz.rezultati);
    return nalaz;
}

// Relies on rezultati being newest first: the first entry that passes is the newest one. Entries
// without a number are skipped.
std::optional<Rezultat> PoslednjiPre(const QList<Rezultat>& rezultati, const QString& kanal, int disketa,
                                     const QString& skracenica, const QString& vreme)
{
    for (const Rezultat& r : rezultati) {
        if (!r.broj || !istiKanal(r, kanal, disketa, skracenica))
            continue;
        // Day items must be strictly earlier than vreme; archived items pass, and so does every
        // item when vreme is empty. With vreme "10:30" a day item at "10:30" is skipped and one at
        // "09:15" is returned.
        if (!r.izArhive && !vreme.isEmpty() && !(r.vreme < vreme))
            continue;
        return r;
    }
    return std::nullopt;
}

} // namespace Prethodni
