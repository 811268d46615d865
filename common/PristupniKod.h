#pragma once
// The access code of the report designer. Only a salted PBKDF2-HMAC-SHA256 hash of it is
// kept, in PristupDizajnu.txt of the program folder:
//   pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>
// A missing or damaged file lets nobody in.
#include <QByteArray>
#include <QString>

namespace PristupniKod {
QString Datoteka(const QString& folder);
// The line to store for `kod`, with a fresh random salt.
QByteArray Zapis(const QString& kod, int iteracija = 120000);
// Writes the line for `kod` (replacing the file once the new one is complete).
bool Snimi(const QString& folder, const QString& kod, QString* greska = nullptr);
// Whether `kod` is the stored code; the hashes are compared in constant time.
bool Proveri(const QString& folder, const QString& kod);
bool ProveriZapis(const QByteArray& zapis, const QString& kod);
// PBKDF2 with HMAC-SHA256 (RFC 8018).
QByteArray Pbkdf2Sha256(const QByteArray& lozinka, const QByteArray& so, int iteracija, int duzina);
} // namespace PristupniKod
