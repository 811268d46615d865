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

    // A folder without any active user (an upgraded one before its users were added): the
    // program works as before, every action allowed and every change signed "nepoznat".
    // So it is until the login has read the register: the windows that run without the
    // main window's login (the tools, each window on its own) keep working as they did.
    void PostaviBezKorisnika(bool bez);
    bool BezKorisnika() const { return m_bezKorisnika; }
    // Why the action is refused, naming the roles that may do it; nullopt when it is allowed
    // (the signed-in user may do it, or the folder has no users).
    std::optional<QString> Odbija(Korisnici::Radnja radnja) const;

    // The role as the windows show it: "laboratorijski tehničar", "lekar/biohemičar", "administrator".
    static QString NazivUloge(Korisnici::Uloga uloga);

signals:
    void promenjena();

private:
    std::optional<Korisnici::Korisnik> m_korisnik;
    bool m_bezKorisnika = true;
};
