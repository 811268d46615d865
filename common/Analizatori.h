#pragma once
// The analysers of one program folder. Analyser 1 is the one a folder has always had: its
// settings are ComPodesavanja.Ini, VremeOdziva.txt and EndOfDataCode.txt. Analyser N (2 and
// up) has the same files with its number before the extension (ComPodesavanja2.Ini,
// VremeOdziva2.txt, EndOfDataCode2.txt) and is configured when its ComPodesavanjaN.Ini is
// there. Every reader and writer of those files serves each analyser unchanged, and a folder
// laid out before there were several analysers is analyser 1 alone.
#include <QList>
#include <QString>

namespace Analizatori {

inline constexpr int kPrvi = 1;
inline constexpr int kNajvise = 8;

// `ime` of analyser `analizator`: "ComPodesavanja.Ini" for 1, "ComPodesavanja2.Ini" for 2.
QString Ime(const QString& ime, int analizator);
// Of the analyser this process serves (Tekuci), in the program folder.
QString Fajl(const QString& ime);
// Of analyser `analizator`, in the program folder.
QString Fajl(const QString& ime, int analizator);

// The analyser this process serves: Zelvan's --analyser, else 1.
int Tekuci();
void PostaviTekuci(int analizator);

// The configured analysers of `folder`, ascending: 1 always, then each N up to kNajvise
// whose ComPodesavanjaN.Ini exists.
QList<int> Konfigurisani(const QString& folder);
// Of the program folder.
QList<int> Konfigurisani();

// The number from a command-line value; 0 when it is not one of 1 to kNajvise.
int IzTeksta(const QString& tekst);

} // namespace Analizatori
