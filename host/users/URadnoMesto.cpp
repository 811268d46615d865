/*
 * Ties the main window to the session. The constructor builds the user button and its menu, a
 * hidden cover over the window, the login dialog and the idle watcher, and wires session changes
 * to `Osvezi`. The main window's first Show schedules `Pocni`, which reads the register and, when
 * active users exist, covers the data and asks for a login. `Zakljucaj` (from the menu or
 * `TNeaktivnost::Istekla`) signs the user out and covers; `Prijavljen` uncovers and restarts the
 * idle watch. The cover's visibility is the lock state.
 */
#include "users/URadnoMesto.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "ErrorLog.h"
#include "ProgramFolder.h"
#include "users/UPodesavanjaPrijave.h"
#include "users/UPrijava.h"
#include "users/USesija.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include <algorithm>

TRadnoMesto::TRadnoMesto(QWidget& glavni, TNeaktivnost::Sat sat)
    : glavni(glavni)
    , neaktivnost(std::move(sat))
{
    // The free end of the band beside the disk-set buttons.
    btnKorisnik = new QToolButton(&glavni);
    btnKorisnik->setObjectName(QStringLiteral("btnKorisnik"));
    btnKorisnik->setGeometry(582, 72, 158, 33);
    btnKorisnik->setFocusPolicy(Qt::NoFocus);
    btnKorisnik->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ppmKorisnik = new QMenu(&glavni);
    ppmKorisnik->setObjectName(QStringLiteral("ppmKorisnik"));
    lstPromenaKorisnika = ppmKorisnik->addAction(tr("Promena korisnika"), this, &TRadnoMesto::PromeniKorisnika);
    lstPromenaKorisnika->setObjectName(QStringLiteral("lstPromenaKorisnika"));
    // The menu is not part of the window, so the action is also added to `glavni`; that is what
    // makes F11 work while the popup is closed.
    lstPromenaKorisnika->setShortcut(QKeySequence(Qt::Key_F11));
    lstPromenaKorisnika->setShortcutContext(Qt::WindowShortcut);
    glavni.addAction(lstPromenaKorisnika);
    lstZakljucaj = ppmKorisnik->addAction(tr("Zaključaj"), this, &TRadnoMesto::Zakljucaj);
    lstZakljucaj->setObjectName(QStringLiteral("lstZakljucaj"));
    ppmKorisnik->addSeparator();
    lstKorisnici = ppmKorisnik->addAction(tr("Korisnici"), this, &TRadnoMesto::PrikaziKorisnike);
    lstKorisnici->setObjectName(QStringLiteral("lstKorisnici"));
    lstRevizija = ppmKorisnik->addAction(tr("Revizija"), this, &TRadnoMesto::PrikaziReviziju);
    lstRevizija->setObjectName(QStringLiteral("lstRevizija"));
    // Like the main window's other drop-downs: the popup opens below and the window goes on.
    connect(btnKorisnik, &QToolButton::clicked, this,
            [this] { ppmKorisnik->popup(btnKorisnik->mapToGlobal(QPoint(0, btnKorisnik->height()))); });

    // The cover paints its palette background over the whole window, hiding the widgets beneath
    // it; it stays hidden until `PokrijPodatke(true)`.
    pokrivac = new QWidget(&glavni);
    pokrivac->setObjectName(QStringLiteral("pnlZakljucano"));
    pokrivac->setAutoFillBackground(true);
    pokrivac->hide();
    // The filter keeps the cover sized to the window and catches the first Show.
    glavni.installEventFilter(this);

    prijava = new TfrmPrijava(&glavni);
    connect(prijava, &TfrmPrijava::Prijavljen, this, [this] {
        PokrijPodatke(false);
        // The idle watch was stopped by `Zakljucaj`; it resumes only once somebody has signed in.
        neaktivnost.Pazi(true);
    });

    QString greska;
    // Read once, at construction. A settings error goes to the error file and the default minutes
    // apply.
    neaktivnost.PostaviMinute(PodesavanjaPrijave::MinutaDoZakljucavanja(ProgramFolder::path(), &greska));
    if (!greska.isEmpty())
        ErrorLog::write(QStringLiteral("GreskaPodesavanjaVelmara.txt"), {greska});
    connect(&neaktivnost, &TNeaktivnost::Istekla, this, &TRadnoMesto::Zakljucaj);
    connect(&TSesija::Trenutna(), &TSesija::promenjena, this, &TRadnoMesto::Osvezi);
    // The session starts in the no-user mode, so the button reads "nepoznat" until `Pocni` has
    // read the register.
    Osvezi();
}

TRadnoMesto::~TRadnoMesto() = default;

void TRadnoMesto::Pocni()
{
    bool imaAktivnih = false;
    try {
        const QList<Korisnici::Korisnik> svi = Korisnici::Svi(Db::connection(QStringLiteral("Zirevor902.mdb")));
        // Only active users count; a register of inactive users alone runs as if it had none.
        imaAktivnih = std::any_of(svi.begin(), svi.end(), [](const Korisnici::Korisnik& k) { return k.aktivan; });
    } catch (const Db::Error& e) {
        // The register unreadable is not a reason to stop receiving: the note on the button
        // and the error file say it.
        ErrorLog::write(QStringLiteral("GreskaKorisnici.txt"), {e.description()});
    }
    // A failed read leaves `imaAktivnih` false, so the program runs without users. `procitan` is
    // set in that case too.
    TSesija::Trenutna().PostaviBezKorisnika(!imaAktivnih);
    procitan = true;
    if (!imaAktivnih)
        return;
    PokrijPodatke(true);
    prijava->Prikazi(TfrmPrijava::Nacin::Pocetak);
}

void TRadnoMesto::Zakljucaj()
{
    // Without users there is nothing to lock, so an idle expiry is ignored as well.
    if (TSesija::Trenutna().BezKorisnika())
        return;
    // The watch is stopped so it cannot fire again while the login is already shown.
    neaktivnost.Pazi(false);
    TSesija::Trenutna().Odjavi();
    PokrijPodatke(true);
    prijava->Prikazi(TfrmPrijava::Nacin::Zakljucano);
}

void TRadnoMesto::PromeniKorisnika()
{
    // While locked, the login is already up in Zakljucano mode; switching to Promena would make
    // that login cancellable.
    if (TSesija::Trenutna().BezKorisnika() || Zakljucano())
        return;
    prijava->Prikazi(TfrmPrijava::Nacin::Promena);
}

bool TRadnoMesto::Zakljucano() const
{
    // This is also true during the start login, since `Pocni` uses the same cover.
    return pokrivac->isVisible();
}

void TRadnoMesto::PokrijPodatke(bool pokrij)
{
    if (pokrij) {
        // The cover is raised so that children added after it, such as `btnKorisnik`, stay beneath
        // it.
        pokrivac->setGeometry(glavni.rect());
        pokrivac->raise();
        pokrivac->show();
    } else {
        pokrivac->hide();
    }
}

bool TRadnoMesto::eventFilter(QObject* watched, QEvent* event)
{
    // The geometry follows every resize, visible or not, so a later `show` already fits.
    if (watched == &glavni && event->type() == QEvent::Resize)
        pokrivac->setGeometry(glavni.rect());
    // The first showing starts the intake and opens the database: the register is read
    // right after it.
    if (watched == &glavni && event->type() == QEvent::Show && !pocelo) {
        pocelo = true;
        // `Pocni` is deferred so that the Show event is finished first. `pocelo` keeps later Shows
        // from starting it again.
        QTimer::singleShot(0, this, &TRadnoMesto::Pocni);
        // The native window exists only after the first show. Its Expose event reveals when the
        // window is really on screen.
        if (QWindow* w = glavni.windowHandle())
            w->installEventFilter(this);
    }
    // A window manager may map the window over the login asked a moment before: once the
    // window is on the screen, the login comes up over it.
    if (watched == glavni.windowHandle() && event->type() == QEvent::Expose && glavni.windowHandle()->isExposed()) {
        // The filter is removed on the first exposure, so the raise happens only once.
        glavni.windowHandle()->removeEventFilter(this);
        if (prijava->isVisible())
            prijava->raise();
    }
    return QObject::eventFilter(watched, event);
}

void TRadnoMesto::Osvezi()
{
    const TSesija& s = TSesija::Trenutna();
    const bool bez = s.BezKorisnika();
    if (bez) {
        btnKorisnik->setText(tr("Korisnik: nepoznat"));
        btnKorisnik->setToolTip(tr("U ovom folderu nema korisnika: izmene se potpisuju kao „nepoznat”. "
                                   "Administrator ih dodaje programom velmar-folder --user."));
    } else if (s.Korisnik()) {
        btnKorisnik->setText(tr("Korisnik: %1").arg(s.Korisnik()->sifra));
        btnKorisnik->setToolTip(
            QStringLiteral("%1 (%2)").arg(s.Korisnik()->ime, TSesija::NazivUloge(s.Korisnik()->uloga)));
    } else {
        btnKorisnik->setText(tr("Korisnik: niko"));
        btnKorisnik->setToolTip(QString());
    }
    // Without users there is nobody to switch to, and nothing to lock.
    lstPromenaKorisnika->setEnabled(!bez);
    lstZakljucaj->setEnabled(!bez);
}
