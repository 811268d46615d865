/*
 * Matches a patient to earlier records in two stages. The first stage compares the trimmed
 * personal number alone. Only if that finds nothing does the second stage compare the normalised
 * surname, first name and an equal birth date. The second stage counts distinct personal numbers
 * among its hits, and more than one makes the result Dvosmisleno.
 */
#include "UIdentitetPacijenta.h"

#include <QCoreApplication>
#include <QSet>

namespace Identitet {
namespace {
QString slozi(const QString& s)
{
    // simplified collapses inner whitespace and case folding drops case, so "  Ana " and "ana"
    // give the same key.
    return s.simplified().toCaseFolded();
}

QString broj(const QString& jmbg)
{
    return jmbg.trimmed();
}

bool imaImeIDatum(const Pacijent& p)
{
    return !slozi(p.prezime).isEmpty() && !slozi(p.ime).isEmpty() && p.datumRodjenja.isValid();
}
} // namespace

Podudaranje Uporedi(const Pacijent& trazeni, const QList<Pacijent>& kandidati)
{
    Podudaranje ishod;
    const QString jmbg = broj(trazeni.jmbg);
    if (!jmbg.isEmpty()) {
        for (int i = 0; i < kandidati.size(); ++i) {
            if (broj(kandidati[i].jmbg) == jmbg)
                ishod.kandidati << i;
        }
        if (!ishod.kandidati.isEmpty()) {
            ishod.nacin = Nacin::Jmbg;
            return ishod;
        }
    }
    // Without a surname, a first name and a valid birth date, no name match is tried, and the
    // result stays Nema with no candidates.
    if (!imaImeIDatum(trazeni))
        return ishod;
    const QString prezime = slozi(trazeni.prezime);
    const QString ime = slozi(trazeni.ime);
    QSet<QString> osobe;
    for (int i = 0; i < kandidati.size(); ++i) {
        const Pacijent& k = kandidati[i];
        const QString njegov = broj(k.jmbg);
        // Two personal numbers that differ are two people, whatever their names.
        if (!jmbg.isEmpty() && !njegov.isEmpty())
            continue;
        // By here a candidate with the same personal number would already have returned in the
        // first stage.
        if (slozi(k.prezime) != prezime || slozi(k.ime) != ime || k.datumRodjenja != trazeni.datumRodjenja)
            continue;
        ishod.kandidati << i;
        if (!njegov.isEmpty())
            osobe.insert(njegov);
    }
    if (!ishod.kandidati.isEmpty())
        ishod.nacin = osobe.size() > 1 ? Nacin::Dvosmisleno : Nacin::ImeIDatum;
    return ishod;
}

QString Kod(Nacin nacin)
{
    switch (nacin) {
    case Nacin::Jmbg: return QStringLiteral("jmbg");
    case Nacin::ImeIDatum: return QStringLiteral("ime");
    case Nacin::Dvosmisleno: return QStringLiteral("dvosmisleno");
    case Nacin::Nema: break;
    }
    return QStringLiteral("nema");
}

Nacin IzKoda(const QString& kod)
{
    // Nema is left out of the loop; any unknown code, "nema" included, falls through to Nema.
    for (const Nacin n : {Nacin::Jmbg, Nacin::ImeIDatum, Nacin::Dvosmisleno}) {
        if (kod == Kod(n))
            return n;
    }
    return Nacin::Nema;
}

QString Opis(Nacin nacin)
{
    switch (nacin) {
    case Nacin::Jmbg: return QCoreApplication::translate("Identitet", "po JMBG-u");
    case Nacin::ImeIDatum: return QCoreApplication::translate("Identitet", "po prezimenu, imenu i datumu rođenja");
    case Nacin::Dvosmisleno:
        return QCoreApplication::translate("Identitet",
                                           "dvosmisleno: više osoba istog imena i datuma rođenja, ništa nije upoređeno");
    case Nacin::Nema: break;
    }
    return QCoreApplication::translate("Identitet", "nema ranijih rezultata pacijenta");
}

} // namespace Identitet
