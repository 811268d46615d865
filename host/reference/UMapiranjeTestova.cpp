/*
 * Edits the analysers' test-code mapping as a table with three columns: analyser, code and
 * channel. Ucitaj fills the table from the database, and the row buttons change only the table.
 * Confirming reads every row back, has ProveriMapiranje check them, and replaces the stored
 * mapping as a whole. Cancel writes nothing.
 */
#include "reference/UMapiranjeTestova.h"

#include "ui_UMapiranjeTestova.h"

#include "DbQuery.h"
#include "YUDlg.h"
#include "users/UDozvola.h"
#include "users/USesija.h"

#include <QHeaderView>
#include <QTableWidgetItem>

TfrmMapiranjeTestova::TfrmMapiranjeTestova(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmMapiranjeTestova>())
{
    ui->setupUi(this);
    ui->tblMapiranje->horizontalHeader()->setStretchLastSection(true);
    connect(ui->btnDodajRed, &QPushButton::clicked, this, &TfrmMapiranjeTestova::btnDodajRedClick);
    connect(ui->btnObrisiRed, &QPushButton::clicked, this, &TfrmMapiranjeTestova::btnObrisiRedClick);
    connect(ui->btnOk, &QPushButton::clicked, this, &TfrmMapiranjeTestova::btnOkClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmMapiranjeTestova::~TfrmMapiranjeTestova() = default;

bool TfrmMapiranjeTestova::Ucitaj()
{
    // The table is emptied first, so a repeated load does not add to old rows.
    ui->tblMapiranje->setRowCount(0);
    try {
        for (const DMSifrarnik::Mapiranje& m : DMSifrarnik::MapiranjeTestova())
            DodajRed(m);
    } catch (const Db::Error& e) {
        // MapiranjeTestova throws before any row is added, so a failed read leaves the table
        // empty; false tells the caller not to show the window.
        YUMessageDlg(tr("Ne mogu da pročitam mapiranje testova!\r") + e.message(), mtError, mbOK,
                     0);
        return false;
    }
    return true;
}

void TfrmMapiranjeTestova::DodajRed(const DMSifrarnik::Mapiranje& m)
{
    const int red = ui->tblMapiranje->rowCount();
    ui->tblMapiranje->insertRow(red);
    ui->tblMapiranje->setItem(red, 0, new QTableWidgetItem(QString::number(m.analizator)));
    ui->tblMapiranje->setItem(red, 1, new QTableWidgetItem(m.testKod));
    ui->tblMapiranje->setItem(red, 2, new QTableWidgetItem(m.kanal));
}

QList<DMSifrarnik::Mapiranje> TfrmMapiranjeTestova::Redovi() const
{
    QList<DMSifrarnik::Mapiranje> out;
    // A missing cell reads as empty text, and every cell is trimmed, so a code made only of blanks
    // counts as empty.
    const auto tekst = [this](int red, int kolona) {
        const QTableWidgetItem* i = ui->tblMapiranje->item(red, kolona);
        return i ? i->text().trimmed() : QString();
    };
    for (int red = 0; red < ui->tblMapiranje->rowCount(); ++red) {
        bool ok = false;
        // An analyser that is not a whole number becomes 0 instead of being dropped. The row still
        // reaches ProveriMapiranje, and its index stays the table's row.
        const int analizator = tekst(red, 0).toInt(&ok);
        out.append({ok ? analizator : 0, tekst(red, 1), tekst(red, 2)});
    }
    return out;
}

void TfrmMapiranjeTestova::btnDodajRedClick()
{
    // A new row starts with analyser 2 and opens its code cell for typing.
    DodajRed({2, QString(), QString()});
    const int red = ui->tblMapiranje->rowCount() - 1;
    ui->tblMapiranje->setCurrentCell(red, 1);
    ui->tblMapiranje->editItem(ui->tblMapiranje->item(red, 1));
}

void TfrmMapiranjeTestova::btnObrisiRedClick()
{
    const int red = ui->tblMapiranje->currentRow();
    // With no current row, nothing is removed.
    if (red >= 0)
        ui->tblMapiranje->removeRow(red);
}

void TfrmMapiranjeTestova::btnOkClick()
{
    if (!Dozvola::Sme(Korisnici::Radnja::Sifrarnik))
        return;
    const QList<DMSifrarnik::Mapiranje> redovi = Redovi();
    int red = -1;
    // `red` receives the first faulty row, which is then made current so the user sees it.
    const QString greska = DMSifrarnik::ProveriMapiranje(redovi, &red);
    if (!greska.isEmpty()) {
        YUMessageDlg(greska, mtWarning, mbOK, 0);
        if (red >= 0)
            ui->tblMapiranje->setCurrentCell(red, 0);
        return;
    }
    // A failed save keeps the dialog open with the rows as typed.
    try {
        DMSifrarnik::SnimiMapiranje(TSesija::Trenutna().Potpis(), redovi);
    } catch (const Db::Error& e) {
        YUMessageDlg(tr("Ne mogu da snimim mapiranje testova!\r") + e.message(), mtError, mbOK,
                     0);
        return;
    }
    accept();
}
