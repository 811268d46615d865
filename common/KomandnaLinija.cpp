/*
 * Parses the command line that every program shares into an Ishod with QCommandLineParser;
 * ProcitajIliZavrsi then either answers on the terminal and ends the process or hands the options
 * to main(). Procitaj itself only reports what it found.
 */
#include "KomandnaLinija.h"

#include "Jezik.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

KomandnaLinija::Ishod KomandnaLinija::Procitaj(const QStringList& argumenti, const QString& opis)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(opis);
    const QCommandLineOption pomoc = parser.addHelpOption();
    const QCommandLineOption verzija = parser.addVersionOption();
    // --lang takes a value, and its help text lists Jezik::Podrzani(), so a newly supported
    // language appears here without an edit.
    const QCommandLineOption jezik(QStringList{QStringLiteral("lang")},
                                   QStringLiteral("Jezik prozora i poruka: %1 (bez opcije: Jezik.txt u folderu "
                                                  "programa, pa jezik sistema).")
                                       .arg(Jezik::Podrzani().join(QStringLiteral(", "))),
                                   QStringLiteral("jezik"));
    parser.addOption(jezik);

    Ishod ishod;
    // A parse failure, such as an unknown option or a missing value, returns at once with Qt's own
    // message, and no other field is filled.
    if (!parser.parse(argumenti)) {
        ishod.greska = parser.errorText();
        return ishod;
    }
    // Help is answered before --lang and positional arguments are checked, so --help with a bad
    // language still prints the help.
    if (parser.isSet(pomoc)) {
        ishod.pomoc = true;
        ishod.tekst = parser.helpText();
        return ishod;
    }
    ishod.verzija = parser.isSet(verzija);
    if (parser.isSet(jezik)) {
        // Normalizuj maps spellings such as "EN" or "sr-Latn-RS" to "en" or "sr"; an empty result
        // means no supported language was named, and that becomes the error.
        ishod.opcije.jezik = Jezik::Normalizuj(parser.value(jezik));
        if (ishod.opcije.jezik.isEmpty())
            ishod.greska = QStringLiteral("Nepoznat jezik: \"%1\" (poznati: %2).")
                               .arg(parser.value(jezik), Jezik::Podrzani().join(QStringLiteral(", ")));
    }
    // Positional arguments are refused, but only when no language error is already recorded, so
    // that earlier error is the one reported.
    if (!parser.positionalArguments().isEmpty() && ishod.greska.isEmpty())
        ishod.greska = QStringLiteral("Nepoznat argument: \"%1\".").arg(parser.positionalArguments().first());
    return ishod;
}

KomandnaLinija::Opcije KomandnaLinija::ProcitajIliZavrsi(const QStringList& argumenti, const QString& opis)
{
    const Ishod ishod = Procitaj(argumenti, opis);
    // A wrong option exits with code 2; help and version exit with 0.
    if (!ishod.greska.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(ishod.greska));
        std::exit(2);
    }
    if (ishod.pomoc) {
        std::fprintf(stdout, "%s", qPrintable(ishod.tekst));
        std::exit(0);
    }
    if (ishod.verzija) {
        std::fprintf(stdout, "%s %s\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(QCoreApplication::applicationVersion()));
        std::exit(0);
    }
    return ishod.opcije;
}
