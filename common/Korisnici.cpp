/*
 * Keeps the user register in tblKorisnici: the rule of who may do what, adding and changing users,
 * login by short code and PIN, and the full list. Postavi and Izmeni share one order inside a
 * write transaction: look the code up, update or insert, write one audit row, then commit. Because
 * commit comes last, a throw at any earlier step leaves it unreached. Refused input is thrown as
 * Db::Error, so callers handle it the same way as a database failure.
 */
#include "Korisnici.h"

#include "DbQuery.h"
#include "DbTransaction.h"
#include "PristupniKod.h"
#include "Revizija.h"

namespace Korisnici {

namespace {
// The columns are in the order izReda reads them by index, with the stored PIN hash at index 5,
// which only Prijava reads.
const Db::Statement kPoSifri{"Korisnici.poSifri",
    "SELECT KOR_CdiKorisnik, KOR_DssSifra, KOR_DssIme, KOR_DssUloga, KOR_BitAktivan, KOR_DssPin"
    " FROM tblKorisnici WHERE KOR_DssSifra = ?"};
const Db::Statement kSvi{"Korisnici.svi",
    "SELECT KOR_CdiKorisnik, KOR_DssSifra, KOR_DssIme, KOR_DssUloga, KOR_BitAktivan, KOR_DssPin"
    " FROM tblKorisnici ORDER BY KOR_DssSifra"};
const Db::Statement kDodaj{"Korisnici.dodaj",
    "INSERT INTO tblKorisnici (KOR_DssSifra, KOR_DssIme, KOR_DssUloga, KOR_DssPin, KOR_BitAktivan)"
    " VALUES (?, ?, ?, ?, 1)"};
// Storing a new PIN also makes the user active again, whereas kIzmeniBezPina takes the active flag
// as a bound value.
const Db::Statement kIzmeni{"Korisnici.izmeni",
    "UPDATE tblKorisnici SET KOR_DssIme = ?, KOR_DssUloga = ?, KOR_DssPin = ?, KOR_BitAktivan = 1"
    " WHERE KOR_CdiKorisnik = ?"};
const Db::Statement kIzmeniBezPina{"Korisnici.izmeniBezPina",
    "UPDATE tblKorisnici SET KOR_DssIme = ?, KOR_DssUloga = ?, KOR_BitAktivan = ? WHERE KOR_CdiKorisnik = ?"};

const QString kKorak = QStringLiteral("Korisnici");

Korisnik izReda(const QSqlQuery& q)
{
    // A role code the program does not know is read as Tehnicar, the role with the fewest rights,
    // and the row is still returned.
    return Korisnik{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                    UlogaIz(q.value(3).toString()).value_or(Uloga::Tehnicar), q.value(4).toInt() != 0};
}

// What the trail keeps of a user: never his PIN or its hash.
QString opis(const Korisnik& k)
{
    // For example, an inactive doctor named N is kept as "N (lekar, neaktivan)".
    return k.ime + QStringLiteral(" (") + Kod(k.uloga) + (k.aktivan ? QString() : QStringLiteral(", neaktivan")) +
           QLatin1Char(')');
}

[[noreturn]] void odbij(const QString& razlog)
{
    // Both texts of the error carry the reason, so the caller shows it where a database text would
    // be.
    throw Db::Error(kKorak, razlog, razlog);
}
} // namespace

bool Sme(Uloga uloga, Radnja radnja)
{
    switch (radnja) {
    case Radnja::Unos:
        return true;
    case Radnja::Provera:
    case Radnja::Izdavanje:
        // A medical decision: not the technician's, nor the administrator's as such.
        return uloga == Uloga::Lekar;
    // Deleting and editing the code list are open to doctors and administrators.
    case Radnja::Brisanje:
    case Radnja::Sifrarnik:
        return uloga != Uloga::Tehnicar;
    case Radnja::Korisnici:
        return uloga == Uloga::Administrator;
    }
    // Every enum value returns inside the switch; this line only covers a value outside the enum.
    return false;
}

QString Kod(Uloga uloga)
{
    switch (uloga) {
    case Uloga::Tehnicar: return QStringLiteral("tehnicar");
    case Uloga::Lekar: return QStringLiteral("lekar");
    case Uloga::Administrator: return QStringLiteral("administrator");
    }
    return {};
}

std::optional<Uloga> UlogaIz(const QString& kod)
{
    // The match is exact and case-sensitive, so "Lekar" or an empty text gives nullopt.
    for (const Uloga u : {Uloga::Tehnicar, Uloga::Lekar, Uloga::Administrator})
        if (kod == Kod(u))
            return u;
    return std::nullopt;
}

bool PinPrihvatljiv(const QString& pin)
{
    // Four characters are counted as UTF-16 units; PristupniKod::Prihvatljiv adds that they must
    // not all be blanks, so "    " is refused.
    return pin.size() >= 4 && PristupniKod::Prihvatljiv(pin);
}

Korisnik Postavi(const QSqlDatabase& db, const Korisnik& k, const QString& pin, const QString& ko)
{
    // The code is trimmed before lookup and storage, so " ab " and "ab" are the same user.
    const QString sifra = k.sifra.trimmed();
    if (sifra.isEmpty())
        odbij(QStringLiteral("a user needs a short code"));
    if (k.ime.trimmed().isEmpty())
        odbij(QStringLiteral("a user needs a name"));
    if (!PinPrihvatljiv(pin))
        odbij(QStringLiteral("a password or PIN needs at least four characters"));
    // The slow key derivation runs before the transaction begins, which keeps it outside the
    // transaction.
    const QString zapis = QString::fromLatin1(PristupniKod::Zapis(pin));
    Db::WriteTransaction tx(db, kKorak);
    QSqlQuery& q = Db::run(db, kKorak, kPoSifri, {sifra});
    std::optional<Korisnik> bio;
    if (q.next())
        bio = izReda(q);
    // The lookup is finished before the next statement runs on the same connection.
    q.finish();
    Korisnik novi{0, sifra, k.ime.trimmed(), k.uloga, true};
    if (bio) {
        novi.kljuc = bio->kljuc;
        // An existing user keeps his key and his stored code; only his name, role and PIN change,
        // and he becomes active.
        novi.sifra = bio->sifra;
        Db::run(db, kKorak, kIzmeni, {novi.ime, Kod(novi.uloga), zapis, novi.kljuc}).finish();
    } else {
        QSqlQuery& d = Db::run(db, kKorak, kDodaj, {novi.sifra, novi.ime, Kod(novi.uloga), zapis});
        // The key of the new row is read from the insert, so the returned Korisnik carries it.
        novi.kljuc = Db::insertedKey(db, d, kKorak);
        d.finish();
    }
    // The old value is null for a new user and otherwise describes the row as it was; neither side
    // contains the PIN or its hash.
    Revizija::Upisi(db, Revizija::Zapis{ko, QStringLiteral("korisnik"), QStringLiteral("korisnik ") + novi.sifra,
                                        bio ? QVariant(opis(*bio)) : QVariant(), opis(novi)});
    // Commit comes after the audit row, so if the audit write throws, the change is not committed.
    tx.commit();
    return novi;
}

Korisnik Izmeni(const QSqlDatabase& db, const Korisnik& k, const QString& ko)
{
    if (k.ime.trimmed().isEmpty())
        odbij(QStringLiteral("a user needs a name"));
    Db::WriteTransaction tx(db, kKorak);
    QSqlQuery& q = Db::run(db, kKorak, kPoSifri, {k.sifra.trimmed()});
    std::optional<Korisnik> bio;
    if (q.next())
        bio = izReda(q);
    q.finish();
    if (!bio)
        odbij(QStringLiteral("there is no user %1").arg(k.sifra.trimmed()));
    // The key and the code come from the stored row; the caller's k.kljuc is ignored.
    Korisnik novi{bio->kljuc, bio->sifra, k.ime.trimmed(), k.uloga, k.aktivan};
    // The active flag is bound as 1 or 0.
    Db::run(db, kKorak, kIzmeniBezPina, {novi.ime, Kod(novi.uloga), novi.aktivan ? 1 : 0, novi.kljuc}).finish();
    Revizija::Upisi(db, Revizija::Zapis{ko, QStringLiteral("korisnik"), QStringLiteral("korisnik ") + novi.sifra,
                                        opis(*bio), opis(novi)});
    tx.commit();
    return novi;
}

std::optional<Korisnik> Prijava(const QSqlDatabase& db, const QString& sifra, const QString& pin)
{
    // Login only reads, so it runs without a transaction.
    QSqlQuery& q = Db::run(db, kKorak, kPoSifri, {sifra.trimmed()});
    std::optional<Korisnik> k;
    QByteArray zapis;
    if (q.next()) {
        k = izReda(q);
        zapis = q.value(5).toString().toLatin1();
    }
    q.finish();
    // The hash is checked even for an unknown code, so the time taken does not tell
    // which codes exist.
    static const QByteArray kNiciji = PristupniKod::Zapis(QStringLiteral("-"));
    // A row whose stored hash is empty is also checked against kNiciji.
    const bool pinDobar = PristupniKod::ProveriZapis(zapis.isEmpty() ? kNiciji : zapis, pin);
    // All three failures return the same nullopt after the PIN check has already run, so the
    // caller cannot tell them apart.
    if (!k || !k->aktivan || !pinDobar)
        return std::nullopt;
    return k;
}

QList<Korisnik> Svi(const QSqlDatabase& db)
{
    QList<Korisnik> svi;
    // The list is ordered by short code and includes inactive users.
    QSqlQuery& q = Db::run(db, kKorak, kSvi);
    while (q.next())
        svi << izReda(q);
    q.finish();
    return svi;
}

} // namespace Korisnici
