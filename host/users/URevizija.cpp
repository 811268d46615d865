/*
 * Shows the audit trail in a dialog. `Prikazi` resets the period to today, fills the user and kind
 * choices, then runs `btnPrimeniClick`, which reads the rows for `TekuciFilter` into a six-column
 * model. `btnProveriClick` runs `Revizija::Proveri` and reports the first bad record.
 * `btnStampajClick` prepares the print through `RevizijaPregled::Pripremi` and passes it to
 * `PrikaziStampu`. Database errors are shown as warnings and leave the view with what was read.
 */
#include "users/URevizija.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "ProgramFolder.h"
#include "RegionalFormat.h"
#include "ReportPreview.h"
#include "Revizija.h"
#include "YUDlg.h"
#include "ui_URevizija.h"

#include <QHeaderView>
#include <QStandardItemModel>

namespace {
QSqlDatabase baza()
{
    return Db::connection(QStringLiteral("Zirevor902.mdb"));
}

QString tekst(const QVariant& v)
{
    // NULL is shown as an en dash, which sets it apart from an empty value.
    return v.isNull() ? QStringLiteral("–") : v.toString();
}
} // namespace

TfrmRevizija::TfrmRevizija(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmRevizija>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    for (QDateEdit* d : {ui->dtOd, ui->dtDo})
        d->setDisplayFormat(kratkiFormatDatuma());
    model = new QStandardItemModel(0, 6, this);
    model->setHorizontalHeaderLabels({tr("Vreme"), tr("Korisnik"), tr("Vrsta"), tr("Predmet"), tr("Staro"), tr("Novo")});
    ui->tvRevizija->setModel(model);
    ui->tvRevizija->verticalHeader()->hide();
    ui->tvRevizija->horizontalHeader()->setStretchLastSection(true);
    // Only the first five columns get a width; the last one stretches to the edge.
    const int sirine[] = {130, 80, 90, 200, 180};
    for (int c = 0; c < 5; ++c)
        ui->tvRevizija->setColumnWidth(c, sirine[c]);
    connect(ui->btnPrimeni, &QPushButton::clicked, this, &TfrmRevizija::btnPrimeniClick);
    connect(ui->btnProveri, &QPushButton::clicked, this, &TfrmRevizija::btnProveriClick);
    connect(ui->btnStampaj, &QPushButton::clicked, this, &TfrmRevizija::btnStampajClick);
    connect(ui->btnZatvori, &QPushButton::clicked, this, &QDialog::close);
    // The default shows a modal preview. An empty `PrikaziStampu` makes the print show nothing.
    PrikaziStampu = [this](const Report::PreparedReport& izvestaj) {
        Report::PreviewDialog pregled(izvestaj, this);
        pregled.exec();
    };
}

TfrmRevizija::~TfrmRevizija() = default;

void TfrmRevizija::Prikazi()
{
    const QDate danas = QDate::currentDate();
    ui->dtOd->setDate(danas);
    ui->dtDo->setDate(danas);
    ui->edtPacijent->clear();
    PopuniIzbor();
    btnPrimeniClick();
    show();
    raise();
    activateWindow();
}

void TfrmRevizija::PopuniIzbor()
{
    QStringList korisnici;
    QStringList vrste;
    try {
        // If `Korisnici` throws, `vrste` stays empty as well, yet both combos still get their
        // "any" entry.
        korisnici = RevizijaPregled::Korisnici(baza());
        vrste = RevizijaPregled::Vrste(baza());
    } catch (const Db::Error& e) {
        YUMessageDlg(tr("Ne mogu da pročitam reviziju: %1").arg(e.description()), mtWarning, mbOK, 0);
    }
    ui->cbKorisnik->clear();
    // The item data is an empty string, which the filter takes as "any"; `TekuciFilter` reads the
    // data, not the shown text.
    ui->cbKorisnik->addItem(tr("(svi)"), QString());
    for (const QString& k : korisnici)
        ui->cbKorisnik->addItem(k, k);
    ui->cbVrsta->clear();
    ui->cbVrsta->addItem(tr("(sve)"), QString());
    for (const QString& v : vrste)
        ui->cbVrsta->addItem(v, v);
}

RevizijaPregled::Filter TfrmRevizija::TekuciFilter() const
{
    return {ui->dtOd->date(), ui->dtDo->date(), ui->edtPacijent->text(), ui->cbKorisnik->currentData().toString(),
            ui->cbVrsta->currentData().toString()};
}

void TfrmRevizija::btnPrimeniClick()
{
    QList<RevizijaPregled::Red> redovi;
    try {
        // On an error `redovi` stays empty, so the table is cleared and the count shows 0.
        redovi = RevizijaPregled::Procitaj(baza(), TekuciFilter());
    } catch (const Db::Error& e) {
        YUMessageDlg(tr("Ne mogu da pročitam reviziju: %1").arg(e.description()), mtWarning, mbOK, 0);
    }
    model->removeRows(0, model->rowCount());
    for (const RevizijaPregled::Red& r : redovi)
        model->appendRow({new QStandardItem(RevizijaPregled::Vreme(r.vreme)), new QStandardItem(r.korisnik),
                          new QStandardItem(r.vrsta), new QStandardItem(r.predmet), new QStandardItem(tekst(r.staro)),
                          new QStandardItem(tekst(r.novo))});
    ui->lblBroj->setText(tr("Izmena: %1").arg(redovi.size()));
}

void TfrmRevizija::btnProveriClick()
{
    Revizija::Provera p;
    try {
        p = Revizija::Proveri(baza());
    } catch (const Db::Error& e) {
        YUMessageDlg(tr("Ne mogu da pročitam reviziju: %1").arg(e.description()), mtWarning, mbOK, 0);
        return;
    }
    // An empty `prviLos` means the chain holds; `redova` is the number of records checked.
    if (!p.prviLos) {
        YUMessageDlg(tr("Lanac revizije je ispravan (%1 zapisa).").arg(p.redova), mtInformation, mbOK, 0);
        return;
    }
    YUMessageDlg(tr("Lanac revizije je prekinut od zapisa %1: zapisi su menjani, brisani ili umetnuti mimo "
                    "programa.\r(%2)")
                     .arg(*p.prviLos)
                     .arg(p.razlog),
                 mtError, mbOK, 0);
}

void TfrmRevizija::btnStampajClick()
{
    // `Pripremi` reads the rows itself with the same filter and prefers the program folder's
    // template.
    const Stampa::Priprema p = RevizijaPregled::Pripremi(ProgramFolder::path(), TekuciFilter());
    if (!p.ok) {
        YUMessageDlg(tr("Revizija se ne može štampati: ") + p.greska, mtError, mbOK, 0);
        return;
    }
    // `prazno` is a success with nothing to print, reported separately from a failure.
    if (p.prazno) {
        YUMessageDlg(tr("Nema izmena za izabrane uslove."), mtInformation, mbOK, 0);
        return;
    }
    if (PrikaziStampu)
        PrikaziStampu(p.izvestaj);
}
