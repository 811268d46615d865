#pragma once
// The checks of the typed fields of the code list and of the reference ranges, and the
// units file. Logic only: the windows show the messages.
#include <QString>
#include <QStringList>

#include <optional>

namespace ProveraUnosa {

// ProveraVrednostiInt: a whole number in the signed 32-bit range. Leading blanks, an
// optional sign, then decimal digits or hexadecimal digits after "$", "x", "X", "0x" or
// "0X"; nothing after the number.
bool CeoBroj(const QString& tekst);
// ProveraVrednosti: a real number with the point as decimal separator. Leading blanks,
// an optional sign, digits with an optional fraction, an optional exponent; nothing after
// it. Empty text fails.
bool RealanBroj(const QString& tekst);
// The number a field holds that passed RealanBroj; empty for an empty field.
std::optional<double> Broj(const QString& tekst);

// The four words of the age units, in list order.
QStringList JediniceVremena();

// Jedinice.txt of the program folder.
QString DatotekaJedinica();
// The lines of a units file, whole and in file order (a trailing empty line is the end
// of the last line, not a unit). UTF-8, or code page 1250 when the bytes are not UTF-8.
// Empty when the file cannot be read; `odbijeno` then says why, naming the file, when it is
// there but not a regular file of a sensible size.
std::optional<QStringList> UcitajJedinice(const QString& putanja, QString* odbijeno = nullptr);

// The texts of the field checks.
QString PorukaCeoBroj();
QString PorukaRealanBroj();

} // namespace ProveraUnosa
