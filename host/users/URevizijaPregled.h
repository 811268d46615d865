#pragma once
// The audit trail as the laboratory reads it: the rows of a period, narrowed by patient
// (sample number or name, as text in the subject), user and kind; and its print through the
// report engine (the template Revizija.frf of the program folder, else the built-in one).
#include "printing/UStampa.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace RevizijaPregled {

inline QString Sablon() { return QStringLiteral("Revizija.frf"); }
// The dataset of the template.
inline QString Skup() { return QStringLiteral("frRevizija"); }

struct Filter {
    QDate od;         // days in local time, both included; null: open
    QDate do_;
    QString pacijent; // text within the subject, letter case aside; empty: any
    QString korisnik; // the user's code; empty: any
    QString vrsta;    // the kind; empty: any
};

struct Red {
    qint64 kljuc = 0;
    QDateTime vreme; // local
    QString korisnik;
    QString vrsta;
    QString predmet;
    QVariant staro;
    QVariant novo;
};

// Oldest first. Throws Db::Error.
QList<Red> Procitaj(const QSqlDatabase& db, const Filter& f);
// What the filter offers: the kinds and the users the trail holds. Throw Db::Error.
QStringList Vrste(const QSqlDatabase& db);
QStringList Korisnici(const QSqlDatabase& db);

// As the window and the print show a time: the short date and the time to the second.
QString Vreme(const QDateTime& vreme);

// Prepares the trail of `f` with the template of `folder`; `prazno` when no row matches.
Stampa::Priprema Pripremi(const QString& folder, const Filter& f, const Stampa::Promenljive& promenljive = {});

} // namespace RevizijaPregled
