/*
 * Builds the first-day form from what PrviDan::Procitaj reads and lets the user pick a port and an
 * end code. On Snimi, PrviDan::Proveri checks the form's values. A refusal keeps the form open
 * with the focus on the port. Otherwise PrviDan::Upisi writes them, signed by the current session.
 * The form is then accepted, and two separate messages follow: one for what could not be written
 * and one for what was.
 */
#include "settings/UPrviDan.h"

#include "ui_UPrviDan.h"

#include "YUDlg.h"
#include "settings/USnimanjePodesavanja.h"
#include "users/USesija.h"

#include <QCoreApplication>
#include <QSerialPortInfo>

TfrmPrviDan::TfrmPrviDan(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TfrmPrviDan>())
{
    ui->setupUi(this);
    const PrviDan::Podaci p = PrviDan::Procitaj();
    ui->edtLaboratorija->setText(p.laboratorija);
    ui->edtUstanova->setText(p.ustanova);
    ui->memAdresa->setPlainText(p.adresa);

    // The ports present; a fresh folder's "COM1" names none of them on this system.
    QStringList portovi;
    // systemLocation gives the full device path, the same form the port is stored in, so a stored
    // port can be matched against the list.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        portovi << info.systemLocation();
    // Sorted by name, so the first entry is the one chosen when the stored port is not found.
    portovi.sort();
    ui->cbxPort->addItems(portovi);
    // Ports were found but the stored one is not among them: the first port found is selected.
    // When it is among them, or no port was found at all, the stored name is passed to
    // setCurrentText.
    if (portovi.contains(p.port) || portovi.isEmpty())
        ui->cbxPort->setCurrentText(p.port);
    else
        ui->cbxPort->setCurrentIndex(0);

    for (const QByteArray& code : SnimanjePodesavanja::EndOfDataCodes())
        ui->cbxEndCode->addItem(QString::fromLatin1(code));
    // Procitaj already replaced an unknown end code with [ETX], so this text always matches one of
    // the items just added.
    ui->cbxEndCode->setCurrentText(QString::fromLatin1(p.endCode));

    connect(ui->btnSnimi, &QPushButton::clicked, this, &TfrmPrviDan::btnSnimiClick);
    connect(ui->btnOdustani, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmPrviDan::~TfrmPrviDan() = default;

PrviDan::Podaci TfrmPrviDan::Podaci() const
{
    PrviDan::Podaci p;
    p.laboratorija = ui->edtLaboratorija->text();
    p.ustanova = ui->edtUstanova->text();
    p.adresa = ui->memAdresa->toPlainText();
    p.port = ui->cbxPort->currentText().trimmed();
    p.endCode = ui->cbxEndCode->currentText().toLatin1();
    p.standardniSifrarnik = ui->cbxStandardniSifrarnik->isChecked();
    return p;
}

void TfrmPrviDan::btnSnimiClick()
{
    const PrviDan::Podaci p = Podaci();
    const QString odbijeno = PrviDan::Proveri(p);
    // Nothing has been written yet when Proveri refuses, so the user can correct the form and
    // press Snimi again.
    if (!odbijeno.isEmpty()) {
        YUMessageDlg(odbijeno, mtWarning, mbOK, 0);
        ui->cbxPort->setFocus();
        return;
    }
    const PrviDan::Upis upis = PrviDan::Upisi(p, TSesija::Trenutna().Potpis());
    // The form is accepted once Upisi has run, even when part of it failed. Failures are then
    // listed one per line, before the list of what was written.
    accept();
    if (!upis.neupisane.isEmpty())
        YUMessageDlg(QCoreApplication::translate("TfrmPrviDan", "Ne mogu da snimim podešavanje!\r") + upis.neupisane.join(QLatin1Char('\r')),
                     mtWarning, mbOK, 0);
    if (!upis.upisane.isEmpty())
        YUMessageDlg(QCoreApplication::translate("TfrmPrviDan", "Podešavanje je snimljeno u:\r") + upis.upisane.join(QLatin1Char('\r')),
                     mtInformation, mbOK, 0);
}
