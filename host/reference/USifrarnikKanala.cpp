/*
 * Maintains the channel code list of one disk set: a grid of its channels above fields for the
 * channel and its base range, with commands on F5 to F12 and Escape. F11 opens the ranges window,
 * and a separate button opens the test-code mapping. A grid row shows its channel and first range
 * in the fields. Add and change check the fields, write and re-read the list on a worker, and the
 * reply refills the grid. pratiFokus keeps refills from overwriting typed fields, and each job's
 * disk set is compared with the one checked now.
 */
#include "reference/USifrarnikKanala.h"

#include "Analizatori.h"
#include "CentrirajNaEkranu.h"
#include "ZelvanSettings.h"
#include "YUDlg.h"
#include "reference/UDodatneVrednosti.h"
#include "reference/UMapiranjeTestova.h"
#include "reference/UProveraUnosa.h"
#include "ui_USifrarnikKanala.h"
#include "users/UDozvola.h"
#include "users/USesija.h"

#include <QFileInfo>
#include <QShowEvent>

namespace {
// Gives the text that is logged for a database error.
QString greska(const Db::Error& e)
{
    return e.message();
}
} // namespace

TfrmSifrarnikKanala::TfrmSifrarnikKanala(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      TProzorZapisa(this), ui(std::make_unique<Ui::TfrmSifrarnikKanala>())
{
    ui->setupUi(this);
    setFixedSize(size());
    using K = DMSifrarnik::Kanal;
    // PodesiKolone addresses the name and comment columns through kKolonaNaziva and
    // kKolonaKomentara, so this column order and those indexes go together.
    tabela = new TTabela<K>({{tr("Kanal"), [](const K& k) { return QVariant(k.kanal); }},
                             {tr("Skraćenica"), [](const K& k) { return QVariant(k.skracenica); }},
                             {tr("Naziv"), [](const K& k) { return QVariant(k.naziv); }},
                             {tr("Komentar"), [](const K& k) { return QVariant(k.komentar); }},
                             {tr("Jedinice"), [](const K& k) { return QVariant(k.jedinice); }},
                             {tr("Disketa"), [](const K& k) { return QVariant(QString::number(k.disketa)); }},
                             {tr("Redosled štampe"), [](const K& k) { return QVariant(k.redosledStampe); }}},
                            this, [](const K& k) { return k.sfk; });
    ui->tvSifrarnik->setModel(tabela);
    connect(ui->tvSifrarnik->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmSifrarnikKanala::tvSifrarnikFocusedRecordChanged);
    // As in the ranges window, the click covers clicking the row that is already current.
    connect(ui->tvSifrarnik, &QTableView::clicked, this, &TfrmSifrarnikKanala::tvSifrarnikFocusedRecordChanged);

    polja = TPoljaOpsega::Nadji(this);
    unos = new TUnosPolja(this,
                          {ui->edtKanal, ui->edtSkracenica, ui->edtNaziv, ui->cbxJedinice, ui->edtRedosledStampe,
                           ui->edtStarostOd, ui->cbxVremeStarostOd, ui->edtStarostDo, ui->cbxVremeStarostDo,
                           ui->edtZeneOd, ui->edtZeneDo, ui->edtMuskarciOd, ui->edtMuskarciDo, ui->edtKomentar,
                           ui->edtDeltaGranica, ui->cbxDeltaVrsta, ui->edtDeltaDani},
                          ui->tvSifrarnik);
    // Channel number and delta days must be whole numbers; print order, delta limit and the range
    // limits in polja.Brojevi must be real numbers. The critical limits are not among these
    // fields: only the ranges window edits them.
    unos->Proveravaj(ui->edtKanal, TUnosPolja::Provera::CeoBroj);
    unos->Proveravaj(ui->edtRedosledStampe, TUnosPolja::Provera::RealanBroj);
    unos->Proveravaj(ui->edtDeltaGranica, TUnosPolja::Provera::RealanBroj);
    unos->Proveravaj(ui->edtDeltaDani, TUnosPolja::Provera::CeoBroj);
    for (QLineEdit* e : polja.Brojevi())
        unos->Proveravaj(e, TUnosPolja::Provera::RealanBroj);

    // A click on any of the four disk-set buttons reloads the list for whichever button is
    // checked; the index passed is not used.
    const QToolButton* diskete[] = {ui->btnDisketa1, ui->btnDisketa2, ui->btnDisketa3, ui->btnDisketa4};
    for (int i = 0; i < 4; ++i)
        connect(diskete[i], &QToolButton::clicked, this, [this, i] { btnDisketaClick(i + 1); });
    PoveziKomandu(ui->btnPrethodni, Qt::Key_F5, [this] { PomeriFokus(ui->tvSifrarnik, -1); });
    PoveziKomandu(ui->btnSledeci, Qt::Key_F6, [this] { PomeriFokus(ui->tvSifrarnik, 1); });
    PoveziKomandu(ui->btnIzmeni, Qt::Key_F7, [this] { btnIzmeniClick(); });
    PoveziKomandu(ui->btnDodaj, Qt::Key_F8, [this] { btnDodajClick(); });
    PoveziKomandu(ui->cxButton1, Qt::Key_F9, [this] { cxButton1Click(); });
    PoveziKomandu(ui->btnBrisi, Qt::Key_F10, [this] { btnBrisiClick(); });
    PoveziKomandu(ui->btnDodatneVrednosti, Qt::Key_F11, [this] { btnDodatneVrednostiClick(); });
    connect(ui->btnMapiranje, &QPushButton::clicked, this, [this] {
        // The mapping dialog exists only for this click and is shown only when its rows could be
        // read.
        TfrmMapiranjeTestova mapiranje(this);
        if (mapiranje.Ucitaj())
            mapiranje.exec();
    });
    // The code list report; F11 belongs to the reference ranges.
    PoveziKomandu(ui->btnStampa, Qt::Key_F12, [this] { emit StampajSifrarnik(); });
    PoveziKomandu(ui->btnZatvori, Qt::Key_Escape, [this] { ZatvoriAkoMoze(); });
    BezPodrazumevanogDugmeta(this);

    // One ranges window serves the code list for as long as the code list exists.
    dodatne = new TfrmDodatneVrednosti(this);
    // The base range may have changed there.
    connect(dodatne, &QDialog::finished, this, [this] {
        // While a change is still running, the fields, already sent with that change, are left
        // alone.
        if (!Zauzeta(ui->btnIzmeni))
            PrikaziKanal();
    });
    // The fields start cleared, with channel 0 and print order 1.
    OcistiPolja();
}

TfrmSifrarnikKanala::~TfrmSifrarnikKanala() = default;

int TfrmSifrarnikKanala::Disketa() const
{
    // Returns the number, 1 to 4, of the first checked button, or 1 when none is checked.
    const QToolButton* diskete[] = {ui->btnDisketa1, ui->btnDisketa2, ui->btnDisketa3, ui->btnDisketa4};
    for (int i = 0; i < 4; ++i)
        if (diskete[i]->isChecked())
            return i + 1;
    return 1;
}

void TfrmSifrarnikKanala::Prikazi()
{
    CentrirajNaEkranu(this);
    open();
}

void TfrmSifrarnikKanala::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show the program asks for reloads the list. A spontaneous show comes from the window
    // system, such as restoring a minimised window, and keeps the fields as they are.
    if (!event->spontaneous())
        FormShow();
}

// Runs on each show the program requests. It sets the mapping button's visibility, rereads the
// units, starts reading the checked disk set's channels, and clears the fields for a new entry.
void TfrmSifrarnikKanala::FormShow()
{
    // Only an analyser with codes of its own needs a mapping: a laboratory of one Hitachi
    // 902 sees the window as it always was.
    ui->btnMapiranje->setVisible(
        Analizatori::Konfigurisani().size() > 1 ||
        ZelvanSettings::loadProtocol(Analizatori::Fajl(QStringLiteral("ComPodesavanja.Ini"), Analizatori::kPrvi)) ==
            ZelvanSettings::Protocol::Astm);
    // The commands stay off, and the grid does not drive the fields, until WMChannelsOpened has
    // the list.
    ui->pnlKomande->setEnabled(false);
    pratiFokus = false;
    listaOtvorena = false;
    // The units are read on every show, so changes made to Jedinice.txt while the window was
    // closed appear.
    UcitajJedinice();
    // The disk set is captured now; the reply compares it with the one checked when the reply
    // arrives.
    const int disketa = Disketa();
    // The opening does not hold the window: it may close before the list arrives.
    FormWorker::start<Posao>(this, std::function<Posao()>([disketa] {
        Posao p;
        p.disketa = disketa;
        p.lista = DMSifrarnik::ADOQSifKanFilPoDis(disketa);
        return p;
    }), [this](FormWorker::Outcome<Posao> o) { WMChannelsOpened(o); });
    OcistiPolja();
    ui->edtKanal->setFocus();
}

void TfrmSifrarnikKanala::UcitajJedinice()
{
    const QString putanja = ProveraUnosa::DatotekaJedinica();
    ui->cbxJedinice->clear();
    ui->cbxJedinice->addItem(QString()); // a unit may be left empty
    QString odbijeno;
    const std::optional<QStringList> jedinice = ProveraUnosa::UcitajJedinice(putanja, &odbijeno);
    if (jedinice) {
        ui->cbxJedinice->addItems(*jedinice);
        return;
    }
    // The warning names the path in the program folder. The box still has its empty item, so
    // channels can be saved without a unit.
    const QString folder = QFileInfo(putanja).absolutePath() + QLatin1Char('/');
    YUMessageDlg((odbijeno.isEmpty() ? tr("Datoteka ") + folder + QStringLiteral("Jedinice.txt") +
                                           tr(" ne postoji!")
                                     : odbijeno) +
                     QLatin1Char('\r') +
                     tr("Nećete moći unositi jedinice, kreirajte fajl, i unesite ih."),
                 mtWarning, mbOK, 0);
}

void TfrmSifrarnikKanala::WMChannelsOpened(const FormWorker::Outcome<Posao>& o)
{
    if (!o.ok()) {
        PrijaviGreskuPosla(DatotekaGreske(), QStringLiteral("TADOOpen"), o.error);
        PopuniListu({}, 0);
    } else if (o.value->disketa != Disketa()) {
        Osvezi(0);
    } else {
        PopuniListu(o.value->lista, 0);
    }
    // From here on PrikaziKanal may fill the fields, and F11 is enabled only when there is at
    // least one channel.
    listaOtvorena = true;
    OmoguciDodatneVrednosti();
    ui->pnlKomande->setEnabled(true);
    pratiFokus = true;
}

void TfrmSifrarnikKanala::Osvezi(qint64 fokus)
{
    try {
        PopuniListu(DMSifrarnik::ADOQSifKanFilPoDis(Disketa()), fokus);
    } catch (const Db::Error& e) {
        PopuniListu({}, 0);
        PrijaviGreskuPosla(DatotekaGreske(), QStringLiteral("ADOQSifKanFilPoDis"), greska(e));
    }
}

void TfrmSifrarnikKanala::PopuniListu(const QList<DMSifrarnik::Kanal>& lista, qint64 fokus)
{
    PopuniGrid(ui->tvSifrarnik, tabela, lista, fokus);
    PodesiKolone();
}

void TfrmSifrarnikKanala::PodesiKolone()
{
    QTableView* grid = ui->tvSifrarnik;
    grid->resizeColumnsToContents();
    // Every name is read whole, and a list of short names still leaves room for a long one
    // typed next; a comment of several lines is read in its field, so its column stays modest.
    const int znak = grid->fontMetrics().averageCharWidth();
    // With an average character width of 7 pixels, the name column is at least 252 pixels wide and
    // the comment column at most 210, whatever they contain.
    grid->setColumnWidth(kKolonaNaziva, qMax(grid->columnWidth(kKolonaNaziva), 36 * znak));
    grid->setColumnWidth(kKolonaKomentara, qMin(grid->columnWidth(kKolonaKomentara), 30 * znak));
}

void TfrmSifrarnikKanala::OmoguciDodatneVrednosti()
{
    ui->btnDodatneVrednosti->setEnabled(tabela->rowCount() > 0);
}

const DMSifrarnik::Kanal* TfrmSifrarnikKanala::FokusiraniKanal() const
{
    const int red = FokusiraniRed(ui->tvSifrarnik);
    // nullptr when the grid has no valid current row.
    return red >= 0 && red < tabela->rowCount() ? &tabela->Zapis(red) : nullptr;
}

void TfrmSifrarnikKanala::OcistiPolja()
{
    // A new entry starts at channel 0 and print order 1, with the unit on the empty first item and
    // the delta kind on 'A'.
    ui->edtKanal->setText(QStringLiteral("0"));
    ui->edtSkracenica->clear();
    ui->edtNaziv->clear();
    ui->edtKomentar->clear();
    ui->cbxJedinice->setCurrentIndex(ui->cbxJedinice->count() > 0 ? 0 : -1);
    ui->edtRedosledStampe->setText(QStringLiteral("1"));
    ui->edtDeltaGranica->clear();
    ui->cbxDeltaVrsta->setCurrentIndex(0);
    ui->edtDeltaDani->clear();
    polja.Ocisti();
}

void TfrmSifrarnikKanala::PrikaziKanal()
{
    // Before the opening list arrives, the grid may still hold an earlier list, so the fields are
    // left alone.
    if (!listaOtvorena)
        return;
    const DMSifrarnik::Kanal* k = FokusiraniKanal();
    if (!k) {
        OcistiPolja();
        return;
    }
    ui->edtKanal->setText(k->kanal);
    ui->edtSkracenica->setText(k->skracenica);
    ui->edtNaziv->setText(k->naziv);
    // A unit no longer in Jedinice.txt is kept, so a change does not drop it.
    if (!k->jedinice.isEmpty() && ui->cbxJedinice->findText(k->jedinice, Qt::MatchExactly) < 0)
        ui->cbxJedinice->addItem(k->jedinice);
    IzaberiStavku(ui->cbxJedinice, k->jedinice);
    ui->edtRedosledStampe->setText(k->redosledStampe);
    ui->edtKomentar->setPlainText(k->komentar);
    ui->edtDeltaGranica->setText(k->deltaGranica);
    // Index 1 is '%', and any other kind shows as 'A', the same pair IzPolja writes back.
    ui->cbxDeltaVrsta->setCurrentIndex(k->deltaVrsta == QLatin1String("%") ? 1 : 0);
    ui->edtDeltaDani->setText(k->deltaDani);
    try {
        // The base range is read on this thread at every row change; ADOQMaxMinVrednosti lists it
        // first.
        const QList<DMSifrarnik::Opseg> opsezi = DMSifrarnik::ADOQMaxMinVrednosti(k->sfk);
        DMSifrarnik::Opseg prazan;
        // A channel with no range rows shows empty units instead of "dana". The required-field
        // check then makes the user pick units before a change creates the range.
        prazan.vremeOd.clear();
        prazan.vremeDo.clear();
        polja.Prikazi(opsezi.isEmpty() ? prazan : opsezi.first());
    } catch (const Db::Error& e) {
        // If this read fails, the range fields keep their old values, while the channel fields
        // already show the new row.
        PrijaviGreskuPosla(DatotekaGreske(), QStringLiteral("ADOQMaxMinVrednosti"), greska(e));
    }
}

void TfrmSifrarnikKanala::tvSifrarnikFocusedRecordChanged()
{
    if (pratiFokus)
        PrikaziKanal();
}

void TfrmSifrarnikKanala::btnDisketaClick(int)
{
    // Tracking is off during the refill, so no row of the new set fills the fields. The fields are
    // then cleared, and the focused row, if there is one, is shown.
    const bool prati = pratiFokus;
    pratiFokus = false;
    Osvezi(0);
    pratiFokus = prati;
    OmoguciDodatneVrednosti();
    OcistiPolja();
    PrikaziKanal();
}

void TfrmSifrarnikKanala::cxButton1Click()
{
    OcistiPolja();
    ui->edtKanal->setFocus();
}

bool TfrmSifrarnikKanala::ProveraObaveznihPolja()
{
    // The required fields in the order they are checked. The first one that is empty, or holds
    // only blanks, gets its message and the focus.
    const struct {
        QWidget* polje;
        QString tekst;
        QString poruka;
    } obavezna[] = {
        {polja.edtStarostOd, polja.edtStarostOd->text(), tr("Morate uneti početnu vrednost za starost!")},
        {polja.edtStarostDo, polja.edtStarostDo->text(), tr("Morate uneti krajnju vrednost za starost!")},
        {polja.cbxVremeStarostOd, polja.cbxVremeStarostOd->currentText(),
         tr("Morate uneti jedinicu za vreme za starost!")},
        {polja.cbxVremeStarostDo, polja.cbxVremeStarostDo->currentText(),
         tr("Morate uneti jedinicu za vreme za starost!")},
        {polja.edtZeneOd, polja.edtZeneOd->text(), tr("Morate uneti referentne vrednosti za žene!")},
        {polja.edtZeneDo, polja.edtZeneDo->text(), tr("Morate uneti referentne vrednosti za žene!")},
        {polja.edtMuskarciOd, polja.edtMuskarciOd->text(),
         tr("Morate uneti referentne vrednosti za muškarce!")},
        {polja.edtMuskarciDo, polja.edtMuskarciDo->text(),
         tr("Morate uneti referentne vrednosti za muškarce!")},
    };
    for (const auto& o : obavezna) {
        if (o.tekst.trimmed().isEmpty()) {
            YUMessageDlg(o.poruka, mtWarning, mbOK, 0);
            o.polje->setFocus();
            return false;
        }
    }
    // A delta limit checks nothing without its period, nor a period without a limit.
    const bool granica = !ui->edtDeltaGranica->text().trimmed().isEmpty();
    const bool dani = !ui->edtDeltaDani->text().trimmed().isEmpty();
    // A limit of 20 with no days puts the focus on the days field; both left empty passes.
    if (granica != dani) {
        YUMessageDlg(tr("Za delta proveru unesite i granicu i period u danima (ili ostavite oba prazna)."), mtWarning,
                     mbOK, 0);
        (granica ? ui->edtDeltaDani : ui->edtDeltaGranica)->setFocus();
        return false;
    }
    return true;
}

DMSifrarnik::Kanal TfrmSifrarnikKanala::IzPolja() const
{
    // The channel key stays 0 here; for a change the caller sets it from the focused row.
    DMSifrarnik::Kanal k;
    k.disketa = Disketa();
    k.kanal = ui->edtKanal->text();
    k.skracenica = ui->edtSkracenica->text();
    k.naziv = ui->edtNaziv->text();
    k.jedinice = ui->cbxJedinice->currentText();
    k.redosledStampe = ui->edtRedosledStampe->text();
    k.komentar = ui->edtKomentar->toPlainText();
    k.deltaGranica = ui->edtDeltaGranica->text();
    k.deltaVrsta = ui->cbxDeltaVrsta->currentIndex() == 1 ? QStringLiteral("%") : QStringLiteral("A");
    k.deltaDani = ui->edtDeltaDani->text();
    return k;
}

void TfrmSifrarnikKanala::btnDodajClick()
{
    if (!Dozvola::Sme(Korisnici::Radnja::Sifrarnik))
        return;
    // The checks stop at the first failure, in this order: an add still running, the field checks,
    // the required fields, then Validno.
    if (Zauzeta(ui->btnDodaj) || !unos->ProveriIPredjiNaGrid() || !ProveraObaveznihPolja() || !unos->Validno())
        return;
    pratiFokus = false;
    // F11 is enabled at once; WMChannelAdded sets it again from the number of rows in the list it
    // receives.
    ui->btnDodatneVrednosti->setEnabled(true);
    const DMSifrarnik::Kanal k = IzPolja();
    const DMSifrarnik::Opseg o = polja.Procitaj();
    // The worker adds the channel together with its base range and re-reads its disk set's list.
    // The disk set goes back with the reply for the comparison in Zavrsi.
    Pokreni<Posao>(ui->btnDodaj, std::function<Posao()>([k, o, ko = TSesija::Trenutna().Potpis()] {
        Posao p;
        p.disketa = k.disketa;
        p.ishod = DMSifrarnik::DodajKanal(ko, k, o);
        p.lista = DMSifrarnik::ADOQSifKanFilPoDis(k.disketa);
        return p;
    }), [this](FormWorker::Outcome<Posao> r) { WMChannelAdded(r); });
}

void TfrmSifrarnikKanala::btnIzmeniClick()
{
    if (!Dozvola::Sme(Korisnici::Radnja::Sifrarnik))
        return;
    const DMSifrarnik::Kanal* fokusiran = FokusiraniKanal();
    if (Zauzeta(ui->btnIzmeni) || !fokusiran || !unos->ProveriIPredjiNaGrid() || !ProveraObaveznihPolja() ||
        !unos->Validno())
        return;
    // The grid is locked so no other row can be chosen while the change runs; WMChannelChanged
    // unlocks it.
    ui->tvSifrarnik->setEnabled(false);
    pratiFokus = false;
    DMSifrarnik::Kanal k = IzPolja();
    // The focused row's key picks the channel to write, so the channel number in the fields may
    // change.
    k.sfk = fokusiran->sfk;
    const DMSifrarnik::Opseg o = polja.Procitaj();
    Pokreni<Posao>(ui->btnIzmeni, std::function<Posao()>([k, o, ko = TSesija::Trenutna().Potpis()] {
        Posao p;
        p.disketa = k.disketa;
        p.ishod = DMSifrarnik::IzmeniKanal(ko, k, o);
        p.lista = DMSifrarnik::ADOQSifKanFilPoDis(k.disketa);
        return p;
    }), [this, fokus = k.sfk](FormWorker::Outcome<Posao> r) { WMChannelChanged(r, fokus); });
}

// Shows the list a job read when it belongs to the disk set checked now, and re-reads the current
// set otherwise. A failed job is logged and the list re-read. Only Duplikat and NePostoji produce
// a message.
void TfrmSifrarnikKanala::Zavrsi(const FormWorker::Outcome<Posao>& o, const QString& posao, qint64 fokus)
{
    if (!o.ok()) {
        PrijaviGreskuPosla(DatotekaGreske(), posao, o.error);
        Osvezi(fokus);
        return;
    }
    if (o.value->disketa == Disketa())
        PopuniListu(o.value->lista, fokus);
    else
        Osvezi(fokus);
    switch (o.value->ishod) {
    case DMSifrarnik::Ishod::Duplikat:
        // fokus 0 marks an add, and any other value is the key of the changed channel; this picks
        // the duplicate message.
        YUMessageDlg(fokus == 0 ? tr("Kanal na toj disketi već postoji! Molim vas promenite kanal.")
                                : tr("Uneli ste kanal koji već postoji! Molim vas promenite broj kanala."),
                     mtWarning, mbOK, 0);
        break;
    case DMSifrarnik::Ishod::NePostoji:
        YUMessageDlg(tr("Kanal koji menjate više ne postoji, promena nije upisana."), mtWarning, mbOK, 0);
        break;
    default:
        break;
    }
}

void TfrmSifrarnikKanala::WMChannelAdded(const FormWorker::Outcome<Posao>& o)
{
    Zavrsi(o, QStringLiteral("TDodajThread"), 0);
    OmoguciDodatneVrednosti();
    ui->edtKanal->setFocus();
    // An add and a change can run at the same time, so tracking resumes only when the other job is
    // not still running.
    pratiFokus = !Zauzeta(ui->btnIzmeni);
}

void TfrmSifrarnikKanala::WMChannelChanged(const FormWorker::Outcome<Posao>& o, qint64 fokus)
{
    Zavrsi(o, QStringLiteral("TIzmeniThread"), fokus);
    ui->tvSifrarnik->setEnabled(true);
    ui->edtKanal->setFocus();
    pratiFokus = !Zauzeta(ui->btnDodaj);
}

void TfrmSifrarnikKanala::btnBrisiClick()
{
    if (!Dozvola::Sme(Korisnici::Radnja::Sifrarnik))
        return;
    const DMSifrarnik::Kanal* k = FokusiraniKanal();
    if (!k)
        return;
    // The day's results on the channel stay and are archived under its number; the user
    // learns how many before they leave the main window's lists.
    qint64 rezultata = 0;
    // The count is read on this thread before the question, and a failure here cancels the delete.
    try {
        rezultata = DMSifrarnik::BrojRezultata(k->sfk);
    } catch (const Db::Error& e) {
        PrijaviGreskuPosla(DatotekaGreske(), QStringLiteral("ADOQBrojRezultataKanala"), greska(e));
        return;
    }
    // With 12 results, a paragraph naming 12 comes before the question; with none, only the
    // question is asked.
    const QString oRezultatima =
        rezultata > 0 ? tr("Rezultata na ovom kanalu u radnom danu: %1. Oni ostaju sačuvani i biće "
                                       "arhivirani sa brojem kanala, ali se više neće videti u glavnom prozoru.")
                                .arg(rezultata) +
                            QLatin1Char('\r')
                      : QString();
    if (YUMessageDlg(tr("Ovim ćete obrisati kanal: ") + k->kanal + QStringLiteral(".") +
                         QLatin1Char('\r') + oRezultatima + tr("Da li ste sigurni?"),
                     mtWarning, mbYes | mbNo, 0, mbNo) != mrYes)
        return;
    // The delete may wait for the intake's lock: on its own thread, the window busy.
    Pokreni<bool>(
        ui->btnBrisi,
        std::function<bool()>([sfk = k->sfk, ko = TSesija::Trenutna().Potpis()] {
            // The key was captured at the click, so a later change of focus does not change which
            // channel is deleted.
            DMSifrarnik::BrisiKanal(ko, sfk);
            return true;
        }),
        [this](const FormWorker::Outcome<bool>& o) { WMChannelDeleted(o); });
}

void TfrmSifrarnikKanala::WMChannelDeleted(const FormWorker::Outcome<bool>& o)
{
    // The list is re-read even after a failure, with tracking off during the refill; the fields
    // are then cleared.
    if (!o.ok())
        PrijaviGreskuPosla(DatotekaGreske(), QStringLiteral("ADOQBrisanjeKanala"), o.error);
    const bool prati = pratiFokus;
    pratiFokus = false;
    Osvezi(0);
    pratiFokus = prati;
    OmoguciDodatneVrednosti();
    OcistiPolja();
}

void TfrmSifrarnikKanala::btnDodatneVrednostiClick()
{
    const DMSifrarnik::Kanal* k = FokusiraniKanal();
    // Without a focused channel, F11 does nothing.
    if (!k)
        return;
    dodatne->Prikazi(k->sfk, k->naziv);
}

bool TfrmSifrarnikKanala::ZatvoriAkoMoze()
{
    // The commands stay off while MozeDaSeZatvori decides, so no command can start during the
    // check.
    ui->pnlKomande->setEnabled(false);
    const bool moze = MozeDaSeZatvori();
    if (moze)
        QDialog::done(QDialog::Rejected);
    ui->pnlKomande->setEnabled(true);
    // Zatvoren is emitted only after the dialog has finished.
    if (moze)
        emit Zatvoren();
    return moze;
}

void TfrmSifrarnikKanala::reject()
{
    // Escape and the title-bar close take the same path as the Zatvori button.
    ZatvoriAkoMoze();
}
