#pragma once
// The access code of the report designer. Only a salted PBKDF2-HMAC-SHA256 hash of it is
// kept, in PristupDizajnu.txt of the program folder:
//   pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>
// A missing or damaged file lets nobody in.
#include <QByteArray>
#include <QString>

namespace PristupniKod {
// The most rounds a stored hash may ask for: the check runs on the window's thread, and a
// damaged or planted file must not hold it for more than a moment or two.
inline constexpr int kNajviseIteracija = 600000;

QString Datoteka(const QString& folder);
// A code that may be stored or tried: not empty, not only blanks.
bool Prihvatljiv(const QString& kod);
// The line to store for `kod`, with a fresh random salt.
QByteArray Zapis(const QString& kod, int iteracija = 120000);
// Writes the line for `kod` (replacing the file once the new one is complete); a code that
// is not Prihvatljiv is refused.
bool Snimi(const QString& folder, const QString& kod, QString* greska = nullptr);
// Whether `kod` is the stored code; the hashes are compared in constant time. `odbijeno`
// names the file when it is there but was not read (not a regular file, too large).
bool Proveri(const QString& folder, const QString& kod, QString* odbijeno = nullptr);
bool ProveriZapis(const QByteArray& zapis, const QString& kod);
// PBKDF2 with HMAC-SHA256 (RFC 8018).
QByteArray Pbkdf2Sha256(const QByteArray& lozinka, const QByteArray& so, int iteracija, int duzina);
} // namespace PristupniKod
