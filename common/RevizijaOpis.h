#pragma once
// How a change reads in the audit trail: the subject that names a sample by its number and
// day (so the trail can be filtered by patient), and the old and new values as "field: value"
// pairs, only of the fields a change touched.
#include "Revizija.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

namespace Revizija {

// Field name and its value as text.
using Polja = QList<QPair<QString, QString>>;

// "uzorak <number> <YYYY-MM-DD>"; without a valid day only the number.
QString PredmetUzorka(const QString& identNo, const QDate& dan);
QString PredmetUzorka(const QString& identNo, const QString& danIso);

// One result as the trail lists it: "kanal 3/1" (channel 3 on disk set 1) and "5.4 H".
QPair<QString, QString> Rezultat(const QString& kanal, int disketa, const QString& rezultat, const QString& patVred);

// "ime: Ana; prezime: Perić"
QString Opis(const Polja& polja);

// A record with its old and new values, of the fields that differ (matched by name); nullopt
// when none does. Without any old field (all new) the old value is null.
std::optional<Zapis> Razlika(const QString& korisnik, const QString& vrsta, const QString& predmet,
                             const Polja& staro, const Polja& novo);

// The lines of a small settings file as fields: "key=value" as "<ime> key", any other line
// as "<ime>".
Polja PoljaDatoteke(const QString& ime, const QByteArray& sadrzaj);

// A settings file written with its audit row `z`: the row in a write transaction on `db`, the
// file (`upisi`, true when written) before the commit, so a row that cannot be written leaves
// the file as it was and a file that cannot be written leaves no row. Without a change (no
// `z`) or without the working database (`db` closed: a folder not set up yet) only the file
// is written. Throws Db::Error when the row cannot be written; returns what `upisi` did.
bool SaDatotekom(const QSqlDatabase& db, const std::optional<Zapis>& z, const std::function<bool()>& upisi);

} // namespace Revizija
