/*
 * Holds the one session per process. `Trenutna` returns a function-static instance. `Prijavi`,
 * `Odjavi` and `PostaviBezKorisnika` change the user or the no-user mode and emit `promenjena`,
 * which the main window uses to refresh; `Odjavi` and `PostaviBezKorisnika` emit only on a real
 * change. `Sme` and `Odbija` answer from the user's role through `Korisnici::Sme`.
 */
#include "users/USesija.h"

#include <QCoreApplication>
#include <QStringList>

TSesija& TSesija::Trenutna()
{
    // Created on the first call; C++ guarantees that initialisation happens once.
    static TSesija sesija;
    return sesija;
}

QString TSesija::Potpis() const
{
    return m_korisnik ? m_korisnik->sifra : QStringLiteral("nepoznat");
}

bool TSesija::Sme(Korisnici::Radnja radnja) const
{
    // Nobody signed in means no permission; the no-user mode is allowed only in `Odbija`.
    return m_korisnik && Korisnici::Sme(m_korisnik->uloga, radnja);
}

void TSesija::Prijavi(const Korisnici::Korisnik& k)
{
    // Emits even when the same user signs in again.
    m_korisnik = k;
    emit promenjena();
}

void TSesija::Odjavi()
{
    if (!m_korisnik)
        return;
    m_korisnik.reset();
    emit promenjena();
}

void TSesija::PostaviBezKorisnika(bool bez)
{
    if (m_bezKorisnika == bez)
        return;
    m_bezKorisnika = bez;
    emit promenjena();
}

std::optional<QString> TSesija::Odbija(Korisnici::Radnja radnja) const
{
    // Roles are listed in the fixed order technician, doctor, administrator. For example: "Ovo sme
    // da uradi samo: lekar/biohemičar, administrator.", then a line break and "Niko nije
    // prijavljen."
    if (m_bezKorisnika || Sme(radnja))
        return std::nullopt;
    QStringList smeju;
    for (const Korisnici::Uloga u : {Korisnici::Uloga::Tehnicar, Korisnici::Uloga::Lekar, Korisnici::Uloga::Administrator})
        if (Korisnici::Sme(u, radnja))
            smeju << NazivUloge(u);
    const QString ko = m_korisnik ? QCoreApplication::translate("TSesija", "Prijavljen je %1 (%2).")
                                        .arg(m_korisnik->sifra, NazivUloge(m_korisnik->uloga))
                                  : QCoreApplication::translate("TSesija", "Niko nije prijavljen.");
    return QCoreApplication::translate("TSesija", "Ovo sme da uradi samo: %1.").arg(smeju.join(QStringLiteral(", ")))
           + QLatin1Char('\r') + ko;
}

QString TSesija::NazivUloge(Korisnici::Uloga uloga)
{
    switch (uloga) {
    case Korisnici::Uloga::Tehnicar: return QCoreApplication::translate("TSesija", "laboratorijski tehničar");
    case Korisnici::Uloga::Lekar: return QCoreApplication::translate("TSesija", "lekar/biohemičar");
    case Korisnici::Uloga::Administrator: return QCoreApplication::translate("TSesija", "administrator");
    }
    // A value outside the three roles gets an empty name.
    return {};
}
