#pragma once
// The laboratory's users: who may do what, and the check of a short code with its password
// or PIN. Only a salted PBKDF2 hash of a PIN is stored, never the PIN, and none is logged.
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace Korisnici {

enum class Uloga { Tehnicar, Lekar, Administrator };
enum class Radnja {
    Unos,      // patients, hand entry, reruns and empty numbers
    Provera,   // validates results
    Izdavanje, // releases validated results
    Brisanje,  // deletes patients and results
    Sifrarnik, // edits the code list and the ranges
    Korisnici, // manages the users
};

// The rule of who may do what, in this one place.
bool Sme(Uloga uloga, Radnja radnja);

// As stored: "tehnicar", "lekar", "administrator".
QString Kod(Uloga uloga);
std::optional<Uloga> UlogaIz(const QString& kod);

struct Korisnik {
    qint64 kljuc = 0;
    QString sifra; // the short code typed at login
    QString ime;
    Uloga uloga = Uloga::Tehnicar;
    bool aktivan = true;
};

// A PIN that may be stored: at least four characters, not only blanks.
bool PinPrihvatljiv(const QString& pin);

// Adds the user of `k.sifra` or, when there is one, sets his name, role, PIN and makes him
// active again; one audit row records it under `ko`. Throws Db::Error (a refused PIN or
// code too, with the reason as its database text).
Korisnik Postavi(const QSqlDatabase& db, const Korisnik& k, const QString& pin, const QString& ko);

// Sets the name, the role and whether the user of `k.sifra` is active, his PIN untouched; a
// user is never removed, since the trail names him. One audit row under `ko`. Throws
// Db::Error (an unknown code too).
Korisnik Izmeni(const QSqlDatabase& db, const Korisnik& k, const QString& ko);

// The active user of `sifra` whose PIN this is; nullopt for a wrong code, a wrong PIN or
// an inactive user alike. Throws Db::Error when the register cannot be read.
std::optional<Korisnik> Prijava(const QSqlDatabase& db, const QString& sifra, const QString& pin);

QList<Korisnik> Svi(const QSqlDatabase& db);

} // namespace Korisnici
