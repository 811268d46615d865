#pragma once
// The ten-year archive of the benchmarks: 300 headers a working day, 250 working days a
// year, ten items each. Generated once into a cache folder (the schema version is part of
// the file name) and reused.
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace ArhivaGenerator {
// The cached archive of `zaglavlja` headers with `stavkiPoZaglavlju` items each in `kes`,
// generated when missing. Ends the program with a message when it cannot.
QString kesirana(const QString& kes, qint64 zaglavlja, int stavkiPoZaglavlju);
// A benchmark has no way on after a failure: the message, and the program ends.
[[noreturn]] void umri(const QString& tekst);
// Runs one statement with its values, or ends the program.
void izvrsi(QSqlDatabase db, const QString& sql, const QVariantList& vrednosti = {});
} // namespace ArhivaGenerator
