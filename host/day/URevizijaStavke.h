#pragma once
// A result item as the audit trail names it, read inside the caller's transaction.
#include "RevizijaOpis.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace Revizija {

struct Stavka {
    QString predmet;                 // its sample number and the day of its header
    QPair<QString, QString> rezultat; // its channel, result and flag
};

// Item `stavka`; nullopt when it is gone or, with `identNo` given, not under that number.
// Throws Db::Error.
std::optional<Stavka> ProcitajStavku(const QSqlDatabase& db, qint64 stavka, const QString& identNo = {});

} // namespace Revizija
