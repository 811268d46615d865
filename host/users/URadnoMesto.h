#pragma once
// The workstation's user in the main window: the login after start, the "Korisnik" button
// with its popup (who is signed in, switch F11, lock, users, audit trail), and the idle
// lock. While the login or the lock is shown, a cover hides the day's data and the login
// is modal to the main window only, so the intake goes on receiving and storing.
#include "users/UNeaktivnost.h"

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QToolButton;
class QWidget;
class TfrmPrijava;

class TRadnoMesto : public QObject
{
    Q_OBJECT
public:
    // `glavni`: the main window, over whose work area the cover lies.
    explicit TRadnoMesto(QWidget& glavni, TNeaktivnost::Sat sat = {});
    ~TRadnoMesto() override;

    // Reads the register: with active users the login is shown, without them the program
    // works as before, signed "nepoznat", and the button says so. Called
    // once it is on screen: the first Show of the main window does.
    void Pocni();
    // The lock: the cover and the login; whoever was signed in is signed out.
    void Zakljucaj();
    // F11: another user signs in; the current one stays until somebody does.
    void PromeniKorisnika();

    TfrmPrijava* Prijava() const { return prijava; }
    TNeaktivnost& Neaktivnost() { return neaktivnost; }
    bool Zakljucano() const;
    // Pocni has read the register.
    bool RegistarProcitan() const { return procitan; }

signals:
    void PrikaziKorisnike(); // "Korisnici" (the administrator's)
    void PrikaziReviziju();  // "Revizija"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Osvezi();
    void PokrijPodatke(bool pokrij);

    QWidget& glavni;
    QWidget* pokrivac = nullptr;
    TfrmPrijava* prijava = nullptr;
    QToolButton* btnKorisnik = nullptr;
    QMenu* ppmKorisnik = nullptr;
    QAction* lstPromenaKorisnika = nullptr;
    QAction* lstZakljucaj = nullptr;
    QAction* lstKorisnici = nullptr;
    QAction* lstRevizija = nullptr;
    TNeaktivnost neaktivnost;
    bool pocelo = false;
    bool procitan = false;
};
