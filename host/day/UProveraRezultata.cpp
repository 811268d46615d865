/*
 * Asks how a patient's results are to be checked: all of them or only the selected ones, with an
 * optional comment and whether to release them at once. The constructor fills the labels from the
 * counts it is given, and the three getters read the answer after the dialog is accepted.
 */
#include "day/UProveraRezultata.h"

#include "ui_UProveraRezultata.h"

#include <QPushButton>

TfrmProveraRezultata::TfrmProveraRezultata(const QString& pacijent, int svih, int izabranih, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmProveraRezultata>())
{
    ui->setupUi(this);
    ui->lblPacijent->setText(pacijent);
    ui->rbSvi->setText(tr("Svi rezultati pacijenta (%1)").arg(svih));
    ui->rbIzabrani->setText(tr("Samo izabrani rezultati (%1)").arg(izabranih));
    // The choice is offered only for a real subset: 3 of 10 selected enables it, while 0 of 10 or
    // 10 of 10 leave it greyed out.
    ui->rbIzabrani->setEnabled(izabranih > 0 && izabranih < svih);
    ui->btnDugmad->button(QDialogButtonBox::Ok)->setText(tr("Proveri"));
    ui->btnDugmad->button(QDialogButtonBox::Cancel)->setText(tr("Otkaži"));
    connect(ui->btnDugmad, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->btnDugmad, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->cbxIzdaj, &QCheckBox::toggled, this, [this](bool izdaj) {
        ui->btnDugmad->button(QDialogButtonBox::Ok)->setText(izdaj ? tr("Proveri i izdaj") : tr("Proveri"));
    });
    ui->btnDugmad->button(QDialogButtonBox::Ok)->setText(tr("Proveri i izdaj"));
    ui->memKomentar->setFocus();
}

TfrmProveraRezultata::~TfrmProveraRezultata() = default;

bool TfrmProveraRezultata::SamoIzabrani() const
{
    // A disabled button counts as not chosen even if it is checked, so a greyed-out choice falls
    // back to all results.
    return ui->rbIzabrani->isEnabled() && ui->rbIzabrani->isChecked();
}

QString TfrmProveraRezultata::Komentar() const
{
    // A comment of only spaces or line breaks comes back empty.
    return ui->memKomentar->toPlainText().trimmed();
}

bool TfrmProveraRezultata::Izdaj() const
{
    return ui->cbxIzdaj->isChecked();
}
