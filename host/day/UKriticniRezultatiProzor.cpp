/*
 * A floating band over the main window for critical results that wait. A timer calls Osvezi each
 * kIntervalMs. Osvezi reads the waiting list, shows the oldest with a count of the rest, hides
 * when none wait, and passes the keys to Najava. Najava's signal runs Najavi, which raises the
 * band, beeps, flashes the taskbar entry and re-emits Najava. The button acknowledges the shown
 * result through Kriticni::Potvrdi, signed by the current session.
 */
#include "day/UKriticniRezultatiProzor.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "ErrorLog.h"
#include "Schema.h"
#include "YUDlg.h"

#include "ui_UKriticniRezultatiProzor.h"
#include "users/USesija.h"

#include <QApplication>
#include <QTimer>

// Without a given clock the current time is used. The same clock drives Najava and stamps each
// acknowledgement, so a test controls both.
TfrmKriticniRezultati::TfrmKriticniRezultati(QWidget* parent, std::function<QDateTime()> sat)
    : QFrame(parent, Qt::Tool | Qt::WindowStaysOnTopHint), ui(std::make_unique<Ui::TfrmKriticniRezultati>()),
      sat(sat ? std::move(sat) : std::function<QDateTime()>([] { return QDateTime::currentDateTime(); }))
{
    ui->setupUi(this);
    // Over the main window, never taking the keyboard from the work in it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Hidden until Osvezi finds a waiting result.
    hide();
    // kPonovoMs is the gap between repeated announcements while results keep waiting.
    najava = new Kriticni::Najava(this->sat, kPonovoMs, this);
    connect(najava, &Kriticni::Najava::Najavi, this, &TfrmKriticniRezultati::Najavi);
    tajmer = new QTimer(this);
    tajmer->setInterval(kIntervalMs);
    connect(tajmer, &QTimer::timeout, this, &TfrmKriticniRezultati::Osvezi);
    tajmer->start();
    connect(ui->btnPotvrdi, &QPushButton::clicked, this, &TfrmKriticniRezultati::btnPotvrdiClick);
}

TfrmKriticniRezultati::~TfrmKriticniRezultati() = default;

QString TfrmKriticniRezultati::Tekst() const
{
    return ui->lblKriticni->text();
}

void TfrmKriticniRezultati::Osvezi()
{
    // Before the working database is open (or while it is replaced) there is nothing to show.
    const QSqlDatabase db = Db::connection(Schema::fileName(Schema::File::Zirevor902));
    try {
        // A connection that is not open gives an empty list, which hides the band.
        cekaju = db.isOpen() ? Kriticni::Nepotvrdjeni(db) : QList<Kriticni::Rezultat>();
        neuspeloCitanje = false;
    } catch (const Db::Error& e) {
        // The band stays as it was rather than vanish as if nothing waited.
        if (!neuspeloCitanje)
            ErrorLog::write(QStringLiteral("GreskaKriticni.txt"), {QStringLiteral("TfrmKriticniRezultati"), e.message()});
        neuspeloCitanje = true;
        return;
    }
    QList<qint64> kljucevi;
    for (const Kriticni::Rezultat& r : cekaju)
        kljucevi << r.stavka;
    if (cekaju.isEmpty()) {
        // The empty list also resets Najava, so the next critical result is announced at once.
        najava->Proveri(kljucevi);
        hide();
        return;
    }
    // The first is the oldest, by item key. With three waiting, the label ends in " i još 2".
    const Kriticni::Rezultat& r = cekaju.first();
    QString tekst = tr("Kritičan rezultat: ") + r.identNo +
                    (r.pacijent.isEmpty() ? QString() : QStringLiteral(" ") + r.pacijent) + QStringLiteral(", ") +
                    r.naziv + QStringLiteral(" ") + r.rezultat +
                    (r.jedinice.isEmpty() ? QString() : QStringLiteral(" ") + r.jedinice) + QStringLiteral(" (") +
                    r.zastava + QStringLiteral(")");
    if (cekaju.size() > 1)
        tekst += tr(" i još ") + QString::number(cekaju.size() - 1);
    ui->lblKriticni->setText(tekst);
    ui->lblKriticni->setToolTip(tekst);
    // Placed only when it appears, so a band the user moved stays where it is. Its bottom sits 40
    // pixels above the main window's bottom, at its left edge.
    if (isHidden()) {
        if (parentWidget())
            move(parentWidget()->window()->geometry().bottomLeft() - QPoint(0, height() + 40));
        show();
        raise();
    }
    najava->Proveri(kljucevi);
}

void TfrmKriticniRezultati::Najavi(int broj)
{
    // brojNajava counts every announcement made.
    ++brojNajava;
    raise();
    QApplication::beep();
    // The taskbar entry flashes; no window takes the focus from the user's work.
    if (parentWidget())
        QApplication::alert(parentWidget()->window());
    emit Najava(broj);
}

bool TfrmKriticniRezultati::btnPotvrdiClick()
{
    // The acknowledgement always concerns the first result of the last refresh, the one the label
    // shows.
    if (cekaju.isEmpty())
        return false;
    const Kriticni::Potvrda p{ui->edtJavljeno->text(), ui->edtJavio->text(), ui->chkProcitano->isChecked(), sat()};
    // An incomplete form is answered without touching the database. The time is the clock's at the
    // click.
    Kriticni::Ishod ishod = Kriticni::Proveri(p);
    try {
        if (ishod == Kriticni::Ishod::Upisano)
            ishod = Kriticni::Potvrdi(Db::connection(Schema::fileName(Schema::File::Zirevor902)), cekaju.first().stavka,
                                      p, TSesija::Trenutna().Potpis());
    } catch (const Db::Error& e) {
        ErrorLog::write(QStringLiteral("GreskaKriticni.txt"), {QStringLiteral("ADOQPotvrdaKriticnog"), e.message()});
        YUMessageDlg(tr("Potvrda nije upisana: ") + e.message(), mtError, mbOK, 0);
        return false;
    }
    switch (ishod) {
    case Kriticni::Ishod::Upisano:
        // The reporter's field is kept for the next acknowledgement; the recipient and the
        // read-back box are cleared.
        ui->edtJavljeno->clear();
        ui->chkProcitano->setChecked(false);
        Osvezi();
        return true;
    case Kriticni::Ishod::BezKome:
        YUMessageDlg(tr("Upišite kome je kritičan rezultat javljen."), mtWarning, mbOK, 0);
        ui->edtJavljeno->setFocus();
        return false;
    case Kriticni::Ishod::BezKoJavio:
        YUMessageDlg(tr("Upišite ko je javio kritičan rezultat."), mtWarning, mbOK, 0);
        ui->edtJavio->setFocus();
        return false;
    case Kriticni::Ishod::NijeProcitano:
        YUMessageDlg(tr("Potvrdite da je primalac pročitao rezultat nazad."), mtWarning, mbOK, 0);
        ui->chkProcitano->setFocus();
        return false;
    case Kriticni::Ishod::NePostoji:
        YUMessageDlg(tr("Rezultat je već potvrđen ili više nije kritičan."), mtInformation, mbOK, 0);
        // Refreshes so the band drops the result someone else already handled.
        Osvezi();
        return false;
    }
    return false;
}
