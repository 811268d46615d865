#include "users/UPrijava.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "users/USesija.h"
#include "ui_UPrijava.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

TfrmPrijava::TfrmPrijava(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmPrijava>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Over every window, patient entry's too, yet shown without a loop of its own: the
    // intake runs on its timers beside it.
    setWindowModality(Qt::ApplicationModal);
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
    if (QWidget* a = QApplication::activeWindow(); a && a != this)
        prethodni = a;
    ui->btnOdustani->setVisible(nacin == Nacin::Promena);
    ui->edtSifra->clear();
    ui->edtPin->clear();
    ui->lblPoruka->clear();
    if (parentWidget() && parentWidget()->isVisible()) {
        const QRect okvir = parentWidget()->geometry();
        move(okvir.center() - rect().center());
    }
    show();
    raise();
    activateWindow();
    ui->edtSifra->setFocus();
    // A window manager maps the window a moment later and may leave the keys with the window
    // that had them: once it is on the screen, it asks for them again.
    if (QWindow* w = windowHandle())
        w->installEventFilter(this);
}

void TfrmPrijava::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // The keys go back to the window that had them (the main window when none did): some
    // platforms leave them with the hidden login, where no key does anything.
    QWidget* w = prethodni && prethodni->isVisible() ? prethodni.data() : parentWidget();
    if (w && w->window()->windowHandle())
        w->window()->windowHandle()->requestActivate();
}

bool TfrmPrijava::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        // Signed in before the window was on the screen: the keys stay where they went.
        if (isVisible()) {
            raise();
            activateWindow();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPrijava::btnPrijavaClick()
{
    const QString sifra = ui->edtSifra->text();
    const QString pin = ui->edtPin->text();
    // The PIN stays in the field no longer than this check.
    ui->edtPin->clear();
    std::optional<Korisnici::Korisnik> k;
    try {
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
