/*
 * Lets the user give a held set without an identification number its number. The upper grid lists
 * the held headers and the lower grid shows the results of the selected set. OK hands the move to
 * a worker through Premesti, while the intake's receiver is paused. Dodeljen releases that pause,
 * then either refreshes the list or logs and reports the failure, and closes the window once no
 * held set remains. Every path of the OK button ends with the button disabled for a short time, so
 * one press is never taken twice.
 */
#include "patients/UPrazanId.h"

#include "DuzinaPolja.h"
#include "ui_UPrazanId.h"

#include "ErrorLog.h"
#include "YUDlg.h"
#include "intake/UGlobal.h"
#include "users/USesija.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {
const char* const kPrazanBroj = QT_TRANSLATE_NOOP("TfrmPrazanId", "Identifikacioni broj ne može biti prazan!");
const char* const kNeuspeh = QT_TRANSLATE_NOOP("TfrmPrazanId", "Došlo je do greške u proc. btnOkClick, podaci nisu prebaceni. Molim vas "
                                        "pokušajte ponovo ili kontaktirajte Vilora");
} // namespace

TfrmPrazanId::TfrmPrazanId(QWidget* parent)
    : TProzorDrzanih(parent, Qt::Window, [] { return DrzaniSkupovi::Prazni(); }),
      ui(std::make_unique<Ui::TfrmPrazanId>())
{
    ui->setupUi(this);
    CeliZnakoviUPoljima(this);
    resize(466, 439);
    Tabela()->setObjectName(QStringLiteral("ADOQPrazanIdentNoZaglavlje"));
    PoveziGrid(ui->cxGrid1);
    // The results grid shows single results (ponovljene is false) and reads them for one held set
    // at a time.
    PoveziStavke(ui->grdStavke, false, [](qint64 kljuc) { return DrzaniSkupovi::StavkePraznog(kljuc); });
    // Each change of the current row reloads the results for the newly selected set; a row that
    // gives key 0 empties the results grid.
    connect(ui->cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { PrikaziStavke(IzabraniKljuc()); });
    connect(ui->btnOk, &QPushButton::clicked, this, &TfrmPrazanId::btnOkClick);
    // Enter in the number field clicks OK, so it passes the same guards as a mouse press.
    connect(ui->edtIdentNo, &QLineEdit::returnPressed, ui->btnOk, &QPushButton::click);
}

TfrmPrazanId::~TfrmPrazanId() = default;

void TfrmPrazanId::Prikazi()
{
    OsveziListu(true);
    // Taken before PrikaziNaVrhu, which shows the window; after that isVisible would always be
    // true.
    const bool prvi = !isVisible();
    PrikaziNaVrhu();
    // Without activating the window: the number field is where the keyboard goes once the
    // user turns to this window.
    if (prvi)
        ui->edtIdentNo->setFocus();
}

void TfrmPrazanId::btnOkClick()
{
    // While the intake stores a held set without number the button does nothing.
    if (StoringEmptyIdents.load() || !ui->btnOk->isEnabled())
        return;
    // Disabled at once, so a second press during the checks or the move stops at the isEnabled
    // test above.
    ui->btnOk->setEnabled(false);
    const QString broj = ui->edtIdentNo->text();
    const qint64 kljuc = IzabraniKljuc();
    // A number of blanks only counts as empty, but the number that goes on is the text as typed,
    // blanks included.
    if (broj.trimmed().isEmpty()) {
        YUMessageDlg(tr(kPrazanBroj), mtWarning, mbOK, 0);
        ui->edtIdentNo->setFocus();
    } else if (kljuc != 0) {
        // Timers off and the receiver held while the set moves.
        pauza = TPauzaPrijema(prijem, TPauzaPrijema::Obim::Prijemnik);
        QCoreApplication::processEvents();
        Premesti(
            ui->btnOk,
            [kljuc, broj, ko = TSesija::Trenutna().Potpis()] { return DrzaniSkupovi::DodeliBroj(kljuc, broj, ko); },
            [this](const DrzaniSkupovi::Ishod& ishod) { Dodeljen(ishod); });
        // Returns without PauzaDugmeta: the button stays disabled until Dodeljen, which ends with
        // the pause.
        return;
    }
    PauzaDugmeta();
}

void TfrmPrazanId::Dodeljen(const DrzaniSkupovi::Ishod& ishod)
{
    // The intake's pause ends on success and on failure alike.
    pauza.Pusti();
    if (ishod.ok()) {
        emit GlavnaListaPromenjena();
        ui->edtIdentNo->clear();
        OsveziListu(true);
        // With no held set left the window closes; closeEvent reads the list again and allows it.
        if (Tabela()->rowCount() == 0)
            close();
    } else {
        // Nothing moved: the set keeps its place and the number stays typed.
        qWarning().noquote() << "btnOkClick:" << ishod.greska;
        // A failed copy of the items is logged to its own file; every other failed step, a failed
        // start included, goes to the OK file.
        ErrorLog::write(ishod.neuspeliKorak == DrzaniSkupovi::Korak::KopiranjeStavki ? DatotekaKopiranja()
                                                                                      : DatotekaOk());
        ShowMessage(tr(kNeuspeh));
        OsveziListu(true);
    }
    PauzaDugmeta();
}

void TfrmPrazanId::PauzaDugmeta()
{
    // A short pause against a double press.
    ui->btnOk->setEnabled(false);
    // The timer is tied to the window, and the button is checked again when the timer fires before
    // it is enabled.
    QTimer::singleShot(kPauzaMs, this, [dugme = QPointer<QPushButton>(ui->btnOk)] {
        if (dugme)
            dugme->setEnabled(true);
    });
}
