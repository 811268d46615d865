#pragma once
// Release of results after validation. With "Rezultati se izdaju tek posle provere" on, a
// result header goes primljen -> proveren -> izdat, and only released results leave the
// laboratory as final reports and exports. A result changed after that (the database's
// triggers see to it, whatever path changed it) returns its header to primljen and marks it
// corrected. No window here: the main window asks and shows, these decide and write.
#include "Korisnici.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace Izdavanje {

enum class Stanje { Primljen, Proveren, Izdat };
// As stored: "primljen", "proveren", "izdat".
QString Kod(Stanje stanje);
std::optional<Stanje> StanjeIz(const QString& kod);
// As the lists show it, in the user's language.
QString Naziv(Stanje stanje);

// The setting; throws Db::Error when it cannot be read or written. Postavi writes one audit
// row signed by `ko` in the same transaction.
bool Ukljuceno(const QSqlDatabase& db);
void Postavi(const QSqlDatabase& db, bool ukljuceno, const QString& ko);

// A condition over the header `h` of a statement: the header may leave as a final result
// (released, or the setting is off).
QString UslovIzdato();

enum class Odbijanje {
    Nema,
    NikoNijePrijavljen,
    NemaPravo,
    NedostajeNapomena, // a result whose mark asks for the reviewer's note, and none was given
    NistaZaProveru,    // the number has no such result, or all of them are validated already
    NistaZaIzdavanje,  // no validated, unreleased header
};

// Whether `korisnik` may do `radnja`; Nema when he may.
Odbijanje Dozvola(const std::optional<Korisnici::Korisnik>& korisnik, Korisnici::Radnja radnja);

// The release rule: results whose marks hold a letter of `traziNapomenu` ("D", a change
// against the patient's previous result) are released only with a reviewer's note.
bool MozeIzdati(const QStringList& oznakeRezultata, const QString& napomena,
                const QString& traziNapomenu = QStringLiteral("D"));

struct Ishod {
    Odbijanje odbijeno = Odbijanje::Nema;
    int provereneStavke = 0;
    int proverenaZaglavlja = 0;
    int izdataZaglavlja = 0;
};

// Validates the results `stavke` of the number `identNo` (all of its results when empty)
// with the optional `komentar`; a header whose every result is validated becomes proveren
// and, when `izdaj`, released at once. One audit row "provera" and, for a release, one
// "izdavanje", in the same transaction. A refusal changes nothing. Throws Db::Error.
Ishod Proveri(const QSqlDatabase& db, const std::optional<Korisnici::Korisnik>& korisnik, const QString& identNo,
              const QList<qint64>& stavke, const QString& komentar, bool izdaj);
// Releases the validated headers of `identNo`; `napomena` (when given) replaces their comment.
Ishod Izdaj(const QSqlDatabase& db, const std::optional<Korisnici::Korisnik>& korisnik, const QString& identNo,
            const QString& napomena);

} // namespace Izdavanje
