/*
 * Edits the reference ranges of one channel in a modal window: a grid of the channel's ranges
 * above typed fields, with commands on F5 to F10 and Escape. Selecting a grid row copies that
 * range into the fields. Add and change read the fields and start a form worker that writes the
 * range and re-reads the list, and the reply refills the grid. The flag pratiFokus keeps a refill,
 * or a job still running, from overwriting the fields. Prikazi must set the channel first, because
 * every command uses sfk.
 */
#include "reference/UDodatneVrednosti.h"

#include "CentrirajNaEkranu.h"
#include "YUDlg.h"
#include "ui_UDodatneVrednosti.h"
#include "users/UDozvola.h"
#include "users/USesija.h"

#include <QCoreApplication>

namespace {
// Shown in two cases: when the user tries to delete the grid's only row, and when the delete finds
// that the channel has only one range in the database.
const char* const kPoslednji = QT_TRANSLATE_NOOP("TfrmDodatneVrednosti", "Mora postojati bar jedna vrednost za tu analizu!");

using O = DMSifrarnik::Opseg;
// Builds one grid column that shows the text field `polje` of a range. The caption is translated
// here at run time, in the window's own context, which is the context QT_TR_NOOP marks it with
// inside the class.
TTabela<O>::Kolona kolona(const char* naslov, QString O::*polje)
{
    return {QCoreApplication::translate("TfrmDodatneVrednosti", naslov), [polje](const O& o) { return QVariant(o.*polje); }};
}
} // namespace

TfrmDodatneVrednosti::TfrmDodatneVrednosti(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      TProzorZapisa(this), ui(std::make_unique<Ui::TfrmDodatneVrednosti>())
{
    ui->setupUi(this);
    setFixedSize(size());
    // Captions as texts of this window: kolona shows them in the interface's language.
    tabela = new TTabela<O>({kolona(QT_TR_NOOP("Starost od"), &O::starostOd),
                             kolona(QT_TR_NOOP("Jedinica vremena"), &O::vremeOd),
                             kolona(QT_TR_NOOP("Starost do"), &O::starostDo),
                             kolona(QT_TR_NOOP("Jedinica vremena"), &O::vremeDo),
                             kolona(QT_TR_NOOP("Žene min"), &O::zeneOd),
                             kolona(QT_TR_NOOP("Žene max"), &O::zeneDo),
                             kolona(QT_TR_NOOP("Muškarci min"), &O::muskarciOd),
                             kolona(QT_TR_NOOP("Muškarci max"), &O::muskarciDo),
                             kolona(QT_TR_NOOP("Kritično žene min"), &O::kriticnoZeneOd),
                             kolona(QT_TR_NOOP("Kritično žene max"), &O::kriticnoZeneDo),
                             kolona(QT_TR_NOOP("Kritično muškarci min"), &O::kriticnoMuskarciOd),
                             kolona(QT_TR_NOOP("Kritično muškarci max"), &O::kriticnoMuskarciDo)},
                            this, [](const O& o) { return o.maxCdi; });
    // The rows are keyed by maxCdi, and every focus value this window passes to PopuniListu is a
    // maxCdi or 0.
    ui->tvDodatneVrednosti->setModel(tabela);
    // A change of the current row and a plain click both copy the row into the fields. The click
    // also covers clicking the row that is already current, which emits no row change.
    connect(ui->tvDodatneVrednosti->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmDodatneVrednosti::tvDodatneVrednostiFocusedRecordChanged);
    connect(ui->tvDodatneVrednosti, &QTableView::clicked, this,
            &TfrmDodatneVrednosti::tvDodatneVrednostiFocusedRecordChanged);

    polja = TPoljaOpsega::Nadji(this);
    unos = new TUnosPolja(this,
                          {ui->edtStarostOd, ui->cbxVremeStarostOd, ui->edtStarostDo, ui->cbxVremeStarostDo,
                           ui->edtZeneOd, ui->edtZeneDo, ui->edtMuskarciOd, ui->edtMuskarciDo,
                           ui->edtKriticnoZeneOd, ui->edtKriticnoZeneDo, ui->edtKriticnoMuskarciOd,
                           ui->edtKriticnoMuskarciDo},
                          ui->tvDodatneVrednosti);
    // The limit fields listed by polja.Brojevi must hold a real number. The critical limits may
    // also stay empty, as Opseg treats an empty critical limit as none.
    for (QLineEdit* e : polja.Brojevi())
        unos->Proveravaj(e, TUnosPolja::Provera::RealanBroj);
    for (QLineEdit* e : polja.Kriticne())
        unos->Proveravaj(e, TUnosPolja::Provera::RealanBrojIliPrazno);

    // F5 and F6 move the grid's current row, and through the selection model the fields follow it.
    PoveziKomandu(ui->btnPrethodni, Qt::Key_F5, [this] { PomeriFokus(ui->tvDodatneVrednosti, -1); });
    PoveziKomandu(ui->btnSledeci, Qt::Key_F6, [this] { PomeriFokus(ui->tvDodatneVrednosti, 1); });
    PoveziKomandu(ui->btnIzmeni, Qt::Key_F7, [this] { btnIzmeniClick(); });
    PoveziKomandu(ui->btnDodaj, Qt::Key_F8, [this] { btnDodajClick(); });
    PoveziKomandu(ui->cxButton1, Qt::Key_F9, [this] { cxButton1Click(); });
    PoveziKomandu(ui->btnBrisi, Qt::Key_F10, [this] { btnBrisiClick(); });
    PoveziKomandu(ui->btnZatvori, Qt::Key_Escape, [this] { ZatvoriAkoMoze(); });
    BezPodrazumevanogDugmeta(this);
}

TfrmDodatneVrednosti::~TfrmDodatneVrednosti() = default;

void TfrmDodatneVrednosti::Prikazi(qint64 kanal, const QString& naziv)
{
    sfk = kanal;
    ui->lblNazivKanala->setText(naziv);
    // Tracking is off while the list loads, so the current row of the refilled grid does not land
    // in the fields, which are then cleared for a new entry.
    pratiFokus = false;
    Osvezi(0);
    polja.Ocisti();
    pratiFokus = true;
    CentrirajNaEkranu(this);
    // open() shows the window modally without blocking, so Prikazi returns at once; the code list
    // learns of the close through the finished signal.
    open();
    ui->edtStarostOd->setFocus();
}

void TfrmDodatneVrednosti::Osvezi(qint64 fokus)
{
    try {
        PopuniListu(DMSifrarnik::ADOQMaxMinVrednosti(sfk), fokus);
    } catch (const Db::Error& e) {
        // A failed read empties the grid, so ranges of a channel shown earlier cannot pass for
        // this one's.
        PopuniListu({}, 0);
        PrijaviGreskuPosla(DatotekaGreske(), QStringLiteral("ADOQMaxMinVrednosti"),
                           e.message());
    }
}

void TfrmDodatneVrednosti::PopuniListu(const QList<DMSifrarnik::Opseg>& lista, qint64 fokus)
{
    PopuniGrid(ui->tvDodatneVrednosti, tabela, lista, fokus);
}

void TfrmDodatneVrednosti::tvDodatneVrednostiFocusedRecordChanged()
{
    const int red = FokusiraniRed(ui->tvDodatneVrednosti);
    // Ignored while tracking is off and whenever there is no valid current row.
    if (!pratiFokus || red < 0 || red >= tabela->rowCount())
        return;
    polja.Prikazi(tabela->Zapis(red));
}

void TfrmDodatneVrednosti::cxButton1Click()
{
    // F9 clears the fields for a new range and leaves the grid as it is.
    polja.Ocisti();
    ui->edtStarostOd->setFocus();
}

void TfrmDodatneVrednosti::btnDodajClick()
{
    if (!Dozvola::Sme(Korisnici::Radnja::Sifrarnik))
        return;
    // Nothing starts while an add is still running or while the fields fail their checks.
    if (Zauzeta(ui->btnDodaj) || !unos->ProveriIPredjiNaGrid() || !unos->Validno())
        return;
    // Tracking stays off until the reply, so the grid refill cannot replace what the user typed.
    pratiFokus = false;
    // The range belongs to this window's channel; maxCdi stays 0 because the insert assigns the
    // key.
    DMSifrarnik::Opseg o = polja.Procitaj();
    o.sfk = sfk;
    // The signature is taken at the click, on this thread. The worker writes the range and then
    // re-reads the channel's ranges, so the reply carries the list with the new row.
    Pokreni<Posao>(ui->btnDodaj, std::function<Posao()>([o, ko = TSesija::Trenutna().Potpis()] {
        Posao p;
        p.ishod = DMSifrarnik::DodajOpseg(ko, o);
        p.lista = DMSifrarnik::ADOQMaxMinVrednosti(o.sfk);
        return p;
    }), [this](FormWorker::Outcome<Posao> r) { WMRangeAdded(r); });
}

void TfrmDodatneVrednosti::btnIzmeniClick()
{
    if (!Dozvola::Sme(Korisnici::Radnja::Sifrarnik))
        return;
    const int red = FokusiraniRed(ui->tvDodatneVrednosti);
    // Besides the checks an add makes, a change needs a valid grid row.
    if (Zauzeta(ui->btnIzmeni) || red < 0 || red >= tabela->rowCount() || !unos->ProveriIPredjiNaGrid() ||
        !unos->Validno())
        return;
    pratiFokus = false;
    DMSifrarnik::Opseg o = polja.Procitaj();
    o.sfk = sfk;
    // The key of the focused row, not anything in the fields, decides which range is written. The
    // reply also focuses that row.
    o.maxCdi = tabela->Zapis(red).maxCdi;
    Pokreni<Posao>(ui->btnIzmeni, std::function<Posao()>([o, ko = TSesija::Trenutna().Potpis()] {
        Posao p;
        p.ishod = DMSifrarnik::IzmeniOpseg(ko, o);
        p.lista = DMSifrarnik::ADOQMaxMinVrednosti(o.sfk);
        return p;
    }), [this, fokus = o.maxCdi](FormWorker::Outcome<Posao> r) { WMRangeChanged(r, fokus); });
}

// Ends an add or a change. A failed job is logged and the list is re-read on this thread.
// Otherwise the list the job read is shown, with a warning when the range or channel has gone.
// Returns whether the job succeeded.
bool TfrmDodatneVrednosti::Zavrsi(const FormWorker::Outcome<Posao>& o, const QString& posao, qint64 fokus)
{
    if (!o.ok()) {
        PrijaviGreskuPosla(DatotekaGreske(), posao, o.error);
        Osvezi(fokus);
        return false;
    }
    PopuniListu(o.value->lista, fokus);
    // The list shown is the current one, so it does not contain the lost change.
    if (o.value->ishod == DMSifrarnik::Ishod::NePostoji)
        YUMessageDlg(tr("Opseg ili kanal više ne postoji, promena nije upisana."), mtWarning, mbOK, 0);
    return true;
}

void TfrmDodatneVrednosti::WMRangeAdded(const FormWorker::Outcome<Posao>& o)
{
    // Focus 0, because the new row's key is not known here.
    Zavrsi(o, QStringLiteral("TDodajThread"), 0);
    pratiFokus = true;
    ui->edtStarostOd->setFocus();
}

void TfrmDodatneVrednosti::WMRangeChanged(const FormWorker::Outcome<Posao>& o, qint64 fokus)
{
    Zavrsi(o, QStringLiteral("TIzmeniThread"), fokus);
    // Tracking resumes even after a failure, and the fields keep what was typed.
    pratiFokus = true;
    ui->edtStarostOd->setFocus();
}

void TfrmDodatneVrednosti::btnBrisiClick()
{
    if (!Dozvola::Sme(Korisnici::Radnja::Sifrarnik))
        return;
    const int red = FokusiraniRed(ui->tvDodatneVrednosti);
    if (red < 0 || red >= tabela->rowCount())
        return;
    // The question comes first; the row count is checked only after Yes.
    if (YUMessageDlg(tr("Da li ste sigurni?"), mtWarning, mbYes | mbNo, 0, mbNo) != mrYes)
        return;
    // With one row in the grid, the delete stops before reaching the database. BrisiOpseg still
    // answers PoslednjiOpseg when the database holds only one range, and WMRangeDeleted reports
    // that.
    if (tabela->rowCount() < 2) {
        YUMessageDlg(kPoslednji, mtWarning, mbOK, 0);
        return;
    }
    // The delete may wait for the intake's lock: on its own thread, the window busy.
    Pokreni<DMSifrarnik::Ishod>(
        ui->btnBrisi,
        std::function<DMSifrarnik::Ishod()>([maxCdi = tabela->Zapis(red).maxCdi, ko = TSesija::Trenutna().Potpis()] {
            // The key was read from the grid at the click, so moving the focus later does not
            // change which range is deleted.
            return DMSifrarnik::BrisiOpseg(ko, maxCdi);
        }),
        [this](const FormWorker::Outcome<DMSifrarnik::Ishod>& o) { WMRangeDeleted(o); });
}

void TfrmDodatneVrednosti::WMRangeDeleted(const FormWorker::Outcome<DMSifrarnik::Ishod>& o)
{
    // The list is re-read whether or not the delete succeeded.
    if (!o.ok())
        PrijaviGreskuPosla(DatotekaGreske(), QStringLiteral("ADOQDeleteMAX"), o.error);
    else if (*o.value == DMSifrarnik::Ishod::PoslednjiOpseg)
        YUMessageDlg(tr(kPoslednji), mtWarning, mbOK, 0);
    // The fields keep their values.
    const bool prati = pratiFokus;
    // Tracking is off only for the refill and then gets back its earlier value.
    pratiFokus = false;
    Osvezi(0);
    pratiFokus = prati;
}

bool TfrmDodatneVrednosti::ZatvoriAkoMoze()
{
    // When MozeDaSeZatvori refuses, the window stays open.
    if (!MozeDaSeZatvori())
        return false;
    QDialog::done(QDialog::Rejected);
    return true;
}

// Escape and the title-bar close both arrive here, so they pass the same check as the Zatvori
// button.
void TfrmDodatneVrednosti::reject()
{
    ZatvoriAkoMoze();
}
