/*
 * Builds the statement that searches result headers with their patients, and registers
 * SadrziTekst, the case-folding text test its conditions call, on a SQLite connection reached
 * through the Qt driver's native handle. Zaglavlja first registers the function on the module
 * connection, then adds one condition for each criterion that is set, joins them with AND, and
 * binds each value under the placeholder that its condition added.
 */
#include "search/UPretragaUpiti.h"

#include "database/UDatotekeBaze.h"
#include "database/UDataModule.h"

#include <QSqlDriver>
#include <QStringList>

#include <sqlite3.h>

namespace {
QString tekst(sqlite3_value* v)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// SadrziTekst(field, text): 1 when `text` occurs in `field`, letter case folded by Unicode
// (SQLite's own LIKE folds ASCII only); 0 for an empty field, as LIKE finds nothing in NULL.
void sadrziTekst(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // A NULL searched text also gives 0.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    // For example, the field "Đorđević" and the text "ĐOR" fold to "đorđević" and "đor", which
    // gives 1.
    sqlite3_result_int(ctx, tekst(argv[0]).toCaseFolded().contains(tekst(argv[1]).toCaseFolded()) ? 1 : 0);
}
} // namespace

namespace PretragaUpiti {

bool PoznajFunkcije(QSqlDatabase db)
{
    if (!db.isOpen() || !db.driver())
        return false;
    const QVariant handle = db.driver()->handle();
    // The native handle has this type name only under the SQLite driver; any other driver gets no
    // function and the call returns false.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    // The function is registered with two arguments and marked deterministic; registering the same
    // name again replaces the earlier one.
    return h && sqlite3_create_function_v2(h, "SadrziTekst", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                           sadrziTekst, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QSqlQuery Zaglavlja(const Kriterijumi& k)
{
    PoznajFunkcije(DataModule1->ADOConnection1());
    QStringList uslovi;
    if (!k.identBr.isEmpty())
        uslovi << QStringLiteral("SadrziTekst(h.ZRT_CosIdentNo, :identBr)");
    if (!k.ime.isEmpty())
        uslovi << QStringLiteral("SadrziTekst(p.PAC_DssIme, :ime)");
    if (!k.prezime.isEmpty())
        uslovi << QStringLiteral("SadrziTekst(p.PAC_DssPrezime, :prezime)");
    // date() reads a stored birth date with or without a time; no date is in no range.
    if (k.datumOd)
        uslovi << QStringLiteral("date(p.PAC_VldDatumRodjenja) >= :datumOd");
    if (k.datumDo)
        uslovi << QStringLiteral("date(p.PAC_VldDatumRodjenja) <= :datumDo");

    // The LEFT JOIN keeps headers that have no patient, with NULL patient columns. Any name or
    // date criterion drops those rows, because SadrziTekst gives 0 on NULL and a NULL date
    // compares as not true.
    QString sql = QStringLiteral(
        "SELECT DISTINCT p.PAC_CdiPacijenti, p.PAC_CosIdentNo, p.PAC_DssIme, p.PAC_DssPrezime,"
        " h.ZRT_CosIdentNo, p.PAC_DssPol, p.PAC_VldDatumRodjenja, p.PAC_OplStampaj,"
        " h.ZRT_CdiZaglavljeRezultataTestova"
        " FROM tblZaglavljeRezultataTestova h"
        " LEFT JOIN tblPacijenti p ON p.PAC_CosIdentNo = h.ZRT_CosIdentNo");
    if (!uslovi.isEmpty())
        sql += QStringLiteral(" WHERE ") + uslovi.join(QStringLiteral(" AND "));
    // Ordering by the patient key as well keeps the rows of a header that matches several patients
    // together, in a fixed order.
    sql += QStringLiteral(" ORDER BY h.ZRT_CdiZaglavljeRezultataTestova, p.PAC_CdiPacijenti");

    QSqlQuery q = DatotekeBaze::Pripremi(TDataModule1::fileName(), sql);
    // Each value is bound under the same test that added its placeholder, so no name is bound that
    // the statement lacks.
    if (!k.identBr.isEmpty())
        q.bindValue(QStringLiteral(":identBr"), k.identBr);
    if (!k.ime.isEmpty())
        q.bindValue(QStringLiteral(":ime"), k.ime);
    if (!k.prezime.isEmpty())
        q.bindValue(QStringLiteral(":prezime"), k.prezime);
    // Dates are bound as yyyy-MM-dd text, the same form date() returns, so comparing the text
    // gives date order; for example, "1979-12-31" < "1980-03-05".
    if (k.datumOd)
        q.bindValue(QStringLiteral(":datumOd"), k.datumOd->toString(Qt::ISODate));
    if (k.datumDo)
        q.bindValue(QStringLiteral(":datumDo"), k.datumDo->toString(Qt::ISODate));
    return q;
}

} // namespace PretragaUpiti
