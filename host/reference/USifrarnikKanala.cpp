#include "reference/USifrarnikKanala.h"

#include "YUDlg.h"
#include "archiving/UPorukaPriZatvaranju.h"
#include "reference/UDodatneVrednosti.h"
#include "reference/UProveraUnosa.h"
#include "ui_USifrarnikKanala.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QStandardItemModel>

namespace {
QString greska(const Db::Error& e)
{
    return e.message();
}
} // namespace

TfrmSifrarnikKanala::TfrmSifrarnikKanala(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::TfrmSifrarnikKanala>())
{
    ui->setupUi(this);
    setFixedSize(size());
    model = new QStandardItemModel(0, 7, this);
    model->setHorizontalHeaderLabels({QStringLiteral("Kanal"), QStringLiteral("Skraćenica"), QStringLiteral("Naziv"),
                                      QStringLiteral("Komentar"), QStringLiteral("Jedinice"), QStringLiteral("Disketa"),
                                      QStringLiteral("Redosled štampe")});
    ui->tvSifrarnik->setModel(model);
    connect(ui->tvSifrarnik->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmSifrarnikKanala::tvSifrarnikFocusedRecordChanged);
    connect(ui->tvSifrarnik, &QTableView::clicked, this, &TfrmSifrarnikKanala::tvSifrarnikFocusedRecordChanged);

    polja = TPoljaOpsega::Nadji(this);
    unos = new TUnosPolja(this,
                          {ui->edtKanal, ui->edtSkracenica, ui->edtNaziv, ui->cbxJedinice, ui->edtRedosledStampe,
                           ui->edtStarostOd, ui->cbxVremeStarostOd, ui->edtStarostDo, ui->cbxVremeStarostDo,
                           ui->edtZeneOd, ui->edtZeneDo, ui->edtMuskarciOd, ui->edtMuskarciDo, ui->edtKomentar},
                          ui->tvSifrarnik);
    unos->Proveravaj(ui->edtKanal, TUnosPolja::Provera::CeoBroj);
    unos->Proveravaj(ui->edtRedosledStampe, TUnosPolja::Provera::RealanBroj);
    for (QLineEdit* e : polja.Brojevi())
        unos->Proveravaj(e, TUnosPolja::Provera::RealanBroj);

    const QToolButton* diskete[] = {ui->btnDisketa1, ui->btnDisketa2, ui->btnDisketa3, ui->btnDisketa4};
    for (int i = 0; i < 4; ++i)
        connect(diskete[i], &QToolButton::clicked, this, [this, i] { btnDisketaClick(i + 1); });
    connect(ui->btnPrethodni, &QPushButton::clicked, this, &TfrmSifrarnikKanala::btnPrethodniClick);
    connect(ui->btnSledeci, &QPushButton::clicked, this, &TfrmSifrarnikKanala::btnSledeciClick);
    connect(ui->btnIzmeni, &QPushButton::clicked, this, &TfrmSifrarnikKanala::btnIzmeniClick);
    connect(ui->btnDodaj, &QPushButton::clicked, this, &TfrmSifrarnikKanala::btnDodajClick);
    connect(ui->cxButton1, &QPushButton::clicked, this, &TfrmSifrarnikKanala::cxButton1Click);
    connect(ui->btnBrisi, &QPushButton::clicked, this, &TfrmSifrarnikKanala::btnBrisiClick);
    connect(ui->btnDodatneVrednosti, &QPushButton::clicked, this, &TfrmSifrarnikKanala::btnDodatneVrednostiClick);
    connect(ui->btnZatvori, &QPushButton::clicked, this, &TfrmSifrarnikKanala::ZatvoriAkoMoze);
    // The code list report; F11 belongs to the reference ranges.
    connect(ui->btnStampa, &QPushButton::clicked, this, &TfrmSifrarnikKanala::StampajSifrarnik);
    PoveziTastere(this, {{Qt::Key_F5, ui->btnPrethodni},
                         {Qt::Key_F6, ui->btnSledeci},
                         {Qt::Key_F7, ui->btnIzmeni},
                         {Qt::Key_F8, ui->btnDodaj},
                         {Qt::Key_F9, ui->cxButton1},
                         {Qt::Key_F10, ui->btnBrisi},
                         {Qt::Key_F11, ui->btnDodatneVrednosti},
                         {Qt::Key_F12, ui->btnStampa}});
    BezPodrazumevanogDugmeta(this);

    dodatne = new TfrmDodatneVrednosti(this);
    // The base range may have changed there.
    connect(dodatne, &QDialog::finished, this, [this] {
        if (!menjanje)
            PrikaziKanal();
    });
    OcistiPolja();
}

TfrmSifrarnikKanala::~TfrmSifrarnikKanala() = default;

int TfrmSifrarnikKanala::Disketa() const
{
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
    if (!event->spontaneous())
        FormShow();
}

void TfrmSifrarnikKanala::FormShow()
{
    ui->pnlKomande->setEnabled(false);
    pratiFokus = false;
    listaOtvorena = false;
    UcitajJedinice();
    const int disketa = Disketa();
    PokreniPosao<Posao>(this, [disketa] {
        Posao p;
        p.disketa = disketa;
        p.lista = DMSifrarnik::ADOQSifKanFilPoDis(disketa);
        return p;
    }, [this](FormWorker::Outcome<Posao> o) { WMChannelsOpened(o); });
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
    const QString folder = QFileInfo(putanja).absolutePath() + QLatin1Char('/');
    YUMessageDlg((odbijeno.isEmpty() ? QStringLiteral("Datoteka ") + folder + QStringLiteral("Jedinice.txt") +
                                           QStringLiteral(" ne postoji!")
                                     : odbijeno) +
                     QLatin1Char('\r') +
                     QStringLiteral("Nećete moći unositi jedinice, kreirajte fajl, i unesite ih."),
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
    kanali = lista;
    QList<QStringList> redovi;
    QList<qint64> kljucevi;
    for (const DMSifrarnik::Kanal& k : lista) {
        redovi << QStringList{k.kanal, k.skracenica, k.naziv, k.komentar, k.jedinice, QString::number(k.disketa),
                              k.redosledStampe};
        kljucevi << k.sfk;
    }
    PopuniGrid(ui->tvSifrarnik, model, redovi, kljucevi, fokus);
    PodesiKolone();
}

void TfrmSifrarnikKanala::PodesiKolone()
{
    QTableView* grid = ui->tvSifrarnik;
    grid->resizeColumnsToContents();
    // Every name is read whole, and a list of short names still leaves room for a long one
    // typed next; a comment of several lines is read in its field, so its column stays modest.
    const int znak = grid->fontMetrics().averageCharWidth();
    grid->setColumnWidth(kKolonaNaziva, qMax(grid->columnWidth(kKolonaNaziva), 36 * znak));
    grid->setColumnWidth(kKolonaKomentara, qMin(grid->columnWidth(kKolonaKomentara), 30 * znak));
}

void TfrmSifrarnikKanala::OmoguciDodatneVrednosti()
{
    ui->btnDodatneVrednosti->setEnabled(!kanali.isEmpty());
}

const DMSifrarnik::Kanal* TfrmSifrarnikKanala::FokusiraniKanal() const
{
    const int red = FokusiraniRed(ui->tvSifrarnik);
    return red >= 0 && red < kanali.size() ? &kanali[red] : nullptr;
}

void TfrmSifrarnikKanala::OcistiPolja()
{
    ui->edtKanal->setText(QStringLiteral("0"));
    ui->edtSkracenica->clear();
    ui->edtNaziv->clear();
    ui->edtKomentar->clear();
    ui->cbxJedinice->setCurrentIndex(ui->cbxJedinice->count() > 0 ? 0 : -1);
    ui->edtRedosledStampe->setText(QStringLiteral("1"));
    polja.Ocisti();
}

void TfrmSifrarnikKanala::PrikaziKanal()
{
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
    try {
        const QList<DMSifrarnik::Opseg> opsezi = DMSifrarnik::ADOQMaxMinVrednosti(k->sfk);
        DMSifrarnik::Opseg prazan;
        prazan.vremeOd.clear();
        prazan.vremeDo.clear();
        polja.Prikazi(opsezi.isEmpty() ? prazan : opsezi.first());
    } catch (const Db::Error& e) {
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
    const bool prati = pratiFokus;
    pratiFokus = false;
    Osvezi(0);
    pratiFokus = prati;
    OmoguciDodatneVrednosti();
    OcistiPolja();
    PrikaziKanal();
}

void TfrmSifrarnikKanala::btnPrethodniClick()
{
    PomeriFokus(ui->tvSifrarnik, -1);
}

void TfrmSifrarnikKanala::btnSledeciClick()
{
    PomeriFokus(ui->tvSifrarnik, 1);
}

void TfrmSifrarnikKanala::cxButton1Click()
{
    OcistiPolja();
    ui->edtKanal->setFocus();
}

bool TfrmSifrarnikKanala::ProveraObaveznihPolja()
{
    const struct {
        QWidget* polje;
        QString tekst;
        QString poruka;
    } obavezna[] = {
        {polja.edtStarostOd, polja.edtStarostOd->text(), QStringLiteral("Morate uneti pocetnu vrednost za starost!")},
        {polja.edtStarostDo, polja.edtStarostDo->text(), QStringLiteral("Morate uneti krajnju vrednost za starost!")},
        {polja.cbxVremeStarostOd, polja.cbxVremeStarostOd->currentText(),
         QStringLiteral("Morate uneti jedinicu za vreme za starost!")},
        {polja.cbxVremeStarostDo, polja.cbxVremeStarostDo->currentText(),
         QStringLiteral("Morate uneti jedinicu za vreme za starost!")},
        {polja.edtZeneOd, polja.edtZeneOd->text(), QStringLiteral("Morate uneti referentne vrednosti za zene!")},
        {polja.edtZeneDo, polja.edtZeneDo->text(), QStringLiteral("Morate uneti referentne vrednosti za zene!")},
        {polja.edtMuskarciOd, polja.edtMuskarciOd->text(),
         QStringLiteral("Morate uneti referentne vrednosti za muskarce!")},
        {polja.edtMuskarciDo, polja.edtMuskarciDo->text(),
         QStringLiteral("Morate uneti referentne vrednosti za muskarce!")},
    };
    for (const auto& o : obavezna) {
        if (o.tekst.trimmed().isEmpty()) {
            YUMessageDlg(o.poruka, mtWarning, mbOK, 0);
            o.polje->setFocus();
            return false;
        }
    }
    return true;
}

DMSifrarnik::Kanal TfrmSifrarnikKanala::IzPolja() const
{
    DMSifrarnik::Kanal k;
    k.disketa = Disketa();
    k.kanal = ui->edtKanal->text();
    k.skracenica = ui->edtSkracenica->text();
    k.naziv = ui->edtNaziv->text();
    k.jedinice = ui->cbxJedinice->currentText();
    k.redosledStampe = ui->edtRedosledStampe->text();
    k.komentar = ui->edtKomentar->toPlainText();
    return k;
}

void TfrmSifrarnikKanala::btnDodajClick()
{
    if (dodavanje || !unos->ProveriIPredjiNaGrid() || !ProveraObaveznihPolja() || !unos->Validno())
        return;
    dodavanje = true;
    ui->btnDodaj->setEnabled(false);
    pratiFokus = false;
    ui->btnDodatneVrednosti->setEnabled(true);
    const DMSifrarnik::Kanal k = IzPolja();
    const DMSifrarnik::Opseg o = polja.Procitaj();
    PokreniPosao<Posao>(this, [k, o] {
        Posao p;
        p.disketa = k.disketa;
        p.ishod = DMSifrarnik::DodajKanal(k, o);
        p.lista = DMSifrarnik::ADOQSifKanFilPoDis(k.disketa);
        return p;
    }, [this](FormWorker::Outcome<Posao> r) { WMChannelAdded(r); });
}

void TfrmSifrarnikKanala::btnIzmeniClick()
{
    const DMSifrarnik::Kanal* fokusiran = FokusiraniKanal();
    if (menjanje || !fokusiran || !unos->ProveriIPredjiNaGrid() || !ProveraObaveznihPolja() || !unos->Validno())
        return;
    menjanje = true;
    ui->btnIzmeni->setEnabled(false);
    ui->tvSifrarnik->setEnabled(false);
    pratiFokus = false;
    DMSifrarnik::Kanal k = IzPolja();
    k.sfk = fokusiran->sfk;
    const DMSifrarnik::Opseg o = polja.Procitaj();
    PokreniPosao<Posao>(this, [k, o] {
        Posao p;
        p.disketa = k.disketa;
        p.ishod = DMSifrarnik::IzmeniKanal(k, o);
        p.lista = DMSifrarnik::ADOQSifKanFilPoDis(k.disketa);
        return p;
    }, [this, fokus = k.sfk](FormWorker::Outcome<Posao> r) { WMChannelChanged(r, fokus); });
}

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
        YUMessageDlg(fokus == 0 ? QStringLiteral("Kanal na toj disketi već postoji! Molim vas promenite kanal.")
                                : QStringLiteral("Uneli ste kanal koji već postoji! Molim vas promenite broj kanala."),
                     mtWarning, mbOK, 0);
        break;
    case DMSifrarnik::Ishod::NePostoji:
        YUMessageDlg(QStringLiteral("Kanal koji menjate više ne postoji, promena nije upisana."), mtWarning, mbOK, 0);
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
    ui->btnDodaj->setEnabled(true);
    dodavanje = false;
    pratiFokus = !menjanje;
}

void TfrmSifrarnikKanala::WMChannelChanged(const FormWorker::Outcome<Posao>& o, qint64 fokus)
{
    Zavrsi(o, QStringLiteral("TIzmeniThread"), fokus);
    ui->tvSifrarnik->setEnabled(true);
    ui->edtKanal->setFocus();
    ui->btnIzmeni->setEnabled(true);
    menjanje = false;
    pratiFokus = !dodavanje;
}

void TfrmSifrarnikKanala::btnBrisiClick()
{
    const DMSifrarnik::Kanal* k = FokusiraniKanal();
    if (!k)
        return;
    // The day's results on the channel stay and are archived under its number; the user
    // learns how many before they leave the main window's lists.
    qint64 rezultata = 0;
    try {
        rezultata = DMSifrarnik::BrojRezultata(k->sfk);
    } catch (const Db::Error& e) {
        PrijaviGreskuPosla(DatotekaGreske(), QStringLiteral("ADOQBrojRezultataKanala"), greska(e));
        return;
    }
    const QString oRezultatima =
        rezultata > 0 ? QStringLiteral("Rezultata na ovom kanalu u radnom danu: %1. Oni ostaju sačuvani i biće "
                                       "arhivirani sa brojem kanala, ali se više neće videti u glavnom prozoru.")
                                .arg(rezultata) +
                            QLatin1Char('\r')
                      : QString();
    if (YUMessageDlg(QStringLiteral("Ovim cete obrisati kanal: ") + k->kanal + QStringLiteral(".") +
                         QLatin1Char('\r') + oRezultatima + QStringLiteral("Da li ste sigurni?"),
                     mtWarning, mbYes | mbNo, 0, mbNo) != mrYes)
        return;
    // The delete may wait for the intake's lock: on its own thread, the window busy.
    PokreniZauzeto<bool>(
        this, ui->btnBrisi,
        [sfk = k->sfk] {
            DMSifrarnik::BrisiKanal(sfk);
            return true;
        },
        [this](const FormWorker::Outcome<bool>& o) { WMChannelDeleted(o); });
}

void TfrmSifrarnikKanala::WMChannelDeleted(const FormWorker::Outcome<bool>& o)
{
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
    if (!k)
        return;
    dodatne->Prikazi(k->sfk, k->naziv);
}

bool TfrmSifrarnikKanala::ZatvoriAkoMoze()
{
    ui->pnlKomande->setEnabled(false);
    if (Zauzet()) {
        YUMessageDlg(QStringLiteral("Prozor ne moze da se zatvori trenutno, molim vas sacekajte!"), mtInformation,
                     mbOK, 0);
        ui->pnlKomande->setEnabled(true);
        return false;
    }
    QDialog::done(QDialog::Rejected);
    ui->pnlKomande->setEnabled(true);
    emit Zatvoren();
    return true;
}

void TfrmSifrarnikKanala::reject()
{
    ZatvoriAkoMoze();
}

void TfrmSifrarnikKanala::closeEvent(QCloseEvent* event)
{
    event->ignore();
    ZatvoriAkoMoze();
}
