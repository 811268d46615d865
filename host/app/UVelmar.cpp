#include "app/UVelmar.h"

#include "ui_UVelmar.h"

#include "AtomicFile.h"
#include "DbConnection.h"
#include "ErrorLog.h"
#include "ProgramFolder.h"
#include "RegionalFormat.h"
#include "archiving/UArhiviranjeProgress.h"
#include "archiving/UDMPrebacivanjeUArhivu.h"
#include "database/UCitanjeModela.h"
#include "database/UDataModule.h"
#include "database/UDatotekeBaze.h"
#include "intake/UGlobal.h"
#include "intake/UObradaPrimljenogKodaThread.h"
#include "archiving/UPorukaPriZatvaranju.h"
#include "intake/UPrijemIzBuffera.h"
#include "intake/UProcesPrijemnika.h"
#include "app/USamoJednaInstanca.h"
#include "YUDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScopedValueRollback>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSystemTrayIcon>
#include <QTime>
#include <QTimer>

#include <exception>

TfrmMain* frmMain = nullptr;

// The pictures are compiled into the static library: register them before the first use.
static void ucitajSlike()
{
    Q_INIT_RESOURCE(velmar);
}

namespace {
const QString kZaStampu = QStringLiteral("Za štampu");
const QString kPatVred = QStringLiteral("Patološke vrednosti");
const QString kVreme = QStringLiteral("Vreme");
const QString kKljucStavke = QStringLiteral("SRT_CdiStavkeRezulataTestova");
const QString kKljucZaglavlja = QStringLiteral("ZRT_CdiZaglavljeRezultataTestova");
const QString kDatumRodjenja = QStringLiteral("PAC_VldDatumRodjenja");

QDate isoDatum(const QVariant& v)
{
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

void pustiPoruke()
{
    QCoreApplication::processEvents();
}

// Columns of a model by field name; -1 when the model has no such field.
int kolona(const QSqlQueryModel* model, const QString& field)
{
    return model->record().indexOf(field);
}
} // namespace

// ---------------------------------------------------------------------------------------
// Models and drawing

QVariant TPacijentiModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole && index.column() == kolona(this, kDatumRodjenja)) {
        const QVariant v = QSqlQueryModel::data(index, role);
        const QDate d = isoDatum(v);
        return d.isValid() ? QVariant(kratakDatum(d)) : v;
    }
    return QSqlQueryModel::data(index, role);
}

QVariant TRezultatiModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == PatVredRole) {
        const int c = kolona(this, kPatVred);
        return c < 0 ? QVariant() : QSqlQueryModel::data(this->index(index.row(), c), Qt::DisplayRole);
    }
    const int c = index.column();
    if (c == kolona(this, kZaStampu)) {
        if (role == Qt::CheckStateRole)
            return QSqlQueryModel::data(index, Qt::DisplayRole).toInt() != 0 ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole)
            return {};
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
    } else if (c == kolona(this, kVreme)) {
        // The column is narrow: the time of day, the whole stamp as the tip.
        if (role == Qt::DisplayRole)
            return QSqlQueryModel::data(index, role).toString().mid(11, 8);
        if (role == Qt::ToolTipRole)
            return QSqlQueryModel::data(index, Qt::DisplayRole);
    }
    return QSqlQueryModel::data(index, role);
}

TRezultatiDelegate::Izgled TRezultatiDelegate::IzgledReda(const QVariant& patVred, bool selected)
{
    static const QColor red(255, 0, 0), blue(0, 0, 255), aqua(0, 255, 255);
    const QString v = patVred.toString();
    if (v == QLatin1String("p") || v == QLatin1String("H"))
        return {true, selected ? aqua : red};
    if (v == QLatin1String("L"))
        return {true, selected ? aqua : blue};
    return {false, selected ? QColor(Qt::white) : QColor(Qt::black)};
}

void TRezultatiDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const Izgled izgled = IzgledReda(index.data(TRezultatiModel::PatVredRole),
                                     option->state.testFlag(QStyle::State_Selected));
    if (izgled.bold)
        option->font.setBold(true);
    option->palette.setColor(QPalette::Text, izgled.boja);
    option->palette.setColor(QPalette::HighlightedText, izgled.boja);
}

// ---------------------------------------------------------------------------------------
// ComPort1

QByteArray TComPort1::PodrazumevaniIni()
{
    return QByteArrayLiteral("[ComPort1]\r\nPort=COM1\r\nBaudRate=9600\r\nStopBits=1\r\n"
                             "DataBits=8\r\nParity=None\r\nFlowControl=None\r\n");
}

void TComPort1::Ucitaj(const QString& path)
{
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        ini = f.readAll();
}

bool TComPort1::Snimi(const QString& path) const
{
    const QByteArray sadrzaj = ini.isEmpty() ? PodrazumevaniIni() : ini;
    QFile postojeci(path);
    if (postojeci.open(QIODevice::ReadOnly) && postojeci.readAll() == sadrzaj)
        return true; // the same settings: the file stays as it is
    return AtomicFile::write(path, sadrzaj);
}

// ---------------------------------------------------------------------------------------
// The window

TfrmMain::TfrmMain(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TfrmMain>())
    , prijemnik(std::make_unique<TProcesPrijemnika>())
{
    if (!frmMain)
        frmMain = this;
    ucitajSlike();
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(742, 513);

    // The widest caption, "dodatnih analiza", is a few pixels wider than its button leaves
    // for text: set a little tighter rather than cut.
    QFont uze = ui->btnDodatneAnal->font();
    uze.setLetterSpacing(QFont::PercentageSpacing, 97);
    ui->btnDodatneAnal->setFont(uze);
    // The line break of this hint is a carriage return, which the form file cannot keep.
    for (QToolButton* b : {ui->btnDisketa1, ui->btnDisketa2, ui->btnDisketa3, ui->btnDisketa4})
        b->setToolTip(QStringLiteral("Kliknite odredenu disketu \rza odredeni set kanala"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(TPrijemIzBuffera::kIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
    PomTimer = new QTimer(this);
    PomTimer->setObjectName(QStringLiteral("PomTimer"));
    PomTimer->setInterval(1000);
    connect(PomTimer, &QTimer::timeout, this, &TfrmMain::PomTimerTimer);

    RzTrayIcon1 = new QSystemTrayIcon(windowIcon(), this);
    RzTrayIcon1->setObjectName(QStringLiteral("RzTrayIcon1"));
    RzTrayIcon1->setToolTip(QStringLiteral("Kliknite dva puta da biste vratili aplikaciju"));
    connect(RzTrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick)
            VratiIzTraya();
    });

    ppmPodesavanjaKomunikacije = new QMenu(this);
    ppmPodesavanjaKomunikacije->setObjectName(QStringLiteral("ppmPodesavanjaKomunikacije"));
    ppmPodesavanjaKomunikacije->addAction(ui->sadfg1);
    ppmPodesavanjaKomunikacije->addAction(ui->dsfg1);
    ppmPodesavanjaKomunikacije->addSeparator();
    ppmPodesavanjaKomunikacije->addAction(ui->lstKontrolaKvaliteta);
    ppmPodesavanjaKomunikacije->addAction(ui->lstKontrolniMaterijali);
    connect(ui->lstKontrolaKvaliteta, &QAction::triggered, this, &TfrmMain::PrikaziKontroluKvaliteta);
    connect(ui->lstKontrolniMaterijali, &QAction::triggered, this, &TfrmMain::PrikaziKontrolneMaterijale);
    ppmStampanje = new QMenu(this);
    ppmStampanje->setObjectName(QStringLiteral("ppmStampanje"));
    ppmStampanje->addAction(ui->tampanjeprotokola1);
    ppmStampanje->addSeparator();
    for (const Izvoz::Format format : {Izvoz::Format::HL7, Izvoz::Format::CSV}) {
        QAction* izvoz = ppmStampanje->addAction(
            QStringLiteral("Izvoz podataka (%1)").arg(Izvoz::imeFormata(format)), this,
            [this, format] { emit IzvozPodataka(format); });
        izvoz->setObjectName(QStringLiteral("izvoz") + Izvoz::imeFormata(format));
    }

    connect(ui->lstUnosPacijenata, &QAction::triggered, this, &TfrmMain::lstUnosPacijenataExecute);
    connect(ui->lstStampanje, &QAction::triggered, this, &TfrmMain::lstStampanjeExecute);
    connect(ui->lstTrazi, &QAction::triggered, this, &TfrmMain::lstTraziExecute);
    connect(ui->lstPodesavanjaKomunikacije, &QAction::triggered, this,
            &TfrmMain::lstPodesavanjaKomunikacijeExecute);
    connect(ui->lstDodatneAnal, &QAction::triggered, this, &TfrmMain::lstDodatneAnalExecute);
    connect(ui->sadfg1, &QAction::triggered, this, &TfrmMain::sadfg1Click);
    connect(ui->dsfg1, &QAction::triggered, this, &TfrmMain::dsfg1Click);
    connect(ui->tampanjeprotokola1, &QAction::triggered, this, &TfrmMain::tampanjeprotokola1Click);

    connect(ui->btnUnosPacijenata, &QToolButton::clicked, ui->lstUnosPacijenata, &QAction::trigger);
    connect(ui->btnStampanje, &QToolButton::clicked, ui->lstStampanje, &QAction::trigger);
    connect(ui->btnTrazi, &QToolButton::clicked, ui->lstTrazi, &QAction::trigger);
    connect(ui->btnPodesavanjaKomunikacije, &QToolButton::clicked, ui->lstPodesavanjaKomunikacije,
            &QAction::trigger);
    connect(ui->btnDodatneAnal, &QToolButton::clicked, ui->lstDodatneAnal, &QAction::trigger);
    connect(ui->btnStampanjeDropDown, &QToolButton::clicked, this, &TfrmMain::btnStampanjeDropDownClick);
    connect(ui->btnPodKomDropDown, &QToolButton::clicked, this, &TfrmMain::btnPodKomDropDownClick);
    connect(ui->btnArhiviranje, &QToolButton::clicked, this, [this] {
        if (!zatvaranje)
            btnArhiviranjeClick();
    });
    connect(ui->btnArhiva, &QToolButton::clicked, this, &TfrmMain::btnArhivaClick);
    // Danas, Arhiviranje and Arhiva: at most one is down, and all may be up.
    for (QToolButton* b : {ui->btnDanas, ui->btnArhiviranje, ui->btnArhiva}) {
        connect(b, &QToolButton::toggled, this, [this, b](bool down) {
            if (down)
                PritisniUGrupi(b);
        });
    }

    pacijenti = new TPacijentiModel(this);
    pacijenti->setObjectName(QStringLiteral("ADOQPrikazRezultataPoPacijentima"));
    ui->dbgRezultatPoPacijentima->setModel(pacijenti);
    connect(ui->dbgRezultatPoPacijentima->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmMain::dbgRezultatPoPacijentimaDBTableView1FocusedRecordChanged);

    rezultati = new TRezultatiModel(this);
    rezultati->setObjectName(QStringLiteral("ADOQRezultati"));
    crtanjeRezultata = new TRezultatiDelegate(this);
    ui->cxGrid1->setModel(rezultati);
    ui->cxGrid1->setItemDelegate(crtanjeRezultata);
    connect(ui->cxGrid1, &QTableView::doubleClicked, this, &TfrmMain::cxGrid1DBTableView1DblClick);

    ui->lblOProgramu->setText(
        QStringLiteral("<b>Velmar</b>, verzija %1<br><br>"
                       "Prijem, pregled, štampa i arhiviranje rezultata biohemijskog analizatora "
                       "Hitachi 902.<br><br>"
                       "Autor: Vilor<br><br>"
                       "Licenca: MIT. Program se daje „kakav jeste”, bez ikakve garancije; "
                       "dozvoljeno ga je koristiti, menjati i deliti uz navođenje autora i ove "
                       "licence.")
            .arg(Verzija()));

    // Keys are seen by the window before its controls.
    qApp->installEventFilter(this);

    FormCreate();
}

TfrmMain::~TfrmMain()
{
    Timer1->stop();
    PomTimer->stop();
    // The worker ends its loop and is joined before the window's objects go.
    prijem.reset();
    worker.reset();
    if (frmMain == this)
        frmMain = nullptr;
}

QString TfrmMain::Verzija()
{
    return QStringLiteral(LABHOST_VERSION);
}

void TfrmMain::FormCreate()
{
    instanca = new TSamoJednaInstanca(QCoreApplication::applicationName(), this);
    instanca->setObjectName(QStringLiteral("SamoJednaInstanca"));
    connect(instanca, &TSamoJednaInstanca::OurBroadcastMessage, this, &TfrmMain::VratiIzTraya);
    connect(instanca, &TSamoJednaInstanca::Aktiviraj, this, [this] {
        if (isHidden() || isMinimized()) {
            VratiIzTraya();
        } else {
            raise();
            activateWindow();
        }
    });
    drugaInstanca = !instanca->SamoJednaInstanca();
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (pokazan)
        return;
    pokazan = true;
    CentrirajNaEkranu(this);
    FormShow();
}

void TfrmMain::FormShow()
{
    // The backup folder and the report template resolve in the program folder where they
    // are used.
    try {
        worker = std::make_unique<TObradaPrimljenogKodaThread>();
        worker->setObjectName(QStringLiteral("Worker"));
        connect(worker.get(), &TObradaPrimljenogKodaThread::WM_RESULT_STORED, this, &TfrmMain::WMResultStored);
        connect(worker.get(), &TObradaPrimljenogKodaThread::WM_WORKER_IDLE, this, &TfrmMain::WMWorkerIdle);
        connect(worker.get(), &TObradaPrimljenogKodaThread::WM_DUPLICATE_STORED, this,
                &TfrmMain::WMDuplicateStored);
        connect(worker.get(), &TObradaPrimljenogKodaThread::WM_EMPTY_IDENT_STORED, this,
                &TfrmMain::WMEmptyIdentStored);
        worker->SetIntakeLog([log = QPointer<QPlainTextEdit>(ui->memPrimanje)] {
            return log ? log->toPlainText().split(QLatin1Char('\n')) : QStringList();
        });
        if (!worker->isRunning())
            worker.reset();
    } catch (const std::exception&) {
        worker.reset();
    }
    if (!worker)
        YUMessageDlg(QStringLiteral("Ne mogu da kreiram ThreadHandle!"), mtWarning, mbOK, 0);

    const QString ini = ProgramFolder::file(QStringLiteral("ComPodesavanja.Ini"));
    if (QFileInfo::exists(ini))
        ComPort1.Ucitaj(ini);

    if (!StartReceiver())
        YUMessageDlg(QStringLiteral("Ne mogu da pokrenem proces Zelvan!"), mtWarning, mbOK, 0);

    prijem = std::make_unique<TPrijemIzBuffera>(worker.get(), prijemnik.get());

    OtvoriBazu();
    // Rows already stored go now; when a file is not there yet the ticks try again.
    prijem->Pokreni();
    QString greska;
    if (!DMPrebacivanjeUArhivu->ZavrsiPrekinutiPrenos(&greska))
        ErrorLog::write(QStringLiteral("ZavrsiPrekinutiPrenos.txt"), {QStringLiteral("TfrmMain.FormShow")});

    if (pacijenti->rowCount() > 0) {
        const QDate dan = isoDatum(pacijenti->record(0).value(QStringLiteral("ZRT_VldDatum")));
        if (dan.isValid() && QDate::currentDate() > dan) {
            YUMessageDlg(QStringLiteral("Ostali su vam podaci od prethodnog radnog dana, pocinjem da ih arhiviram"),
                         mtConfirmation, mbOK, 0);
            btnArhiviranjeClick();
        }
    }

    OsveziRezultate();

    pustiPoruke();
    Timer1->start();
    PomTimer->start();
}

bool TfrmMain::StartReceiver()
{
    pustiPoruke();
    return prijemnik->StartReceiver();
}

void TfrmMain::StopReceiver()
{
    prijemnik->StopReceiver();
}

// ---------------------------------------------------------------------------------------
// Opening and re-reading the lists

void TfrmMain::OtvoriBazu()
{
    rezultatiOtvoreni = false;
    DatotekeBaze::OtvoriBazu([this] { return OtvoriPrikaz(); }, [this] { return OtvoriRezultate(); });
}

bool TfrmMain::OtvoriPrikaz()
{
    QScopedValueRollback tiho(osvezavanjeListe, true);
    const bool ok = UcitajSve(pacijenti, DataModule1->ADOQPrikazRezultataPoPacijentima());
    ++brojCitanjaListe;
    PodesiKolonePacijenata();
    if (pacijenti->rowCount() > 0)
        PostaviTekuciRed(0);
    return ok;
}

void TfrmMain::PodesiKolonePacijenata()
{
    QTableView* grid = ui->dbgRezultatPoPacijentima;
    struct Kolona {
        const char* field;
        const char* caption;
        int width;
    };
    static const Kolona kolone[] = {
        {"PAC_DssIme", "Ime", 167},
        {"PAC_DssPrezime", "Prezime", 151},
        {"ZRT_CosIdentNo", "Id", 144},
        {"PAC_DssPol", "Pol", 0},
        {"PAC_VldDatumRodjenja", "Datum rodenja", 0},
    };
    for (int c = 0; c < pacijenti->columnCount(); ++c)
        grid->setColumnHidden(c, true);
    // The query selects them in this order.
    for (const Kolona& k : kolone) {
        const int c = kolona(pacijenti, QLatin1String(k.field));
        if (c < 0)
            continue;
        grid->setColumnHidden(c, false);
        pacijenti->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(k.caption));
        if (k.width > 0)
            grid->setColumnWidth(c, k.width);
    }
}

bool TfrmMain::OtvoriRezultate()
{
    QTableView* grid = ui->cxGrid1;
    grid->setUpdatesEnabled(false);
    QSqlQuery q = DataModule1->ADOQRezultati();
    q.bindValue(QStringLiteral(":IdentNo"), PoljePacijenta("ZRT_CosIdentNo").toString());
    const bool ok = UcitajSve(rezultati, std::move(q));
    rezultatiOtvoreni = ok;
    PodesiKoloneRezultata();
    grid->setUpdatesEnabled(true);
    return ok;
}

void TfrmMain::ZatvoriRezultate()
{
    rezultati->clear();
    rezultatiOtvoreni = false;
}

void TfrmMain::PodesiKoloneRezultata()
{
    QTableView* grid = ui->cxGrid1;
    for (const char* skrivena : {"SRT_CdiStavkeRezulataTestova", "Ident br"}) {
        const int c = kolona(rezultati, QString::fromUtf8(skrivena));
        if (c >= 0)
            grid->setColumnHidden(c, true);
    }
    const std::pair<const char*, int> sirine[] = {
        {"Skracenica", 96}, {"Naziv", 156}, {"Alarm", 77}, {"Patološke vrednosti", 69}, {"Vreme", 47},
    };
    // The given widths are the least; a column grows until its header and its values are
    // readable in the font in use.
    QHeaderView* zaglavlje = grid->horizontalHeader();
    const QAbstractItemView* pogled = grid;
    for (int c = 0; c < rezultati->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        int sirina = qMax(zaglavlje->sectionSizeHint(c), pogled->sizeHintForColumn(c));
        for (const auto& [field, width] : sirine) {
            if (c == kolona(rezultati, QString::fromUtf8(field)))
                sirina = qMax(sirina, width);
        }
        grid->setColumnWidth(c, sirina);
    }
}

void TfrmMain::OsveziRezultate()
{
    QTableView* grid = ui->cxGrid1;
    grid->setUpdatesEnabled(false);
    if (!OtvoriRezultate()) {
        ZatvoriRezultate();
        OtvoriRezultate();
    }
    grid->setUpdatesEnabled(true);
}

QVariant TfrmMain::PoljePacijenta(const char* field) const
{
    const int row = ui->dbgRezultatPoPacijentima->currentIndex().row();
    if (row < 0 || row >= pacijenti->rowCount())
        return {};
    return pacijenti->record(row).value(QString::fromUtf8(field));
}

int TfrmMain::RedZaglavlja(const QVariant& zaglavlje) const
{
    if (zaglavlje.isNull())
        return -1;
    const int c = kolona(pacijenti, kKljucZaglavlja);
    for (int row = 0; row < pacijenti->rowCount(); ++row) {
        if (pacijenti->index(row, c).data() == zaglavlje)
            return row;
    }
    return -1;
}

void TfrmMain::PostaviTekuciRed(int row)
{
    QTableView* grid = ui->dbgRezultatPoPacijentima;
    int c = 0;
    while (c < pacijenti->columnCount() - 1 && grid->isColumnHidden(c))
        ++c;
    grid->setCurrentIndex(pacijenti->index(row, c));
}

bool TfrmMain::OsveziListu()
{
    QTableView* grid = ui->dbgRezultatPoPacijentima;
    const QVariant zaglavlje = PoljePacijenta("ZRT_CdiZaglavljeRezultataTestova");
    const QVariant ident = PoljePacijenta("ZRT_CosIdentNo");
    const int red = grid->currentIndex().row();

    grid->setUpdatesEnabled(false);
    bool ok;
    {
        QScopedValueRollback tiho(osvezavanjeListe, true);
        ok = OtvoriPrikaz();
        int novi = RedZaglavlja(zaglavlje);
        if (novi < 0 && pacijenti->rowCount() > 0)
            novi = qBound(0, red, pacijenti->rowCount() - 1);
        if (novi >= 0)
            PostaviTekuciRed(novi);
    }
    grid->setUpdatesEnabled(true);
    // The first header of the day, or the current one gone: the results follow the row.
    if (rezultatiOtvoreni && PoljePacijenta("ZRT_CosIdentNo") != ident)
        OsveziRezultate();
    return ok;
}

void TfrmMain::dbgRezultatPoPacijentimaDBTableView1FocusedRecordChanged()
{
    if (osvezavanjeListe || !rezultatiOtvoreni)
        return;
    OsveziRezultate();
}

// ---------------------------------------------------------------------------------------
// Print marks

void TfrmMain::cxGrid1DBTableView1DblClick()
{
    QTableView* grid = ui->cxGrid1;
    const QModelIndex tekuci = grid->currentIndex();
    if (!tekuci.isValid())
        return;
    const int red = tekuci.row();
    const QSqlRecord stavka = rezultati->record(red);
    const QVariant kljuc = stavka.value(kKljucStavke);

    grid->setUpdatesEnabled(false);
    QSqlQuery update = DataModule1->ADOQUpdateStavkeZaStampu();
    update.bindValue(QStringLiteral(":SRT_OplZaStampu"), stavka.value(kZaStampu).toInt() != 0 ? 0 : 1);
    update.bindValue(QStringLiteral(":SRT_CdiStavkeRezulataTestova"), kljuc);
    const bool ok = Db::exec(update) && update.numRowsAffected() == 1;
    OsveziRezultate();

    // Back to the same item; the row number serves when the item is gone.
    int novi = -1;
    const int c = kolona(rezultati, kKljucStavke);
    for (int r = 0; r < rezultati->rowCount() && novi < 0; ++r) {
        if (rezultati->index(r, c).data() == kljuc)
            novi = r;
    }
    if (novi < 0)
        novi = qMin(red, rezultati->rowCount() - 1);
    if (novi >= 0)
        grid->setCurrentIndex(rezultati->index(novi, tekuci.column()));
    grid->setUpdatesEnabled(true);

    if (!ok) {
        ShowMessage(QStringLiteral("Doslo je do greske u proc. cxGrid1DBTableView1DblClick. Molim vas "
                                   "zapisite je i kontaktirajte Vilora"));
        ErrorLog::write(QStringLiteral("Greska10.txt"),
                        {QStringLiteral("TfrmMain.cxGrid1DBTableView1DblClick(Sender: TObject);")});
    }
}

void TfrmMain::PromeniOznakuZaStampu()
{
    const QVariant pacijent = PoljePacijenta("PAC_CdiPacijenti");
    if (pacijent.isNull() || pacijent.toLongLong() == 0)
        return;
    QSqlQuery update = DataModule1->ADOQUpdateStampaj();
    update.bindValue(QStringLiteral(":PAC_OplStampaj"), PoljePacijenta("PAC_OplStampaj").toInt() != 0 ? 0 : 1);
    update.bindValue(QStringLiteral(":PAC_CdiPacijenti"), pacijent);
    Db::exec(update);
    OsveziListu();
    OsveziRezultate();
}

void TfrmMain::ObeleziIzabraneZaStampu()
{
    QTableView* grid = ui->dbgRezultatPoPacijentima;
    // Re-reading the list after each mark clears the selection: keep it by header.
    QVariantList zaglavlja;
    const int c = kolona(pacijenti, kKljucZaglavlja);
    for (const QModelIndex& i : grid->selectionModel()->selectedRows(c))
        zaglavlja << i.data();
    // A patient selected through several of his headers is marked once, not toggled back.
    QSet<qlonglong> oznaceni;
    for (const QVariant& z : zaglavlja) {
        const int red = RedZaglavlja(z);
        if (red < 0)
            continue;
        PostaviTekuciRed(red);
        const QVariant pacijent = PoljePacijenta("PAC_CdiPacijenti");
        if (!pacijent.isNull() && oznaceni.contains(pacijent.toLongLong()))
            continue;
        if (!pacijent.isNull())
            oznaceni.insert(pacijent.toLongLong());
        PromeniOznakuZaStampu();
    }
    QItemSelection izbor;
    for (const QVariant& z : zaglavlja) {
        const int red = RedZaglavlja(z);
        if (red >= 0)
            izbor.select(pacijenti->index(red, 0), pacijenti->index(red, pacijenti->columnCount() - 1));
    }
    grid->selectionModel()->select(izbor, QItemSelectionModel::ClearAndSelect);
}

void TfrmMain::OdstiklirajSveZaStampu()
{
    QSqlQuery update = DataModule1->ADOQOdstiklirajZaStampu();
    Db::exec(update);
}

// ---------------------------------------------------------------------------------------
// Intake

int TfrmMain::Disketa() const
{
    const QToolButton* dugmad[] = {ui->btnDisketa1, ui->btnDisketa2, ui->btnDisketa3, ui->btnDisketa4};
    for (const QToolButton* b : dugmad) {
        if (b->isChecked())
            return b->property("tag").toInt();
    }
    return 0;
}

QString TfrmMain::TekstPrijema() const
{
    return ui->memPrimanje->toPlainText();
}

void TfrmMain::DodajULog(const QStringList& linije)
{
    for (const QString& l : linije)
        ui->memPrimanje->appendPlainText(l);
}

void TfrmMain::Timer1Timer()
{
    if (!prijem || uTicku)
        return;
    QScopedValueRollback u(uTicku, true);
    // Off while the row is taken, so that ticks never overlap.
    Timer1->stop();
    const TPrijemIzBuffera::Korak korak = prijem->Tick(Disketa());
    DodajULog(korak.linije);
    PrikaziPoruke(korak.poruke);
    if (korak.bazaVracena)
        OsveziListu();
    if (korak.predato)
        return; // on again when the worker reports
    Timer1->start();
    if (korak.uzet)
        PomTimer->start();
}

void TfrmMain::PrikaziPoruke(const QStringList& poruke)
{
    // After the tick, so that polling goes on while a warning waits for the user.
    for (const QString& p : poruke) {
        DodajULog({QTime::currentTime().toString(QStringLiteral("hh:mm:ss:zzz")) + QLatin1Char(' ') +
                   QString(p).replace(QLatin1Char('\r'), QLatin1Char(' '))});
        QTimer::singleShot(0, this, [p] { YUMessageDlg(p, mtWarning, mbOK, 0); });
    }
}

void TfrmMain::IskljuciTajmere()
{
    Timer1->stop();
    PomTimer->stop();
}

void TfrmMain::UkljuciTajmere()
{
    // Not before start-up has enabled polling, nor during the shutdown or the transfer.
    if (!prijem || zatvaranje || uArhiviranju)
        return;
    Timer1->start();
    PomTimer->start();
}

void TfrmMain::IskljuciTimer1()
{
    Timer1->stop();
}

void TfrmMain::UkljuciTimer1()
{
    if (!zatvaranje && !uArhiviranju)
        Timer1->start();
}

void TfrmMain::PomTimerTimer()
{
    if (!worker || !worker->IsSuspended())
        return;
    // A message left asleep by a late idle report (see WMWorkerIdle).
    if (worker->QueueLength() > 0)
        worker->Wake();
    if (!Timer1->isActive())
        Timer1->start();
}

void TfrmMain::WMResultStored()
{
    // A flood of stored results is one re-read: it runs after the messages already queued.
    if (citanjeListeNaCekanju)
        return;
    citanjeListeNaCekanju = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            citanjeListeNaCekanju = false;
            OsveziListu();
        },
        Qt::QueuedConnection);
}

void TfrmMain::WMWorkerIdle()
{
    try {
        if (worker) {
            worker->Suspend();
            // The report came late, after a further hand-over (Timer1 runs again once a
            // duplicate was set aside): that message must not sleep in the queue.
            if (worker->QueueLength() > 0)
                worker->Wake();
        }
        pustiPoruke();
    } catch (const std::exception&) {
    }
    WorkerResponded = true;
    if (zatvaranje)
        return; // the drain at shutdown ticks by itself
    Timer1->start();
    PomTimer->start();
}

void TfrmMain::WMDuplicateStored()
{
    if (!zatvaranje)
        Timer1->start();
    emit PrikaziDupliraniIdentNo();
}

void TfrmMain::WMEmptyIdentStored()
{
    emit PrikaziPrazanId();
}

void TfrmMain::DrainBuffer(bool& done)
{
    DatotekeBaze::DrainBuffer(done, [this] {
        if (prijem)
            DodajULog(prijem->KorakPraznjenja(Disketa()).linije);
    });
}

// ---------------------------------------------------------------------------------------
// Archiving and the archive viewer

void TfrmMain::btnArhiviranjeClick()
{
    // The transfer lets window messages run between its steps: a second press then must
    // not start a transfer inside the first, nor switch polling on in the middle of it.
    if (uArhiviranju)
        return;
    QScopedValueRollback u(uArhiviranju, true);
    Timer1->stop();
    PomTimer->stop();
    pustiPoruke();

    const PrenosHooks hooks = frmProgressArhiviranje ? frmProgressArhiviranje->NapraviHooks(frmPorukaPriZatvaranju)
                                                     : PrenosHooks{};
    QString greska;
    TDMPrebacivanjeUArhivu::Ishod ishod = TDMPrebacivanjeUArhivu::Ishod::Greska;
    try {
        ishod = DMPrebacivanjeUArhivu->PrebaciUArhivu(hooks, &greska);
    } catch (const std::exception& e) {
        greska = QString::fromLocal8Bit(e.what());
    }
    if (ishod == TDMPrebacivanjeUArhivu::Ishod::Prebaceno) {
        // The emptied day: the list again, the results closed, then opened as at start-up.
        OsveziListu();
        ZatvoriRezultate();
        OtvoriBazu();
    }

    // Polling goes on after a failed transfer too: the day stays where it was and the
    // analyser's results must keep arriving.
    if (!zatvaranje) {
        Timer1->start();
        PomTimer->start();
    }
    pustiPoruke();

    if (ishod == TDMPrebacivanjeUArhivu::Ishod::IzvozNeuspeo) {
        YUMessageDlg(QStringLiteral("Izvoz podataka nije uspeo, dan nije arhiviran.\r%1").arg(greska), mtWarning,
                     mbOK, 0);
    } else if (ishod == TDMPrebacivanjeUArhivu::Ishod::Greska) {
        ShowMessage(QStringLiteral("Doslo je do greske u proc. btnArhiviranjeClick, molim vas zapisite je i "
                                   "kontaktirajte Vilora"));
        ErrorLog::write(QStringLiteral("greska11.txt"),
                        {QStringLiteral("TfrmMain.btnArhiviranjeClick(Sender: TObject);")});
    }
    ui->btnArhiviranje->setChecked(false);
    PritisniUGrupi(ui->btnDanas);
    if (zatvoriPosleArhiviranja && !zatvaranje) {
        zatvoriPosleArhiviranja = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void TfrmMain::btnArhivaClick()
{
    // Without a notification area the window goes to the task bar instead, so the user can
    // always bring it back.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        RzTrayIcon1->show();
        hide();
    } else {
        showMinimized();
    }
    pustiPoruke();
    // Not awaited; a viewer that does not start leaves the window in the tray.
    QProcess::startDetached(ProgramFolder::file(QStringLiteral("Arhiva")), {});
}

void TfrmMain::VratiIzTraya()
{
    RzTrayIcon1->hide();
    showNormal();
    raise();
    activateWindow();
    RzTrayIcon1RestoreApp();
}

void TfrmMain::RzTrayIcon1RestoreApp()
{
    ui->btnArhiva->setChecked(false);
    PritisniUGrupi(ui->btnDanas);
}

void TfrmMain::PritisniUGrupi(QToolButton* button)
{
    for (QToolButton* b : {ui->btnDanas, ui->btnArhiviranje, ui->btnArhiva})
        b->setChecked(b == button);
}

// ---------------------------------------------------------------------------------------
// Menus, actions and the other windows

void TfrmMain::PopupIspod(QToolButton* button, QMenu* menu)
{
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void TfrmMain::btnPodKomDropDownClick()
{
    PopupIspod(ui->btnPodKomDropDown, ppmPodesavanjaKomunikacije);
}

void TfrmMain::btnStampanjeDropDownClick()
{
    PopupIspod(ui->btnStampanjeDropDown, ppmStampanje);
}

void TfrmMain::lstUnosPacijenataExecute()
{
    try {
        emit PrikaziUnosPodataka();
    } catch (const std::exception&) {
        ShowMessage(QStringLiteral("Doslo je do greske u proc lstUnosPacijenataExecute(Sender: TObject);"));
        ErrorLog::write(QStringLiteral("Greska3.txt"), {QStringLiteral("lstUnosPacijenataExecute(Sender: TObject);")});
    }
}

void TfrmMain::lstStampanjeExecute()
{
    emit StampanjeRezultata();
}

void TfrmMain::lstTraziExecute()
{
    emit PrikaziPretragu();
}

void TfrmMain::lstPodesavanjaKomunikacijeExecute()
{
    emit PrikaziSifrarnikKanala();
}

void TfrmMain::lstDodatneAnalExecute()
{
    emit PrikaziAnalize();
}

void TfrmMain::sadfg1Click()
{
    emit PrikaziPodesavanjaKomunikacije();
}

void TfrmMain::dsfg1Click()
{
    emit PrikaziPodesavanjeStampe();
}

void TfrmMain::tampanjeprotokola1Click()
{
    emit StampanjeProtokola();
}

// ---------------------------------------------------------------------------------------
// Keys and closing

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this) {
        if (FormKeyDown(static_cast<QKeyEvent*>(event)->key()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TfrmMain::FormKeyDown(int key)
{
    if (key != Qt::Key_Escape)
        return false;
    close();
    return true;
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (zatvaranje) {
        event->ignore(); // the closing sequence is already running
        return;
    }
    if (uArhiviranju) {
        // Not in the middle of a transfer: the closing sequence follows it.
        zatvoriPosleArhiviranja = true;
        event->ignore();
        return;
    }
    bool canClose = false;
    {
        QScopedValueRollback z(zatvaranje, true);
        FormCloseQuery(canClose);
    }
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    Timer1->stop();
    PomTimer->stop();
    RzTrayIcon1->hide();
    emit Zatvoren();
}

void TfrmMain::FormCloseQuery(bool& canClose)
{
    canClose = false;
    const int redovaUBufferu = prijem ? prijem->BrojRedova() : 0;
    int duplikata = 0;
    {
        QSqlQuery q = DataModule1->ADODSDupliraniIdentNoZaglavlje();
        if (Db::exec(q)) {
            while (q.next())
                ++duplikata;
        }
    }

    if (redovaUBufferu > 2 || duplikata > 0) {
        const QString pitanje =
            duplikata > 0
                ? QStringLiteral("Postoje duplirani Id, da li ste sigurni da hocete izađete iz programa?")
                : QStringLiteral("Buffer nije prazan! Ukoliko izađete moguće je da će neki podaci biti "
                                 "izgubljeni.\rDa li ste sigurni?");
        // Zelvan keeps running and keeps the rest of the buffer for the next start.
        canClose = YUMessageDlg(pitanje, mtWarning, mbYes | mbNo, 0) == mrYes;
        return;
    }

    int odgovor = mrNo;
    if (pacijenti->rowCount() > 0)
        odgovor = YUMessageDlg(QStringLiteral("Da li želite pre izlaska da prebacim podatke u arhivu?."),
                               mtConfirmation, mbYes | mbNo | mbCancel, 0);
    if (odgovor != mrYes && odgovor != mrNo)
        return;

    ComPort1.Snimi(ProgramFolder::file(QStringLiteral("ComPodesavanja.Ini")));
    if (frmPorukaPriZatvaranju)
        frmPorukaPriZatvaranju->Prikazi();
    pustiPoruke();

    // The drain ticks by itself; no timer tick may run in between.
    Timer1->stop();
    PomTimer->stop();
    bool done = false;
    bool failed = false;
    while (!done) {
        try {
            StopReceiver();
            DrainBuffer(done);
        } catch (const std::exception&) {
            failed = true;
            break;
        }
    }
    const auto duplikatiNaEkranu = [this] { return prozorDuplikata && prozorDuplikata->isVisible(); };
    canClose = done && !failed && !duplikatiNaEkranu();

    if (odgovor == mrYes) {
        btnArhiviranjeClick();
    } else {
        DatotekeBaze::NapraviBekap();
        canClose = !duplikatiNaEkranu();
    }

    if (!canClose) {
        // The window stays: so does the intake, as far as it can.
        if (frmPorukaPriZatvaranju)
            frmPorukaPriZatvaranju->hide();
        StartReceiver();
        Timer1->start();
        PomTimer->start();
    }
}
