/*
 * Runs the window of held duplicate sets. The grid is filled from DrzaniSkupovi::Duplirani. A
 * click, a keyboard move or an activation selects a set, records its key and number, and shows its
 * results. OK then starts either a join or a renumbering through PremestiIzabrani, which pauses
 * intake polling and hands the move to Premesti. Zavrsi ends every move: on failure it reports the
 * step and reloads, and on success it tells the main list, clears the selection, reloads and asks
 * to close. izabraniKljuc is the shared selection state, with 0 meaning none.
 */
#include "patients/UDupliraniIdentNo.h"

#include "DuzinaPolja.h"
#include "ui_UDupliraniIdentNo.h"

#include "ErrorLog.h"
#include "YUDlg.h"
#include "intake/UGlobal.h"
#include "users/USesija.h"

#include <QCoreApplication>


namespace {
const char* const kPrvoPrazni = QT_TRANSLATE_NOOP("TfrmDupliraniIdentNo", "Morate prvo rešiti prazne identifikacione brojeve!");
const char* const kKliknite = QT_TRANSLATE_NOOP("TfrmDupliraniIdentNo", "Kliknite na red u tabeli da biste napravili izmene. \rProgram neće "
                                         "dozvoliti da zatvorite prozor dok ne napravite izmene.");
const char* const kPrazanBroj = QT_TRANSLATE_NOOP("TfrmDupliraniIdentNo", "Identifikacioni broj ne može ostati prazan!");
// This is the line written into the error file for the NovoZaglavlje, IzmenaZaglavlja,
// KopiranjeStavki and Brisanje steps, and for the fallback at the end of GreskaKoraka.
const QString kPridruziLinija = QStringLiteral(
    "TfrmDupliraniIdentNo.Pridruzi(DIZ_CdiDupliraniIdentNoZaglavljeVar: Integer; DIZ_CosIdentNo: String);");
const char* const kGreskaPridruzi = QT_TRANSLATE_NOOP("TfrmDupliraniIdentNo", "Došlo je do greške u proc Pridruzi, kontaktirajte vilora");
} // namespace

TfrmDupliraniIdentNo::TfrmDupliraniIdentNo(QWidget* parent)
    : TProzorDrzanih(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint,
                     [] { return DrzaniSkupovi::Duplirani(); }),
      ui(std::make_unique<Ui::TfrmDupliraniIdentNo>())
{
    ui->setupUi(this);
    CeliZnakoviUPoljima(this);
    // Wider and taller than the bare list: the results of the set are shown to decide on.
    setFixedSize(520, 520);
    Tabela()->setObjectName(QStringLiteral("ADODSDupliraniIdentNoZaglavlje"));
    PoveziGrid(ui->cxGrid1);
    // A selected set's results come from StavkeDuplikata, which pairs each held item with the
    // earlier day result it replaces.
    PoveziStavke(ui->grdStavke, true, [](qint64 kljuc) { return DrzaniSkupovi::StavkeDuplikata(kljuc); });
    connect(ui->cxGrid1, &QTableView::clicked, this, &TfrmDupliraniIdentNo::cxGrid1DBTableView1CellClick);
    // Moving along the list by keyboard selects as a click does.
    connect(ui->cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmDupliraniIdentNo::cxGrid1DBTableView1CellClick);
    // By keyboard: Enter or a double click on a row selects it as a click does.
    connect(ui->cxGrid1, &QTableView::activated, this, &TfrmDupliraniIdentNo::cxGrid1DBTableView1CellClick);
    connect(ui->rbPridruzi, &QRadioButton::clicked, this, &TfrmDupliraniIdentNo::rbPridruziClick);
    connect(ui->rbPromeni, &QRadioButton::clicked, this, &TfrmDupliraniIdentNo::rbPromeniClick);
    connect(ui->btnOk, &QPushButton::clicked, this, &TfrmDupliraniIdentNo::btnOkClick);
}

TfrmDupliraniIdentNo::~TfrmDupliraniIdentNo() = default;

void TfrmDupliraniIdentNo::Prikazi()
{
    // The list is reloaded before the window is raised, so a set that has just arrived is already
    // in the grid when the window appears.
    OsveziListu();
    PrikaziNaVrhu();
}

void TfrmDupliraniIdentNo::OsveziListu()
{
    TProzorDrzanih::OsveziListu(false);
    // A selected set that is no longer held cannot be resolved again.
    if (izabraniKljuc != 0 && Tabela()->Red(izabraniKljuc) < 0)
        OcistiIzbor();
    // The sentence names a number at once: with none selected, the set of the grid's row
    // (the first one when the grid has none).
    if (izabraniKljuc == 0 && Tabela()->rowCount() > 0) {
        const QModelIndex tekuci = ui->cxGrid1->currentIndex();
        // The grid's current row is preferred, so a keyboard position survives a reload; otherwise
        // row 0 is used.
        const QModelIndex red = tekuci.isValid() ? tekuci : Tabela()->index(0, 0);
        ui->cxGrid1->setCurrentIndex(red);
        // The handler is called directly because setCurrentIndex on a row that is already current
        // emits no currentRowChanged. When the row does change, the signal repeats the same
        // assignments.
        cxGrid1DBTableView1CellClick(red);
    }
}

void TfrmDupliraniIdentNo::OcistiIzbor()
{
    // Key 0 is the "nothing selected" value that btnOkClick and OsveziListu test.
    izabraniKljuc = 0;
    izabraniBroj.clear();
    ui->lblIdentNo->clear();
    PrikaziStavke(0);
}

void TfrmDupliraniIdentNo::cxGrid1DBTableView1CellClick(const QModelIndex& index)
{
    // An invalid index, or a row past the end of the list, is only logged; the previous selection
    // stays as it was.
    if (!index.isValid() || index.row() >= Tabela()->rowCount()) {
        ErrorLog::write(QStringLiteral("cxGrid1DBTableView1CellClick.txt"));
        return;
    }
    const TDrzanoZaglavlje& z = Tabela()->Zapis(index.row());
    ui->lblIdentNo->setText(z.identNo);
    // Key and number are taken from one record, so they always describe the same held set.
    izabraniKljuc = z.kljuc;
    izabraniBroj = z.identNo;
    PrikaziStavke(izabraniKljuc);
}

void TfrmDupliraniIdentNo::rbPridruziClick()
{
    // A join uses the held set's own number, so the field is disabled but keeps its text.
    ui->edtIdentNo->setEnabled(false);
}

void TfrmDupliraniIdentNo::rbPromeniClick()
{
    ui->edtIdentNo->setEnabled(true);
    ui->edtIdentNo->setFocus();
}

void TfrmDupliraniIdentNo::btnOkClick()
{
    // The slot does nothing while the button is disabled, which is its state during a move.
    if (!ui->btnOk->isEnabled())
        return;
    // The button is disabled before anything else so a second click cannot start a second move.
    // premesta records whether a started move now owns re-enabling it.
    ui->btnOk->setEnabled(false);
    bool premesta = false;
    // While the intake stores a held set the button does nothing: the list is changing.
    if (!StoringDuplicates.load()) {
        // Held sets without a number must be resolved first: while their window is visible, OK
        // only warns.
        if (prozorPraznih && prozorPraznih->isVisible()) {
            YUMessageDlg(tr(kPrvoPrazni), mtWarning, mbOK, 0);
        } else {
            // Polling is resumed when WorkerResponded is false. This happens before the selection
            // and the typed number are checked, so it runs even when the click ends in a message.
            if (!WorkerResponded.load() && prijem)
                prijem->NastaviProzivanje();
            if (izabraniKljuc == 0) {
                YUMessageDlg(tr(kKliknite), mtInformation, mbOK, 0);
            } else if (ui->rbPridruzi->isChecked()) {
                premesta = true;
                Pridruzi();
            } else if (ui->edtIdentNo->text().trimmed().isEmpty()) {
                YUMessageDlg(tr(kPrazanBroj), mtWarning, mbOK, 0);
                ui->edtIdentNo->setFocus();
            } else {
                premesta = true;
                Promeni();
            }
        }
    }
    // A move gives the button back when it has ended.
    if (!premesta)
        ui->btnOk->setEnabled(true);
}

void TfrmDupliraniIdentNo::Pridruzi()
{
    PremestiIzabrani(
        [kljuc = izabraniKljuc, ko = TSesija::Trenutna().Potpis()] { return DrzaniSkupovi::Pridruzi(kljuc, ko); });
}

void TfrmDupliraniIdentNo::Promeni()
{
    // The typed number is captured with the key, so later edits to the field do not reach the
    // running move.
    PremestiIzabrani([kljuc = izabraniKljuc, broj = ui->edtIdentNo->text(), ko = TSesija::Trenutna().Potpis()] {
        return DrzaniSkupovi::Promeni(kljuc, broj, ko);
    });
}

void TfrmDupliraniIdentNo::PremestiIzabrani(std::function<DrzaniSkupovi::Ishod()> premestanje)
{
    // No new message reaches the decoding worker while the set moves.
    pauza = TPauzaPrijema(prijem, TPauzaPrijema::Obim::Prozivanje);
    Premesti(ui->btnOk, std::move(premestanje), [this](const DrzaniSkupovi::Ishod& ishod) {
        Zavrsi(ishod);
        pauza.Pusti();
    });
}

TfrmDupliraniIdentNo::Greska TfrmDupliraniIdentNo::GreskaKoraka(DrzaniSkupovi::Korak korak)
{
    using K = DrzaniSkupovi::Korak;
    // Each failed step maps to a message, an error file and the lines to write into it. Only
    // PromenaBroja sets the fourth field, which writes the file before the message is shown.
    // CitanjeDrzanog and TrazenjeZaglavlja share one file.
    switch (korak) {
    case K::PromenaBroja:
        return {tr(kGreskaPridruzi), QStringLiteral("Greska9.txt"), {QStringLiteral("TfrmDupliraniIdentNo.Promeni")}, true};
    case K::Destikliranje:
        return {tr("Došlo je do greške u proc. DestiklirajPrethodne, molim vas zapišite je i "
                               "kontaktirajte Vilora"),
                QStringLiteral("Greska15.txt"),
                {QStringLiteral("DestiklirajPrethodne(CdiZaglavlje: Integer; IdentNo: String);")}};
    case K::CitanjeDrzanog:
    case K::TrazenjeZaglavlja:
        return {tr(kGreskaPridruzi), QStringLiteral("Pridruzi2.txt"), {}};
    case K::PonovnoTrazenje:
        return {tr(kGreskaPridruzi), QStringLiteral("Pridruzi4.txt"), {}};
    case K::NovoZaglavlje:
        return {QCoreApplication::translate("TfrmDupliraniIdentNo", "Došlo je do greške u proc Pridruzi, kontaktirajte Vilora"),
                QStringLiteral("Greska6.txt"), {kPridruziLinija}};
    case K::IzmenaZaglavlja:
        return {tr(kGreskaPridruzi), QStringLiteral("Greska7.txt"), {kPridruziLinija}};
    case K::KopiranjeStavki:
        return {tr(kGreskaPridruzi), QStringLiteral("Greska8.txt"), {kPridruziLinija}};
    case K::Brisanje:
        return {tr(kGreskaPridruzi), QStringLiteral("Greska9.txt"), {kPridruziLinija}};
    // Pocetak, Revizija, Potvrda and Nijedan have no entry of their own and fall through to the
    // Pridruzi.txt result below.
    case K::Pocetak:
    case K::Revizija:
    case K::Potvrda:
    case K::Nijedan:
        break;
    }
    // The database could not be locked for the move (or the commit failed).
    return {tr(kGreskaPridruzi), QStringLiteral("Pridruzi.txt"), {kPridruziLinija}};
}

bool TfrmDupliraniIdentNo::Zavrsi(const DrzaniSkupovi::Ishod& ishod)
{
    if (!ishod.ok()) {
        // Nothing moved: the held set stays selected for another try.
        qWarning().noquote() << "Pridruzi:" << ishod.greska;
        const Greska g = GreskaKoraka(ishod.neuspeliKorak);
        if (!g.porukaPosleDatoteke)
            ShowMessage(g.poruka);
        ErrorLog::write(g.datoteka, g.linije);
        if (g.porukaPosleDatoteke)
            ShowMessage(g.poruka);
        // The list is reloaded even on failure, and OsveziListu clears the selection if the set is
        // no longer held.
        OsveziListu();
        return false;
    }
    // The main list is told first because the day tables changed. The selection is then cleared so
    // the reload picks a fresh row instead of the moved set.
    emit GlavnaListaPromenjena();
    OcistiIzbor();
    OsveziListu();
    close(); // refused while held sets remain
    return true;
}
