#pragma once
// The statements of the search of the day's results. Typed text is only ever a bound
// value: "%", "_" and quotes are searched for as themselves, and letters match without
// regard to case, Serbian letters (č and Č, ć, đ, š, ž) as well as ASCII.
#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>

namespace PretragaUpiti {

// An empty text and an empty date add no condition.
struct Kriterijumi {
    QString identBr;
    QString ime;
    QString prezime;
    std::optional<QDate> datumOd;
    std::optional<QDate> datumDo;
    bool operator==(const Kriterijumi&) const = default;
};

// ADOQPretragaZRT: one row per result header with its patient (empty patient columns when
// no patient has its identification number), ordered by header key. Prepared and bound on
// the calling thread's connection to Zirevor902.mdb, not executed.
QSqlQuery Zaglavlja(const Kriterijumi& k);

// Makes the text function of the conditions known to `db` (each connection needs it once;
// again does no harm). False when the connection is not an open SQLite one.
bool PoznajFunkcije(QSqlDatabase db);

} // namespace PretragaUpiti
