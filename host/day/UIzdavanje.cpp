/*
 * Decides and writes validation and release of result headers. Proveri sets the chosen items'
 * validated flag and moves each header with no waiting item from primljen to proveren. When asked,
 * it then releases through izdajProverena in the same write transaction. Izdaj runs that release
 * alone. Each writing path checks the user's right first, writes its audit rows through
 * Revizija::Upisi, and commits only when nothing was refused. The on/off setting lives in
 * tblPodesavanjeProvere, and UslovIzdato lets other statements filter on it.
 */
#include "day/UIzdavanje.h"

#include "DbQuery.h"
#include "DbTransaction.h"
#include "Revizija.h"
#include "RevizijaOpis.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

namespace Izdavanje {
namespace {
// The step name given to every Db::run and WriteTransaction in this file.
const QString kKorak = QStringLiteral("Izdavanje");

// Millisecond text timestamp. Each call takes it once, so all headers written by one call share
// the same time.
QString sada()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Comma-joined keys for audit text, e.g. {12, 15} gives "12,15"; an empty list gives empty text.
QString spisak(const QList<qint64>& kljucevi)
{
    QStringList s;
    for (qint64 k : kljucevi)
        s << QString::number(k);
    return s.join(QLatin1Char(','));
}

// One result item: its key, its header's key, its mark (SRT_CosDelta, empty when null) and its
// validated flag.
struct Stavka {
    qint64 kljuc = 0;
    qint64 zaglavlje = 0;
    QString oznaka;
    bool provereno = false;
};

// Every item of every header carrying `identNo`, ordered by item key. It runs on the caller's
// connection, inside whatever transaction is open there.
QList<Stavka> stavkeBroja(const QSqlDatabase& db, const QString& identNo)
{
    QSqlQuery q = Db::run(db, kKorak,
                          QStringLiteral("SELECT i.SRT_CdiStavkeRezulataTestova, i.SRT_CdiZaglavljeRezultataTestova,"
                                         " ifnull(i.SRT_CosDelta, ''), i.SRT_OplProvereno"
                                         " FROM tblStavkeRezultataTestova i"
                                         " INNER JOIN tblZaglavljeRezultataTestova h"
                                         "  ON h.ZRT_CdiZaglavljeRezultataTestova = i.SRT_CdiZaglavljeRezultataTestova"
                                         " WHERE h.ZRT_CosIdentNo = ? ORDER BY i.SRT_CdiStavkeRezulataTestova"),
                          {identNo});
    QList<Stavka> s;
    while (q.next())
        s.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toInt() != 0});
    return s;
}

// The validated, unreleased headers of the number with the marks of their results, released
// if the rule allows; one audit row. Runs inside the caller's transaction.
Ishod izdajProverena(const QSqlDatabase& db, const Korisnici::Korisnik& k, const QString& identNo, const QString& napomena)
{
    Ishod ishod;
    QSqlQuery q = Db::run(db, kKorak,
                          QStringLiteral("SELECT ZRT_CdiZaglavljeRezultataTestova, ifnull(ZRT_DssKomentarProvere, '')"
                                         " FROM tblZaglavljeRezultataTestova"
                                         " WHERE ZRT_CosIdentNo = ? AND ZRT_DssStanje = 'proveren'"
                                         " ORDER BY ZRT_CdiZaglavljeRezultataTestova"),
                          {identNo});
    QList<qint64> zaglavlja;
    // A given note wins. Without one, the first header (by key) whose stored comment is not empty
    // supplies it: headers 7 ('') and 9 ('ok') give 'ok'. That comment is then written to every
    // header released.
    QString komentar = napomena.trimmed();
    while (q.next()) {
        zaglavlja << q.value(0).toLongLong();
        if (napomena.trimmed().isEmpty() && komentar.isEmpty())
            komentar = q.value(1).toString();
    }
    // Ends this read before the further statements on the same connection.
    q.finish();
    if (zaglavlja.isEmpty()) {
        ishod.odbijeno = Odbijanje::NistaZaIzdavanje;
        return ishod;
    }
    // Only the marks of items under the headers being released take part in the rule.
    const QSet<qint64> izdaju(zaglavlja.begin(), zaglavlja.end());
    QStringList oznake;
    for (const Stavka& s : stavkeBroja(db, identNo)) {
        if (izdaju.contains(s.zaglavlje))
            oznake << s.oznaka;
    }
    // Returns before any UPDATE, so a refusal leaves nothing written by this function in the
    // caller's transaction.
    if (!MozeIzdati(oznake, komentar)) {
        ishod.odbijeno = Odbijanje::NedostajeNapomena;
        return ishod;
    }
    const QString vreme = sada();
    for (qint64 z : zaglavlja) {
        Db::run(db, kKorak,
                QStringLiteral("UPDATE tblZaglavljeRezultataTestova SET ZRT_DssStanje = 'izdat', ZRT_DssIzdao = ?,"
                               " ZRT_VltIzdato = ?, ZRT_DssKomentarProvere = ?"
                               " WHERE ZRT_CdiZaglavljeRezultataTestova = ?"),
                {k.sifra, vreme, komentar.isEmpty() ? QVariant() : QVariant(komentar), z});
    }
    // The audit row goes from "proveren" to e.g. "izdat: zaglavlja 7,9".
    Revizija::Upisi(db, {k.sifra, QStringLiteral("izdavanje"), Revizija::PredmetUzorka(identNo, QDate::currentDate()),
                         Kod(Stanje::Proveren),
                         QStringLiteral("%1: zaglavlja %2").arg(Kod(Stanje::Izdat), spisak(zaglavlja))});
    ishod.izdataZaglavlja = int(zaglavlja.size());
    return ishod;
}
} // namespace

// Empty text for a value outside the three listed.
QString Kod(Stanje stanje)
{
    switch (stanje) {
    case Stanje::Primljen: return QStringLiteral("primljen");
    case Stanje::Proveren: return QStringLiteral("proveren");
    case Stanje::Izdat: return QStringLiteral("izdat");
    }
    return {};
}

QString Naziv(Stanje stanje)
{
    switch (stanje) {
    case Stanje::Primljen: return QCoreApplication::translate("Izdavanje", "primljen");
    case Stanje::Proveren: return QCoreApplication::translate("Izdavanje", "proveren");
    case Stanje::Izdat: return QCoreApplication::translate("Izdavanje", "izdat");
    }
    return {};
}

// Inverse of Kod, by exact case-sensitive comparison: "Izdat" or "" gives nullopt.
std::optional<Stanje> StanjeIz(const QString& kod)
{
    for (Stanje s : {Stanje::Primljen, Stanje::Proveren, Stanje::Izdat}) {
        if (kod == Kod(s))
            return s;
    }
    return std::nullopt;
}

// On when any row has the flag set. No row at all counts as off, through value_or(0).
bool Ukljuceno(const QSqlDatabase& db)
{
    return Db::first(Db::run(db, kKorak,
                             QStringLiteral("SELECT count(*) FROM tblPodesavanjeProvere WHERE PPR_OplPosleProvere = 1")))
               .value_or(0)
               .toInt() > 0;
}

// The read and the write share one write transaction. Setting the value it already has returns
// early, with no write, no audit row and no commit.
void Postavi(const QSqlDatabase& db, bool ukljuceno, const QString& ko)
{
    Db::WriteTransaction t(db, kKorak);
    const bool bilo = Ukljuceno(db);
    if (bilo == ukljuceno)
        return;
    // Upsert of row PPR_Cdi = 1 only.
    Db::run(db, kKorak,
            QStringLiteral("INSERT INTO tblPodesavanjeProvere (PPR_Cdi, PPR_OplPosleProvere) VALUES (1, ?)"
                           " ON CONFLICT (PPR_Cdi) DO UPDATE SET PPR_OplPosleProvere = excluded.PPR_OplPosleProvere"),
            {ukljuceno ? 1 : 0});
    // The audit row records the old and the new value as "da"/"ne".
    Revizija::Upisi(db, {ko, QStringLiteral("podešavanja"), QStringLiteral("Rezultati se izdaju tek posle provere"),
                         bilo ? QStringLiteral("da") : QStringLiteral("ne"),
                         ukljuceno ? QStringLiteral("da") : QStringLiteral("ne")});
    t.commit();
}

// The statement must name the header table `h`. While no row has the setting on, every header
// passes.
QString UslovIzdato()
{
    return QStringLiteral("(h.ZRT_DssStanje = 'izdat' OR NOT EXISTS (SELECT 1 FROM tblPodesavanjeProvere"
                          " WHERE PPR_OplPosleProvere = 1))");
}

// Checked in this order: no user gives NikoNijePrijavljen; an inactive user or a role that may not
// do `radnja` gives NemaPravo.
Odbijanje Dozvola(const std::optional<Korisnici::Korisnik>& korisnik, Korisnici::Radnja radnja)
{
    if (!korisnik)
        return Odbijanje::NikoNijePrijavljen;
    if (!korisnik->aktivan || !Korisnici::Sme(korisnik->uloga, radnja))
        return Odbijanje::NemaPravo;
    return Odbijanje::Nema;
}

// Any non-blank note allows the release. Otherwise one mark holding any letter of `traziNapomenu`,
// in either case, refuses it: marks {"", "dH"} with "D" give false. An empty list or empty
// `traziNapomenu` gives true.
bool MozeIzdati(const QStringList& oznakeRezultata, const QString& napomena, const QString& traziNapomenu)
{
    if (!napomena.trimmed().isEmpty())
        return true;
    for (const QString& oznaka : oznakeRezultata) {
        for (QChar c : traziNapomenu) {
            if (oznaka.contains(c, Qt::CaseInsensitive))
                return false;
        }
    }
    return true;
}

Ishod Proveri(const QSqlDatabase& db, const std::optional<Korisnici::Korisnik>& korisnik, const QString& identNo,
              const QList<qint64>& stavke, const QString& komentar, bool izdaj)
{
    Ishod ishod;
    // The release right is checked only when a release is asked and validation is already allowed.
    ishod.odbijeno = Dozvola(korisnik, Korisnici::Radnja::Provera);
    if (ishod.odbijeno == Odbijanje::Nema && izdaj)
        ishod.odbijeno = Dozvola(korisnik, Korisnici::Radnja::Izdavanje);
    if (ishod.odbijeno != Odbijanje::Nema)
        return ishod;

    Db::WriteTransaction t(db, kKorak);
    const QSet<qint64> izabrane(stavke.begin(), stavke.end());
    QList<qint64> nove;
    QSet<qint64> zaglavlja;
    for (const Stavka& s : stavkeBroja(db, identNo)) {
        // An empty `stavke` takes every item of the number. Keys in `stavke` that belong to
        // another number match nothing.
        if (!izabrane.isEmpty() && !izabrane.contains(s.kljuc))
            continue;
        // Headers are gathered even from items validated before. This lets a header whose last
        // items were validated in an earlier call still become proveren now.
        zaglavlja.insert(s.zaglavlje);
        if (!s.provereno)
            nove << s.kljuc;
    }
    for (qint64 s : nove)
        Db::run(db, kKorak,
                QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_OplProvereno = 1"
                               " WHERE SRT_CdiStavkeRezulataTestova = ?"),
                {s});
    const QString vreme = sada();
    const QString napomena = komentar.trimmed();
    for (qint64 z : zaglavlja) {
        // Proveren once none of its results waits; a released header stays released.
        const QSqlQuery q = Db::run(
            db, kKorak,
            QStringLiteral("UPDATE tblZaglavljeRezultataTestova SET ZRT_DssStanje = 'proveren', ZRT_DssProverio = ?,"
                           " ZRT_VltProvereno = ?, ZRT_DssKomentarProvere = ifnull(?, ZRT_DssKomentarProvere)"
                           " WHERE ZRT_CdiZaglavljeRezultataTestova = ? AND ZRT_DssStanje = 'primljen'"
                           " AND NOT EXISTS (SELECT 1 FROM tblStavkeRezultataTestova"
                           "  WHERE SRT_CdiZaglavljeRezultataTestova = ? AND SRT_OplProvereno = 0)"),
            {korisnik->sifra, vreme, napomena.isEmpty() ? QVariant() : QVariant(napomena), z, z});
        // numRowsAffected may be -1 when the driver cannot tell; such values add nothing.
        ishod.proverenaZaglavlja += q.numRowsAffected() > 0 ? q.numRowsAffected() : 0;
    }
    ishod.provereneStavke = int(nove.size());
    // Nothing newly validated, no header moved and no release asked: refused. No statement here
    // changed a row.
    if (nove.isEmpty() && ishod.proverenaZaglavlja == 0 && !izdaj) {
        ishod.odbijeno = Odbijanje::NistaZaProveru;
        return ishod;
    }
    // The "provera" audit row is written only when something changed, e.g. "stavke 12,15; note". A
    // release-only call writes none.
    if (!nove.isEmpty() || ishod.proverenaZaglavlja > 0)
        Revizija::Upisi(db, {korisnik->sifra, QStringLiteral("provera"), Revizija::PredmetUzorka(identNo, QDate::currentDate()),
                             QVariant(),
                             QStringLiteral("stavke %1%2").arg(spisak(nove),
                                                               napomena.isEmpty() ? QString()
                                                                                  : QStringLiteral("; ") + napomena)});
    // The trimmed `komentar` becomes the release note.
    if (izdaj) {
        const Ishod izdato = izdajProverena(db, *korisnik, identNo, napomena);
        // Returning before commit leaves this call's validation uncommitted as well.
        if (izdato.odbijeno == Odbijanje::NedostajeNapomena) {
            ishod.odbijeno = izdato.odbijeno;
            return ishod; // nothing is kept: the caller asks again with a note
        }
        // A release that found nothing, after a validation that changed nothing, is reported as
        // NistaZaProveru. If items were validated but nothing was released, the validation is
        // committed with izdataZaglavlja 0.
        if (izdato.odbijeno == Odbijanje::NistaZaIzdavanje && nove.isEmpty() && ishod.proverenaZaglavlja == 0) {
            ishod.odbijeno = Odbijanje::NistaZaProveru;
            return ishod;
        }
        ishod.izdataZaglavlja = izdato.izdataZaglavlja;
    }
    t.commit();
    return ishod;
}

// Any refusal, either from Dozvola or from izdajProverena (nothing to release, or a missing note),
// returns without commit.
Ishod Izdaj(const QSqlDatabase& db, const std::optional<Korisnici::Korisnik>& korisnik, const QString& identNo,
            const QString& napomena)
{
    Ishod ishod;
    ishod.odbijeno = Dozvola(korisnik, Korisnici::Radnja::Izdavanje);
    if (ishod.odbijeno != Odbijanje::Nema)
        return ishod;
    Db::WriteTransaction t(db, kKorak);
    ishod = izdajProverena(db, *korisnik, identNo, napomena);
    if (ishod.odbijeno == Odbijanje::Nema)
        t.commit();
    return ishod;
}

} // namespace Izdavanje
