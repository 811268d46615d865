#pragma once
// The personal number (JMBG): 13 digits, the last a check digit over the first twelve
// (modulo 11, weights 7 6 5 4 3 2 repeated). Optional: an empty number is no error.
#include <QString>

namespace Jmbg {

enum class Ishod { Prazan, Ispravan, NijeTrinaestCifara, PogresnaKontrolnaCifra };

// The check digit of the first twelve digits of `cifre` (which must have them).
int KontrolnaCifra(const QString& cifre);
// Blanks around the number are not part of it.
Ishod Proveri(const QString& jmbg);
// The message for a number that fails, empty for one that passes.
QString Poruka(Ishod ishod);

} // namespace Jmbg
