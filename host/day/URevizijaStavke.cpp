/*
 * Reads one result item, joined to its header, so that the audit trail can name it. The reading is
 * an optional filter by identification number, and it builds a Stavka from the header's sample
 * number and day and from the item's channel, disk set, result and flag.
 */
#include "day/URevizijaStavke.h"

#include "DbQuery.h"

#include <QSqlQuery>

namespace Revizija {

std::optional<Stavka> ProcitajStavku(const QSqlDatabase& db, qint64 stavka, const QString& identNo)
{
    // Both placeholders carry the same value: a null `identNo` binds SQL NULL, which makes "? IS
    // NULL" true and turns the number filter off.
    QSqlQuery q = Db::run(db, QStringLiteral("Revizija"),
                          QStringLiteral("SELECT h.ZRT_CosIdentNo, h.ZRT_VldDatum, i.SRT_CosKanal, i.SRT_OpiDisketa,"
                                         " i.SRT_CosRezultat, i.SRT_CosPatVred FROM tblStavkeRezultataTestova i"
                                         " INNER JOIN tblZaglavljeRezultataTestova h"
                                         "  ON h.ZRT_CdiZaglavljeRezultataTestova = i.SRT_CdiZaglavljeRezultataTestova"
                                         " WHERE i.SRT_CdiStavkeRezulataTestova = ? AND (? IS NULL OR h.ZRT_CosIdentNo = ?)"),
                          {stavka, identNo.isNull() ? QVariant() : QVariant(identNo),
                           identNo.isNull() ? QVariant() : QVariant(identNo)});
    // No matching row (no such item, or not under that number) gives nullopt.
    if (!q.next())
        return std::nullopt;
    Stavka s{PredmetUzorka(q.value(0).toString(), q.value(1).toString()),
             Rezultat(q.value(2).toString(), q.value(3).toInt(), q.value(4).toString(), q.value(5).toString())};
    // The query is finished before returning, so that it does not stay active on the caller's
    // connection.
    q.finish();
    return s;
}

} // namespace Revizija
