/*
 * Runs the login dialog. `Prikazi` records the mode in `nacin`, sets the heading, clears the
 * fields and shows the dialog without a loop of its own. `btnPrijavaClick` checks the code and PIN
 * against the user register, puts the user into the `TSesija` session, hides the dialog and emits
 * `Prijavljen`. `reject` reads `nacin`, so only a user switch can be abandoned.
 */
#include "users/UPrijava.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "users/USesija.h"
#include "ui_UPrijava.h"

TfrmPrijava::TfrmPrijava(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmPrijava>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Modal to the main window only: the intake runs on its timers beside it.
    setWindowModality(Qt::WindowModal);
    connect(ui->btnPrijava, &QPushButton::clicked, this, &TfrmPrijava::btnPrijavaClick);
    connect(ui->btnOdustani, &QPushButton::clicked, this, &TfrmPrijava::reject);
}

TfrmPrijava::~TfrmPrijava() = default;

void TfrmPrijava::Prikazi(Nacin n)
{
    nacin = n;
    switch (nacin) {
    case Nacin::Pocetak:
        ui->lblNaslov->setText(tr("Ko radi za ovim računarom? Prijavite se."));
        break;
    case Nacin::Zakljucano:
        ui->lblNaslov->setText(tr("Program je zaključan. Rezultati se i dalje primaju; prijavite se da biste nastavili."));
        break;
    case Nacin::Promena:
        ui->lblNaslov->setText(tr("Promena korisnika"));
        break;
    }
    // Cancel is offered only where `reject` honours it; in the other modes, Esc and close do
    // nothing.
    ui->btnOdustani->setVisible(nacin == Nacin::Promena);
    ui->edtSifra->clear();
    ui->edtPin->clear();
    ui->lblPoruka->clear();
    // The dialog is centred on the parent only when the parent is visible; otherwise the window
    // system places it.
    if (parentWidget() && parentWidget()->isVisible()) {
        const QRect okvir = parentWidget()->geometry();
        move(okvir.center() - rect().center());
    }
    show();
    raise();
    activateWindow();
    ui->edtSifra->setFocus();
}

void TfrmPrijava::btnPrijavaClick()
{
    const QString sifra = ui->edtSifra->text();
    const QString pin = ui->edtPin->text();
    // The PIN stays in the field no longer than this check.
    ui->edtPin->clear();
    std::optional<Korisnici::Korisnik> k;
    try {
        // An empty optional means the code, the PIN or the active flag did not match. A
        // `Db::Error` keeps the dialog open and shows the error text.
        k = Korisnici::Prijava(Db::connection(QStringLiteral("Zirevor902.mdb")), sifra, pin);
    } catch (const Db::Error& e) {
        ui->lblPoruka->setText(tr("Ne mogu da pročitam spisak korisnika: %1").arg(e.description()));
        return;
    }
    if (!k) {
        ui->lblPoruka->setText(tr("Pogrešna šifra ili PIN, ili korisnik nije aktivan."));
        ui->edtPin->setFocus();
        return;
    }
    // The session is set before `Prijavljen` is emitted, so its handlers already see the new user.
    // `hide` plus `setResult` leaves `result()` as Accepted.
    TSesija::Trenutna().Prijavi(*k);
    ui->edtSifra->clear();
    hide();
    setResult(QDialog::Accepted);
    emit Prijavljen();
}

void TfrmPrijava::reject()
{
    if (nacin == Nacin::Promena)
        QDialog::reject();
}
