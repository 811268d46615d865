#pragma once
// The command line of the programs, read in one place: every program takes the same options
// the same way, and a new option is one more member here and one more entry in the .cpp.
#include <QString>
#include <QStringList>

namespace KomandnaLinija {
struct Opcije {
    QString jezik; // --lang: a language of Jezik::Podrzani(), empty when not given
};

struct Ishod {
    Opcije opcije;
    QString greska; // a wrong option or value, said for the terminal
    bool pomoc = false;    // --help: the text is in `tekst`
    bool verzija = false;  // --version
    QString tekst;
};

// Reads `argumenti` (the program's name first); prints and ends nothing.
Ishod Procitaj(const QStringList& argumenti, const QString& opis);

// For main(): --help, --version and a wrong option are answered on the terminal and the
// process ends, as command-line programs do; otherwise the options.
Opcije ProcitajIliZavrsi(const QStringList& argumenti, const QString& opis);
} // namespace KomandnaLinija
