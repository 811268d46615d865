/*
 * Acknowledgement of critical results. Proveri checks a filled-in acknowledgement. Nepotvrdjeni
 * lists items flagged HH or LL that have no acknowledgement time, with patient, channel name and
 * units looked up. Potvrdi writes an acknowledgement and its audit row in one transaction, but
 * only while the item still matches those conditions. Najava decides from a given clock when the
 * waiting list is announced again.
 */
#include "day/UKriticniRezultati.h"

#include "DbQuery.h"
#include "day/URevizijaStavke.h"
#include "DbTransaction.h"

#include <QSqlQuery>

namespace Kriticni {

// The first missing part is reported, in this order. Text of only spaces counts as missing.
Ishod Proveri(const Potvrda& p)
{
    if (p.javljeno.trimmed().isEmpty())
        return Ishod::BezKome;
    if (p.javio.trimmed().isEmpty())
        return Ishod::BezKoJavio;
    if (!p.procitanoNazad)
        return Ishod::NijeProcitano;
    return Ishod::Upisano;
}

// The channel name falls back to the channel code when no entry matches the channel and disk. The
// patient is the first by PAC_CdiPacijenti, and trim drops the space when a name part is missing.
QList<Rezultat> Nepotvrdjeni(QSqlDatabase db)
{
    QSqlQuery q = Db::run(
        db, QStringLiteral("ADOQKriticni"),
        QStringLiteral("SELECT i.SRT_CdiStavkeRezulataTestova, h.ZRT_CosIdentNo,"
                       " (SELECT trim(ifnull(p.PAC_DssPrezime, '') || ' ' || ifnull(p.PAC_DssIme, ''))"
                       "  FROM tblPacijenti p WHERE p.PAC_CosIdentNo = h.ZRT_CosIdentNo"
                       "  ORDER BY p.PAC_CdiPacijenti LIMIT 1),"
                       " ifnull((SELECT s.SFK_DssNaziv FROM tblSifrarnikKanala s WHERE s.SFK_CosKanal = i.SRT_CosKanal"
                       "  AND s.SFK_OpiDisketa = i.SRT_OpiDisketa LIMIT 1), i.SRT_CosKanal),"
                       " i.SRT_CosRezultat,"
                       " (SELECT s.SFK_CosJedinice FROM tblSifrarnikKanala s WHERE s.SFK_CosKanal = i.SRT_CosKanal"
                       "  AND s.SFK_OpiDisketa = i.SRT_OpiDisketa LIMIT 1),"
                       " i.SRT_CosPatVred, i.SRT_VltVreme"
                       " FROM tblStavkeRezultataTestova i"
                       " INNER JOIN tblZaglavljeRezultataTestova h"
                       "  ON h.ZRT_CdiZaglavljeRezultataTestova = i.SRT_CdiZaglavljeRezultataTestova"
                       " WHERE i.SRT_CosPatVred IN ('HH', 'LL') AND i.SRT_VltKriticnoPotvrda IS NULL"
                       " ORDER BY i.SRT_CdiStavkeRezulataTestova"));
    QList<Rezultat> lista;
    while (q.next())
        lista << Rezultat{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                          q.value(3).toString(),   q.value(4).toString(), q.value(5).toString(),
                          q.value(6).toString(),   q.value(7).toString()};
    return lista;
}

Ishod Potvrdi(QSqlDatabase db, qint64 stavka, const Potvrda& p, const QString& ko)
{
    // Checked again here, so an incomplete acknowledgement never opens a transaction.
    const Ishod provera = Proveri(p);
    if (provera != Ishod::Upisano)
        return provera;
    const QString korak = QStringLiteral("ADOQPotvrdaKriticnog");
    // Failing to start or to commit throws with the transaction's error.
    Db::Transaction tx(db);
    if (!tx.active())
        throw Db::Error(korak, tx.error());
    // The WHERE repeats the waiting conditions. An item acknowledged meanwhile, or no longer
    // HH/LL, matches 0 rows and gives NePostoji.
    QSqlQuery q = Db::run(db, korak,
                          QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_DssKriticnoJavljeno = ?,"
                                         " SRT_DssKriticnoJavio = ?, SRT_VltKriticnoPotvrda = ?,"
                                         " SRT_OplKriticnoProcitano = 1"
                                         " WHERE SRT_CdiStavkeRezulataTestova = ? AND SRT_CosPatVred IN ('HH', 'LL')"
                                         " AND SRT_VltKriticnoPotvrda IS NULL"),
                          {p.javljeno.trimmed(), p.javio.trimmed(),
                           p.vreme.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), stavka});
    const bool upisano = q.numRowsAffected() == 1;
    // Ends the update before the item is read for the audit row.
    q.finish();
    if (upisano) {
        // The audit subject comes from the item when it can be read, else "stavka N". The fields
        // are the result, then the recipient, the reporter and the time to the minute.
        const auto bila = Revizija::ProcitajStavku(db, stavka);
        const QString predmet = bila ? bila->predmet : QStringLiteral("stavka %1").arg(stavka);
        Revizija::Polja polja;
        if (bila)
            polja << bila->rezultat;
        polja << qMakePair(QStringLiteral("javljeno"), p.javljeno.trimmed())
              << qMakePair(QStringLiteral("javio"), p.javio.trimmed())
              << qMakePair(QStringLiteral("vreme"), p.vreme.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        Revizija::Upisi(db, {ko, QStringLiteral("kriticni"), predmet, QStringLiteral("nepotvrđen"),
                             Revizija::Opis(polja)});
    }
    // Commits also when no row matched; nothing was written then.
    if (!tx.commit())
        throw Db::Error(korak, tx.error());
    return upisano ? Ishod::Upisano : Ishod::NePostoji;
}

Najava::Najava(std::function<QDateTime()> sat, qint64 razmakMs, QObject* parent)
    : QObject(parent), sat(std::move(sat)), razmakMs(razmakMs)
{
}

// Announces when a key not seen last time appears, on the first call after an empty list, or once
// `razmakMs` has passed. With 60000 ms: {5} at 10:00 announces; {5} at 10:00:30 does not; at
// 10:01:00 it does; {5,8} at 10:01:10 does, as 8 is new. A key merely leaving the list announces
// nothing.
void Najava::Proveri(const QList<qint64>& cekaju)
{
    const QDateTime sada = sat();
    bool novi = false;
    for (qint64 k : cekaju)
        novi = novi || !poznati.contains(k);
    poznati = cekaju;
    // An empty list clears the last time, so the next critical result is announced at once.
    if (cekaju.isEmpty()) {
        poslednja = QDateTime();
        return;
    }
    if (novi || !poslednja.isValid() || poslednja.msecsTo(sada) >= razmakMs) {
        poslednja = sada;
        emit Najavi(int(cekaju.size()));
    }
}

} // namespace Kriticni
