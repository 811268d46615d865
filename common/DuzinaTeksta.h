#pragma once
// Cutting a text to the length of its column. A cut counts UTF-16 units, as the edit
// fields and the column lengths do, and never leaves half of a character: half of a
// surrogate pair would be stored as invalid UTF-8.
#include <QString>

namespace DuzinaTeksta {
// `tekst` cut to at most `duzina` units at a character boundary; a half character that
// `tekst` already holds (an unpaired surrogate) is left out too.
QString skrati(const QString& tekst, int duzina);
} // namespace DuzinaTeksta
