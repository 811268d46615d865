#pragma once
// Velmar's own settings, in PodesavanjaVelmara.txt in the program folder: UTF-8 text, one
// setting a line as Kljuc=vrednost; a missing file or key keeps the default. For now:
//   ZakljucavanjePosleMinuta=10   (the idle lock; 0 switches it off)
#include <QString>

namespace PodesavanjaPrijave {

inline constexpr const char* kDatoteka = "PodesavanjaVelmara.txt";
inline constexpr int kPodrazumevanoMinuta = 10;

// The minutes of the idle lock set in `folder`; the default when unset or unreadable, and
// `greska` says why when the file was there but refused or the value is not a number.
int MinutaDoZakljucavanja(const QString& folder, QString* greska = nullptr);

} // namespace PodesavanjaPrijave
