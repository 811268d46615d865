#include "reference/UDodatneVrednosti.h"

#include "YUDlg.h"
#include "archiving/UPorukaPriZatvaranju.h"
#include "ui_UDodatneVrednosti.h"

#include <QCloseEvent>
#include <QStandardItemModel>

namespace {
const QString kPoslednji = QStringLiteral("Mora postojati bar jedna vrednost za tu analizu!");

QStringList redOpsega(const DMSifrarnik::Opseg& o)
{
    return {o.starostOd, o.vremeOd, o.starostDo, o.vremeDo, o.zeneOd, o.zeneDo, o.muskarciOd, o.muskarciDo};
}
} // namespace

TfrmDodatneVrednosti::TfrmDodatneVrednosti(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::TfrmDodatneVrednosti>())
{
    ui->setupUi(this);
    setFixedSize(size());
    model = new QStandardItemModel(0, 8, this);
    model->setHorizontalHeaderLabels({QStringLiteral("Starost od"), QStringLiteral("Jedinica vremena"),
                                      QStringLiteral("Starost do"), QStringLiteral("Jedinica vremena"),
                                      QStringLiteral("Žene min"), QStringLiteral("Žene max"),
                                      QStringLiteral("Muškarci min"), QStringLiteral("Muškarci max")});
    ui->tvDodatneVrednosti->setModel(model);
    connect(ui->tvDodatneVrednosti->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmDodatneVrednosti::tvDodatneVrednostiFocusedRecordChanged);
    connect(ui->tvDodatneVrednosti, &QTableView::clicked, this,
            &TfrmDodatneVrednosti::tvDodatneVrednostiFocusedRecordChanged);

    polja = TPoljaOpsega::Nadji(this);
    unos = new TUnosPolja(this,
                          {ui->edtStarostOd, ui->cbxVremeStarostOd, ui->edtStarostDo, ui->cbxVremeStarostDo,
                           ui->edtZeneOd, ui->edtZeneDo, ui->edtMuskarciOd, ui->edtMuskarciDo},
                          ui->tvDodatneVrednosti);
    for (QLineEdit* e : polja.Brojevi())
        unos->Proveravaj(e, TUnosPolja::Provera::RealanBroj);

    connect(ui->btnPrethodni, &QPushButton::clicked, this, &TfrmDodatneVrednosti::btnPrethodniClick);
    connect(ui->btnSledeci, &QPushButton::clicked, this, &TfrmDodatneVrednosti::btnSledeciClick);
    connect(ui->btnIzmeni, &QPushButton::clicked, this, &TfrmDodatneVrednosti::btnIzmeniClick);
    connect(ui->btnDodaj, &QPushButton::clicked, this, &TfrmDodatneVrednosti::btnDodajClick);
    connect(ui->cxButton1, &QPushButton::clicked, this, &TfrmDodatneVrednosti::cxButton1Click);
    connect(ui->btnBrisi, &QPushButton::clicked, this, &TfrmDodatneVrednosti::btnBrisiClick);
    connect(ui->btnZatvori, &QPushButton::clicked, this, &TfrmDodatneVrednosti::ZatvoriAkoMoze);
    PoveziTastere(this, {{Qt::Key_F5, ui->btnPrethodni},
                         {Qt::Key_F6, ui->btnSledeci},
                         {Qt::Key_F7, ui->btnIzmeni},
                         {Qt::Key_F8, ui->btnDodaj},
                         {Qt::Key_F9, ui->cxButton1},
                         {Qt::Key_F10, ui->btnBrisi}});
    BezPodrazumevanogDugmeta(this);
}

TfrmDodatneVrednosti::~TfrmDodatneVrednosti() = default;

void TfrmDodatneVrednosti::Prikazi(qint64 kanal, const QString& naziv)
{
    sfk = kanal;
    ui->lblNazivKanala->setText(naziv);
    pratiFokus = false;
    Osvezi(0);
    polja.Ocisti();
    pratiFokus = true;
    CentrirajNaEkranu(this);
    open();
    ui->edtStarostOd->setFocus();
}

void TfrmDodatneVrednosti::Osvezi(qint64 fokus)
{
    try {
        PopuniListu(DMSifrarnik::ADOQMaxMinVrednosti(sfk), fokus);
    } catch (const Db::Error& e) {
        PopuniListu({}, 0);
        PrijaviGreskuPosla(DatotekaGreske(), QStringLiteral("ADOQMaxMinVrednosti"),
                           e.message());
    }
}

void TfrmDodatneVrednosti::PopuniListu(const QList<DMSifrarnik::Opseg>& lista, qint64 fokus)
{
    opsezi = lista;
    QList<QStringList> redovi;
    QList<qint64> kljucevi;
    for (const DMSifrarnik::Opseg& o : lista) {
        redovi << redOpsega(o);
        kljucevi << o.maxCdi;
    }
    PopuniGrid(ui->tvDodatneVrednosti, model, redovi, kljucevi, fokus);
}

void TfrmDodatneVrednosti::tvDodatneVrednostiFocusedRecordChanged()
{
    const int red = FokusiraniRed(ui->tvDodatneVrednosti);
    if (!pratiFokus || red < 0 || red >= opsezi.size())
        return;
    polja.Prikazi(opsezi[red]);
}

void TfrmDodatneVrednosti::btnPrethodniClick()
{
    PomeriFokus(ui->tvDodatneVrednosti, -1);
}

void TfrmDodatneVrednosti::btnSledeciClick()
{
    PomeriFokus(ui->tvDodatneVrednosti, 1);
}

void TfrmDodatneVrednosti::cxButton1Click()
{
    polja.Ocisti();
    ui->edtStarostOd->setFocus();
}

void TfrmDodatneVrednosti::btnDodajClick()
{
    if (dodavanje || !unos->ProveriIPredjiNaGrid() || !unos->Validno())
        return;
    dodavanje = true;
    ui->btnDodaj->setEnabled(false);
    pratiFokus = false;
    DMSifrarnik::Opseg o = polja.Procitaj();
    o.sfk = sfk;
    PokreniPosao<Posao>(this, [o] {
        Posao p;
        p.ishod = DMSifrarnik::DodajOpseg(o);
        p.lista = DMSifrarnik::ADOQMaxMinVrednosti(o.sfk);
        return p;
    }, [this](FormWorker::Outcome<Posao> r) { WMRangeAdded(r); });
}

void TfrmDodatneVrednosti::btnIzmeniClick()
{
    const int red = FokusiraniRed(ui->tvDodatneVrednosti);
    if (menjanje || red < 0 || red >= opsezi.size() || !unos->ProveriIPredjiNaGrid() || !unos->Validno())
        return;
    menjanje = true;
    ui->btnIzmeni->setEnabled(false);
    pratiFokus = false;
    DMSifrarnik::Opseg o = polja.Procitaj();
    o.sfk = sfk;
    o.maxCdi = opsezi[red].maxCdi;
    PokreniPosao<Posao>(this, [o] {
        Posao p;
        p.ishod = DMSifrarnik::IzmeniOpseg(o);
        p.lista = DMSifrarnik::ADOQMaxMinVrednosti(o.sfk);
        return p;
    }, [this, fokus = o.maxCdi](FormWorker::Outcome<Posao> r) { WMRangeChanged(r, fokus); });
}

bool TfrmDodatneVrednosti::Zavrsi(const FormWorker::Outcome<Posao>& o, const QString& posao, qint64 fokus)
{
    if (!o.ok()) {
        PrijaviGreskuPosla(DatotekaGreske(), posao, o.error);
        Osvezi(fokus);
        return false;
    }
    PopuniListu(o.value->lista, fokus);
    if (o.value->ishod == DMSifrarnik::Ishod::NePostoji)
        YUMessageDlg(QStringLiteral("Opseg ili kanal više ne postoji, promena nije upisana."), mtWarning, mbOK, 0);
    return true;
}

void TfrmDodatneVrednosti::WMRangeAdded(const FormWorker::Outcome<Posao>& o)
{
    Zavrsi(o, QStringLiteral("TDodajThread"), 0);
    pratiFokus = true;
    ui->edtStarostOd->setFocus();
    ui->btnDodaj->setEnabled(true);
    dodavanje = false;
}

void TfrmDodatneVrednosti::WMRangeChanged(const FormWorker::Outcome<Posao>& o, qint64 fokus)
{
    Zavrsi(o, QStringLiteral("TIzmeniThread"), fokus);
    pratiFokus = true;
    ui->edtStarostOd->setFocus();
    ui->btnIzmeni->setEnabled(true);
    menjanje = false;
}

void TfrmDodatneVrednosti::btnBrisiClick()
{
    const int red = FokusiraniRed(ui->tvDodatneVrednosti);
    if (red < 0 || red >= opsezi.size())
        return;
    if (YUMessageDlg(QStringLiteral("Da li ste sigurni?"), mtWarning, mbYes | mbNo, 0, mbNo) != mrYes)
        return;
    if (opsezi.size() < 2) {
        YUMessageDlg(kPoslednji, mtWarning, mbOK, 0);
        return;
    }
    // The delete may wait for the intake's lock: on its own thread, the window busy.
    PokreniZauzeto<DMSifrarnik::Ishod>(
        this, ui->btnBrisi, [maxCdi = opsezi[red].maxCdi] { return DMSifrarnik::BrisiOpseg(maxCdi); },
        [this](const FormWorker::Outcome<DMSifrarnik::Ishod>& o) { WMRangeDeleted(o); });
}

void TfrmDodatneVrednosti::WMRangeDeleted(const FormWorker::Outcome<DMSifrarnik::Ishod>& o)
{
    if (!o.ok())
        PrijaviGreskuPosla(DatotekaGreske(), QStringLiteral("ADOQDeleteMAX"), o.error);
    else if (*o.value == DMSifrarnik::Ishod::PoslednjiOpseg)
        YUMessageDlg(kPoslednji, mtWarning, mbOK, 0);
    // The fields keep their values.
    const bool prati = pratiFokus;
    pratiFokus = false;
    Osvezi(0);
    pratiFokus = prati;
}

bool TfrmDodatneVrednosti::ZatvoriAkoMoze()
{
    if (Zauzet()) {
        YUMessageDlg(QStringLiteral("Prozor ne moze da se zatvori trenutno, molim vas sacekajte!"), mtInformation,
                     mbOK, 0);
        return false;
    }
    QDialog::done(QDialog::Rejected);
    return true;
}

void TfrmDodatneVrednosti::reject()
{
    ZatvoriAkoMoze();
}

void TfrmDodatneVrednosti::closeEvent(QCloseEvent* event)
{
    event->ignore();
    ZatvoriAkoMoze();
}
