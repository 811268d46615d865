#pragma once
// The audit trail: one row per change of the laboratory's data, appended in the same
// transaction as the change, never changed or removed (the table's triggers refuse it).
// Each row carries a SHA-256 over its own fields and the previous row's hash, so a row
// edited, removed or slipped in outside the programs breaks the chain from there on.
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

namespace Revizija {

// Who changes what when the intake stores a result: no person is at the keys then.
inline constexpr const char* kAnalizator = "analizator";

struct Zapis {
    QString korisnik; // the user's short code
    QString vrsta;    // the kind of change, e.g. "pacijent", "rezultat", "korisnik"
    QString predmet;  // what it concerns, e.g. "pacijent 12"
    QVariant staro;   // the value before (null: there was none)
    QVariant novo;    // and after (null: removed)
};

// Appends one row on `db`: inside the caller's transaction when one is open, so that the
// change and its row commit or fail together; otherwise in a write transaction of its own.
// Throws Db::Error.
void Upisi(const QSqlDatabase& db, const Zapis& z, const QDateTime& vreme = QDateTime::currentDateTimeUtc());

// The hash of a row: hex SHA-256 over the previous row's hash and the row's fields, each
// with its length, so that no two different rows read the same.
QByteArray Hes(const QByteArray& prethodni, qint64 kljuc, const QString& vreme, const Zapis& z);

struct Provera {
    qint64 redova = 0;            // rows read
    std::optional<qint64> prviLos; // key of the first row whose hash does not hold
    QString razlog;
};
// Walks the trail from its first row. Throws Db::Error when it cannot be read.
Provera Proveri(const QSqlDatabase& db);

} // namespace Revizija
