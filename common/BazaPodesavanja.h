#pragma once
// Which database engine a program folder uses: Baza.ini beside the databases. Without the
// file the folder keeps its SQLite files; with Motor=PostgreSQL every workstation that
// points at one server shares its data. The password never stands in Baza.ini: it comes
// from a file that only its owner may read, or from libpq's own ~/.pgpass.
#include <QString>

#include <optional>

namespace Baza {

enum class Motor { SQLite, PostgreSQL };

struct Podesavanja {
    Motor motor = Motor::SQLite;
    QString host;        // a host name, or the folder of the server's Unix socket
    int port = 5432;
    QString baza;        // the database
    QString korisnik;    // the login role
    QString lozinkaFajl; // empty: libpq looks in ~/.pgpass
    int radnoMesto = 1;  // this workstation's number among those that share the server
};

struct Procitano {
    std::optional<Podesavanja> podesavanja; // nullopt when the file cannot be used
    QString greska;                         // why, for the error file and the message
};

// The file's name in the program folder.
inline constexpr const char* kDatoteka = "Baza.ini";

// Reads the settings file at `putanja`; a missing file means SQLite.
Procitano Procitaj(const QString& putanja);

struct Lozinka {
    std::optional<QString> lozinka; // nullopt: refused (see greska); empty: none given
    QString greska;
};
// The password of `p`: the first line of its password file, which must be a regular file
// owned by this user that nobody else may read or write. No file named: empty.
Lozinka ProcitajLozinku(const Podesavanja& p);

} // namespace Baza
