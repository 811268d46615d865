#pragma once
// Who is at the keys of this workstation. One per process, since one person works at a time;
// the windows read it to sign what they change, the login and the user switch set it.
#include "Korisnici.h"

#include <QObject>

#include <optional>

class TSesija : public QObject {
    Q_OBJECT
public:
    static TSesija& Trenutna();

    // The signed-in user; nullopt while nobody is (before login, after a lock).
    const std::optional<Korisnici::Korisnik>& Korisnik() const { return m_korisnik; }
    // The short code that signs a change; "nepoznat" while nobody is signed in, which only a
    // folder without users sees.
    QString Potpis() const;
    // Whether the signed-in user may do this; false while nobody is signed in.
    bool Sme(Korisnici::Radnja radnja) const;

    void Prijavi(const Korisnici::Korisnik& k);
    void Odjavi();

signals:
    void promenjena();

private:
    std::optional<Korisnici::Korisnik> m_korisnik;
};
