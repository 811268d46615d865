#pragma once
// Who a patient is across days: the sample number repeats daily, so earlier results are
// found by the personal number when both records have one, else by surname, first name and
// birth date together. Two different people who fit are reported, never chosen between.
#include <QDate>
#include <QList>
#include <QString>

namespace Identitet {

struct Pacijent {
    QString jmbg;
    QString prezime;
    QString ime;
    QDate datumRodjenja;
};

enum class Nacin { Nema, Jmbg, ImeIDatum, Dvosmisleno };

struct Podudaranje {
    Nacin nacin = Nacin::Nema;
    // Indexes into the candidates: the records of the patient; with Dvosmisleno, every
    // record that fits by names and birth date (of more than one person).
    QList<int> kandidati;
};

// Which of `kandidati` (records of earlier samples) are `trazeni`.
Podudaranje Uporedi(const Pacijent& trazeni, const QList<Pacijent>& kandidati);

// The code kept with a checked result, and back.
QString Kod(Nacin nacin);
Nacin IzKoda(const QString& kod);
// How the match is shown to a person.
QString Opis(Nacin nacin);

} // namespace Identitet
