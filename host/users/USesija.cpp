#include "users/USesija.h"

TSesija& TSesija::Trenutna()
{
    static TSesija sesija;
    return sesija;
}

QString TSesija::Potpis() const
{
    return m_korisnik ? m_korisnik->sifra : QStringLiteral("nepoznat");
}

bool TSesija::Sme(Korisnici::Radnja radnja) const
{
    return m_korisnik && Korisnici::Sme(m_korisnik->uloga, radnja);
}

void TSesija::Prijavi(const Korisnici::Korisnik& k)
{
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
