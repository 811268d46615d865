/*
 * Shows a prepared report in a preview widget with page navigation, a zoom choice, printing
 * through the print dialog and saving as PDF. PostaviIzvestaj hands the report to the widget and
 * refreshes the page label and button states. Prikazi does the same, then centres the window on
 * its screen and runs it modally. Osvezi runs again on each pageChanged from the widget, keeping
 * the label and the previous and next buttons in step with the current page.
 */
#include "printing/UPregledStampe.h"

#include "ReportPreview.h"
#include "ui_UPregledStampe.h"

#include <QFileDialog>
#include <QScreen>

TfrmPregledStampe* frmPregledStampe = nullptr;

namespace {
// These are zoom steps in percent; an extra entry with data 0 is added after them for fit to
// width.
constexpr int kZumovi[] = {50, 75, 100, 125, 150, 200};
}

TfrmPregledStampe::TfrmPregledStampe(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmPregledStampe>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    if (!frmPregledStampe)
        frmPregledStampe = this;
    for (QAction* a : {ui->lstPrethodni, ui->lstSledeci, ui->lstStampaj, ui->lstZatvori}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(ui->lstPrethodni, &QAction::triggered, this, &TfrmPregledStampe::lstPrethodniExecute);
    connect(ui->lstSledeci, &QAction::triggered, this, &TfrmPregledStampe::lstSledeciExecute);
    connect(ui->lstStampaj, &QAction::triggered, this, &TfrmPregledStampe::lstStampajExecute);
    connect(ui->lstZatvori, &QAction::triggered, this, &TfrmPregledStampe::lstZatvoriExecute);
    connect(ui->btnPrethodni, &QToolButton::clicked, ui->lstPrethodni, &QAction::trigger);
    connect(ui->btnSledeci, &QToolButton::clicked, ui->lstSledeci, &QAction::trigger);
    connect(ui->btnStampaj, &QToolButton::clicked, ui->lstStampaj, &QAction::trigger);
    connect(ui->btnZatvori, &QToolButton::clicked, ui->lstZatvori, &QAction::trigger);
    connect(ui->btnSacuvajPdf, &QToolButton::clicked, this, &TfrmPregledStampe::SacuvajPdf);
    for (int z : kZumovi)
        ui->cbxZum->addItem(QStringLiteral("%1 %").arg(z), z);
    ui->cbxZum->addItem(tr("Cela širina"), 0);
    // Index 2 is the 100 % entry. It is set before the handler below is connected, so it changes
    // the box only, not the widget's zoom.
    ui->cbxZum->setCurrentIndex(2);
    connect(ui->cbxZum, &QComboBox::currentIndexChanged, this, [this](int i) {
        const int z = ui->cbxZum->itemData(i).toInt();
        // Data above 0 is a percent, e.g. 125 gives setZoom(1.25); the 0 entry selects fit to
        // width.
        if (z > 0)
            ui->frPreview1->setZoom(z / 100.0);
        else
            ui->frPreview1->fitWidth();
    });
    connect(ui->frPreview1, &Report::PreviewWidget::pageChanged, this, &TfrmPregledStampe::Osvezi);
    // By default the user is asked with a save dialog, which returns an empty name when cancelled.
    PitajZaPdf = [this](const QString& predlog) {
        return QFileDialog::getSaveFileName(this, tr("Sačuvaj PDF"), predlog,
                                            QStringLiteral("PDF (*.pdf)"));
    };
}

TfrmPregledStampe::~TfrmPregledStampe()
{
    if (frmPregledStampe == this)
        frmPregledStampe = nullptr;
}

void TfrmPregledStampe::PostaviIzvestaj(const Report::PreparedReport& report)
{
    ui->frPreview1->setReport(report);
    setWindowTitle(report.title.isEmpty() ? tr("Pregled štampe")
                                          : tr("Pregled štampe – %1").arg(report.title));
    Osvezi();
}

void TfrmPregledStampe::Prikazi(const Report::PreparedReport& report)
{
    PostaviIzvestaj(report);
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    exec();
}

int TfrmPregledStampe::BrojStrana() const
{
    return ui->frPreview1->pageCount();
}

int TfrmPregledStampe::TekucaStrana() const
{
    return ui->frPreview1->currentPage();
}

void TfrmPregledStampe::Osvezi()
{
    const int n = ui->frPreview1->pageCount();
    // The widget counts pages from 0 and the label counts from 1. On page 0 of 3 the label reads
    // "Strana 1 od 3", Prethodni is disabled and Sledeci enabled. With no pages and current page
    // 0, the label is empty and both buttons are disabled.
    ui->lblStrana->setText(n == 0 ? QString()
                                  : tr("Strana %1 od %2").arg(ui->frPreview1->currentPage() + 1).arg(n));
    ui->btnPrethodni->setEnabled(ui->frPreview1->currentPage() > 0);
    ui->btnSledeci->setEnabled(ui->frPreview1->currentPage() + 1 < n);
}

void TfrmPregledStampe::lstPrethodniExecute()
{
    ui->frPreview1->previousPage();
}

void TfrmPregledStampe::lstSledeciExecute()
{
    ui->frPreview1->nextPage();
}

void TfrmPregledStampe::lstStampajExecute()
{
    Report::printWithDialog(ui->frPreview1->report(), this);
}

void TfrmPregledStampe::lstZatvoriExecute()
{
    close();
}

void TfrmPregledStampe::SacuvajPdf()
{
    // Nothing happens for a report without pages or when no prompt is set; the suggested file name
    // comes from the report.
    if (BrojStrana() == 0 || !PitajZaPdf)
        return;
    Report::savePdf(ui->frPreview1->report(), PitajZaPdf(Report::suggestedPdfPath(ui->frPreview1->report())));
}
