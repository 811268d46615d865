/*
 * Runs the re-evaluation of the day's flags in a topmost, application-modal window with a progress
 * bar. Pokreni marks the run as running and shows the window, then starts Provera::PonovnaProvera
 * on a form worker. Progress comes back as queued calls to Pozicija, and the completion handler
 * stores the outcome, emits Zavrsena and WM_EVALUATION_DONE. WMEvaluationDone, reached through a
 * queued connection, clears the running state and closes the window. The radi flag gates re-entry,
 * late progress and paint counting.
 */
#include "evaluation/UProgressProveraPatVred.h"

#include "FormWorker.h"
#include "YUDlg.h"
#include "users/USesija.h"
#include "CentrirajNaEkranu.h"
#include "ui_UProgressProveraPatVred.h"

#include <QEvent>
#include <QPointer>

// Set by the constructor only when it is still null, and cleared only by that same instance's
// destructor.
TfrmProgressProveraPatVred* frmProgressProveraPatVred = nullptr;

TfrmProgressProveraPatVred::TfrmProgressProveraPatVred(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TfrmProgressProveraPatVred>())
{
    ui->setupUi(this);
    setFixedSize(688, 39);
    // Nothing else takes input while the day is judged again.
    setWindowModality(Qt::ApplicationModal);
    ui->cxProgressBar1->installEventFilter(this);
    // Queued, so the close happens from the event loop after the completion handler has returned,
    // not inside it.
    connect(this, &TfrmProgressProveraPatVred::WM_EVALUATION_DONE, this,
            &TfrmProgressProveraPatVred::WMEvaluationDone, Qt::QueuedConnection);
    if (!frmProgressProveraPatVred)
        frmProgressProveraPatVred = this;
}

TfrmProgressProveraPatVred::~TfrmProgressProveraPatVred()
{
    if (frmProgressProveraPatVred == this)
        frmProgressProveraPatVred = nullptr;
}

QProgressBar* TfrmProgressProveraPatVred::cxProgressBar1() const
{
    return ui->cxProgressBar1;
}

bool TfrmProgressProveraPatVred::eventFilter(QObject* watched, QEvent* event)
{
    // Only paints during a run are counted, so BrojCrtanja reflects that run alone.
    if (watched == ui->cxProgressBar1 && event->type() == QEvent::Paint && radi)
        ++brojCrtanja;
    return QWidget::eventFilter(watched, event);
}

void TfrmProgressProveraPatVred::Pokreni()
{
    // A second call during a run is ignored, so two runs never overlap.
    if (radi)
        return;
    radi = true;
    brojCrtanja = 0;
    ishod = {};
    emit Pocinje();
    ui->cxProgressBar1->setRange(0, 100);
    ui->cxProgressBar1->setValue(0);
    CentrirajNaEkranu(this);
    show();
    // The window is centred both before and after show(), so it lands centred whatever size show()
    // settles on.
    CentrirajNaEkranu(this);
    raise();

    // The worker can outlive the window: progress is posted only while it exists, and checked
    // again when the queued call is delivered.
    QPointer<TfrmProgressProveraPatVred> self(this);
    FormWorker::start<Provera::Ishod>(
        this,
        [self, ko = TSesija::Trenutna().Potpis()] {
            return Provera::PonovnaProvera(ko, [self](int procenat) {
                if (self)
                    QMetaObject::invokeMethod(self.data(), [self, procenat] {
                        if (self)
                            self->Pozicija(procenat);
                    }, Qt::QueuedConnection);
            });
        },
        [this](FormWorker::Outcome<Provera::Ishod> o) {
            // Without a value the run counts as failed, carrying the worker's error text with zero
            // items.
            ishod = o.value.value_or(Provera::Ishod{false, 0, o.error});
            if (!ishod.ok)
                ShowMessage(tr("Greška u proc. Provera, molim vas javite Viloru"));
            emit Zavrsena(ishod.ok);
            emit WM_EVALUATION_DONE();
        });
}

void TfrmProgressProveraPatVred::Pozicija(int procenat)
{
    // Progress that arrives after the run has ended no longer moves the bar.
    if (radi)
        ui->cxProgressBar1->setValue(procenat);
}

void TfrmProgressProveraPatVred::WMEvaluationDone()
{
    // Cleared before closing, so a new Pokreni is accepted from here on.
    radi = false;
    close();
}
