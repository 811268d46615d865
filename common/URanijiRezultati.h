#pragma once
// A patient's earlier results: his other samples of today's working day and his days in
// Arhiva.mdb, found through his identity (personal number, else names and birth date) by
// indexed statements. Velmar's delta check and history and Arhiva's history read them.
#include "UIdentitetPacijenta.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace Prethodni {

struct Rezultat {
    QString kanal;      // empty for items archived before the channel was kept
    int disketa = 0;
    QString skracenica;
    QString naziv;
    QString jedinice;
    QString tekst;      // as it was written
    std::optional<double> broj;
    QDate datum;
    QString vreme;      // the day's time stamp; empty for archived items
    QString identNo;
    bool izArhive = false;
    bool tekuci = false; // of the sample whose history is shown
};

struct Nalaz {
    Identitet::Nacin nacin = Identitet::Nacin::Nema;
    QList<Rezultat> rezultati; // newest first
};

// The earlier results of `pacijent` (whose sample today is `identNo`) from `od` on: his
// other samples of the day `dan` and his archived days before `danas` in `arhiva` (each
// skipped when its connection is not open). With an ambiguous identity no result is given.
// Throws Db::Error.
Nalaz ZaPacijenta(QSqlDatabase dan, QSqlDatabase arhiva, const Identitet::Pacijent& pacijent,
                  const QString& identNo, const QDate& danas, const QDate& od);

// The patient of the day's sample `identNo` as his identity; empty without patient data.
// Throws Db::Error.
Identitet::Pacijent PacijentDana(QSqlDatabase dan, const QString& identNo);
// Everything of the patient of sample `identNo`: that sample's results and all his earlier
// ones (newest first), for his history. Throws Db::Error.
Nalaz Istorija(QSqlDatabase dan, QSqlDatabase arhiva, const QString& identNo, const QDate& danas);

// The newest result of `rezultati` for the channel that is a number and came before `vreme`
// (an archived day always does).
std::optional<Rezultat> PoslednjiPre(const QList<Rezultat>& rezultati, const QString& kanal, int disketa,
                                     const QString& skracenica, const QString& vreme);

} // namespace Prethodni
