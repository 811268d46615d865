/*
 * A frameless, always-on-top progress window for the transfer into the archive, with the first
 * instance registered as frmProgressArhiviranje. NapraviHooks gives the transfer three callbacks:
 * one shows the window, one moves the bar, one closes it. Each step processes pending events so
 * the window paints while the transfer goes on.
 */
#include "archiving/UArhiviranjeProgress.h"

#include "archiving/UPorukaPriZatvaranju.h"
#include "ui_UArhiviranjeProgress.h"

#include <QCoreApplication>
#include <QPointer>

TfrmProgressArhiviranje* frmProgressArhiviranje = nullptr;

TfrmProgressArhiviranje::TfrmProgressArhiviranje(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TfrmProgressArhiviranje>())
{
    ui->setupUi(this);
    setFixedSize(489, 37);
    // Only the first instance becomes the global; later ones leave it pointing at the first.
    if (!frmProgressArhiviranje)
        frmProgressArhiviranje = this;
}

TfrmProgressArhiviranje::~TfrmProgressArhiviranje()
{
    if (frmProgressArhiviranje == this)
        frmProgressArhiviranje = nullptr;
}

QProgressBar* TfrmProgressArhiviranje::cxProgressBar1() const
{
    return ui->cxProgressBar1;
}

void TfrmProgressArhiviranje::Prikazi()
{
    ui->cxProgressBar1->setRange(0, TDMPrebacivanjeUArhivu::kProgressMax);
    ui->cxProgressBar1->setValue(0);
    CentrirajNaEkranu(this);
    show();
    // Once shown the frame is known; the frame goes in the middle.
    CentrirajNaEkranu(this);
    raise();
    QCoreApplication::processEvents();
}

void TfrmProgressArhiviranje::Pozicija(int pozicija)
{
    ui->cxProgressBar1->setValue(pozicija);
    QCoreApplication::processEvents();
}

PrenosHooks TfrmProgressArhiviranje::NapraviHooks(QWidget* poruka)
{
    // The hooks can outlive this window or the message; QPointer turns null on deletion, so a
    // destroyed one is skipped.
    QPointer<TfrmProgressArhiviranje> self(this);
    QPointer<QWidget> porukaPtr(poruka);
    PrenosHooks hooks;
    hooks.pocetakKopiranja = [self, porukaPtr] {
        if (porukaPtr)
            porukaPtr->close();
        if (self)
            self->Prikazi();
    };
    hooks.napredak = [self](int pozicija) {
        if (self)
            self->Pozicija(pozicija);
    };
    hooks.kraj = [self] {
        if (self)
            self->close();
        // Runs even when the window is already gone, so the close and any pending repaint are
        // handled before the transfer returns.
        QCoreApplication::processEvents();
    };
    return hooks;
}
