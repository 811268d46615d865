/*
 * Builds the main window: the toolbar, menus, tray icon and two grids, one for the day's patients
 * and one for the current patient's results. Most commands are sent out as signals for other
 * windows to handle. The intake controller is given both models, its signals are connected to list
 * re-reads, the log and the transfer progress window, and the first show starts it. Choosing a
 * patient row re-reads the results, except during a list re-read, which the osvezavanjeListe flag
 * marks. Validation and release go through Izdavanje, whose refusals become messages; closing asks
 * the controller first and only then saves the window size.
 */
#include "app/UVelmar.h"

#include "ui_UVelmar.h"

#include "Analizatori.h"
#include "DbQuery.h"
#include "ErrorLog.h"
#include "Jezik.h"
#include "ProgramFolder.h"
#include "YUDlg.h"
#include "app/USamoJednaInstanca.h"
#include "app/UVelicinaProzora.h"
#include "archiving/UArhiviranjeProgress.h"
#include "archiving/UPorukaPriZatvaranju.h"
#include "database/UDataModule.h"
#include "day/UProveraRezultata.h"
#include "users/USesija.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScopedValueRollback>
#include <QSystemTrayIcon>
#include <QScopeGuard>
#include <QTimer>

#include <exception>

// Set by the first TfrmMain constructed and cleared only by that window's destructor; a second
// window leaves it unchanged.
TfrmMain* frmMain = nullptr;

// The pictures are compiled into the static library: register them before the first use.
static void ucitajSlike()
{
    Q_INIT_RESOURCE(velmar);
}

namespace {
// Runs pending events once, so a hide or minimise just requested takes effect before the archive
// viewer is started.
void pustiPoruke()
{
    QCoreApplication::processEvents();
}
} // namespace

// ---------------------------------------------------------------------------------------
// The window

TfrmMain::TfrmMain(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TfrmMain>())
    , kontroler(std::make_unique<TKontrolerPrijema>())
    , ComPort1(kontroler->ComPort1)
{
    if (!frmMain)
        frmMain = this;
    ucitajSlike();
    ui->setupUi(this);
    // Caps the intake log at kRedovaULogu blocks; the oldest lines are dropped as new ones arrive,
    // so a window open for days does not grow without bound.
    ui->memPrimanje->setMaximumBlockCount(kRedovaULogu);
    // CustomizeWindowHint makes only the listed hints apply: title bar, system menu, and the
    // minimise, maximise and close buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // The designed size is the least; the window grows, and opens as it was left.
    setMinimumSize(NajmanjaVelicina());
    // Ucitaj rejects a saved size below NajmanjaVelicina, so the window never opens below its
    // minimum; with nothing saved it opens at the minimum.
    const std::optional<VelicinaProzora::Velicina> sacuvana = VelicinaProzora::Ucitaj(NajmanjaVelicina());
    resize(sacuvana ? sacuvana->velicina : NajmanjaVelicina());
    // Maximised is applied on top of the normal size, so un-maximising later returns to the saved
    // normal size.
    if (sacuvana && sacuvana->uvecan)
        setWindowState(windowState() | Qt::WindowMaximized);

    // The widest caption, "dodatnih analiza", is a few pixels wider than its button leaves
    // for text: set a little tighter rather than cut.
    QFont uze = ui->btnDodatneAnal->font();
    // 97 percent spacing sets the letters 3 percent closer than normal.
    uze.setLetterSpacing(QFont::PercentageSpacing, 97);
    ui->btnDodatneAnal->setFont(uze);
    // The line break of this hint is a carriage return, which the form file cannot keep.
    for (QToolButton* b : {ui->btnDisketa1, ui->btnDisketa2, ui->btnDisketa3, ui->btnDisketa4}) {
        b->setToolTip(tr("Kliknite određenu disketu \rza određeni set kanala"));
        // The intake stores incoming results under the disk set whose button is down.
        connect(b, &QToolButton::toggled, this, [this] { kontroler->PostaviDisketu(DisketaNaDugmadima()); });
    }
    // The initial disk set is sent once here, because toggled fires only on later changes; with no
    // button checked, DisketaNaDugmadima gives 0.
    kontroler->PostaviDisketu(DisketaNaDugmadima());

    // The tray icon is created hidden; btnArhivaClick shows it and VratiIzTraya hides it again.
    RzTrayIcon1 = new QSystemTrayIcon(windowIcon(), this);
    RzTrayIcon1->setObjectName(QStringLiteral("RzTrayIcon1"));
    RzTrayIcon1->setToolTip(tr("Kliknite dva puta da biste vratili aplikaciju"));
    connect(RzTrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // Only a double click restores the window; single clicks and context requests are ignored.
        if (r == QSystemTrayIcon::DoubleClick)
            VratiIzTraya();
    });

    // The drop-down of the communication-settings button reuses the form's own actions, so each
    // entry shares its check state and handler with every other place the action appears.
    ppmPodesavanjaKomunikacije = new QMenu(this);
    ppmPodesavanjaKomunikacije->setObjectName(QStringLiteral("ppmPodesavanjaKomunikacije"));
    ppmPodesavanjaKomunikacije->addAction(ui->sadfg1);
    ppmPodesavanjaKomunikacije->addAction(ui->dsfg1);
    ppmPodesavanjaKomunikacije->addSeparator();
    ppmPodesavanjaKomunikacije->addAction(ui->lstKontrolaKvaliteta);
    ppmPodesavanjaKomunikacije->addAction(ui->lstKontrolniMaterijali);
    // The held sets and the print mark have no button: the menus show their keys.
    ppmPodesavanjaKomunikacije->addSeparator();
    ppmPodesavanjaKomunikacije->addAction(ui->lstZadrzaniRezultati);
    ppmPodesavanjaKomunikacije->addAction(ui->lstPosleProvere);
    connect(ui->lstKontrolaKvaliteta, &QAction::triggered, this, &TfrmMain::PrikaziKontroluKvaliteta);
    connect(ui->lstZadrzaniRezultati, &QAction::triggered, this, &TfrmMain::PrikaziZadrzaneRezultate);
    // The patient's earlier results: a key of the window and an entry of the menu.
    auto* istorija = new QAction(tr("Istorija pacijenta"), this);
    istorija->setObjectName(QStringLiteral("lstIstorijaPacijenta"));
    // The action is added to the window as well as the menu, so Ctrl+H works without opening the
    // menu. It sends the IdentNo of the current patient row.
    istorija->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    addAction(istorija);
    ppmPodesavanjaKomunikacije->addAction(istorija);
    connect(istorija, &QAction::triggered, this,
            [this] { emit PrikaziIstorijuPacijenta(PoljePacijenta(TPacijentiModel::Kolona::IdentNo).toString()); });
    connect(ui->lstKontrolniMaterijali, &QAction::triggered, this, &TfrmMain::PrikaziKontrolneMaterijale);
    ppmStampanje = new QMenu(this);
    ppmStampanje->setObjectName(QStringLiteral("ppmStampanje"));
    ppmStampanje->addAction(ui->tampanjeprotokola1);
    ppmStampanje->addAction(ui->lstZaStampu);
    ppmStampanje->addSeparator();
    // Adds one export entry per format. The lambda captures the format by value, so each entry
    // emits its own, and the entry's object name is built from the format's name.
    for (const Izvoz::Format format : {Izvoz::Format::HL7, Izvoz::Format::CSV}) {
        QAction* izvoz = ppmStampanje->addAction(
            tr("Izvoz podataka (%1)").arg(Izvoz::imeFormata(format)), this,
            [this, format] { emit IzvozPodataka(format); });
        izvoz->setObjectName(QStringLiteral("izvoz") + Izvoz::imeFormata(format));
    }
    ppmStampanje->addAction(ui->lstProvera);
    ppmStampanje->addAction(ui->lstIzdavanje);

    connect(ui->lstUnosPacijenata, &QAction::triggered, this, &TfrmMain::lstUnosPacijenataExecute);
    connect(ui->lstStampanje, &QAction::triggered, this, &TfrmMain::lstStampanjeExecute);
    connect(ui->lstTrazi, &QAction::triggered, this, &TfrmMain::lstTraziExecute);
    connect(ui->lstPodesavanjaKomunikacije, &QAction::triggered, this,
            &TfrmMain::lstPodesavanjaKomunikacijeExecute);
    connect(ui->lstDodatneAnal, &QAction::triggered, this, &TfrmMain::lstDodatneAnalExecute);
    connect(ui->sadfg1, &QAction::triggered, this, &TfrmMain::sadfg1Click);
    connect(ui->dsfg1, &QAction::triggered, this, &TfrmMain::dsfg1Click);
    connect(ui->tampanjeprotokola1, &QAction::triggered, this, &TfrmMain::tampanjeprotokola1Click);
    // The menu's print-mark entry and a double click on the results grid run the same slot.
    connect(ui->lstZaStampu, &QAction::triggered, this, &TfrmMain::cxGrid1DBTableView1DblClick);
    connect(ui->lstProvera, &QAction::triggered, this, &TfrmMain::lstProveraExecute);
    connect(ui->lstIzdavanje, &QAction::triggered, this, &TfrmMain::lstIzdavanjeExecute);
    connect(ui->lstPosleProvere, &QAction::triggered, this, &TfrmMain::lstPosleProvereExecute);
    // The toggle button itself, so the key leaves the group as a click does.
    connect(ui->lstArhiva, &QAction::triggered, ui->btnArhiva, &QToolButton::click);

    // Each button triggers its action rather than calling the slot, so the button, the menu and
    // the shortcut share one path.
    connect(ui->btnUnosPacijenata, &QToolButton::clicked, ui->lstUnosPacijenata, &QAction::trigger);
    connect(ui->btnStampanje, &QToolButton::clicked, ui->lstStampanje, &QAction::trigger);
    connect(ui->btnTrazi, &QToolButton::clicked, ui->lstTrazi, &QAction::trigger);
    connect(ui->btnPodesavanjaKomunikacije, &QToolButton::clicked, ui->lstPodesavanjaKomunikacije,
            &QAction::trigger);
    connect(ui->btnDodatneAnal, &QToolButton::clicked, ui->lstDodatneAnal, &QAction::trigger);
    connect(ui->btnStampanjeDropDown, &QToolButton::clicked, this, &TfrmMain::btnStampanjeDropDownClick);
    connect(ui->btnPodKomDropDown, &QToolButton::clicked, this, &TfrmMain::btnPodKomDropDownClick);
    connect(ui->btnArhiviranje, &QToolButton::clicked, this, &TfrmMain::btnArhiviranjeClick);
    connect(ui->btnArhiva, &QToolButton::clicked, this, &TfrmMain::btnArhivaClick);
    // Danas, Arhiviranje and Arhiva: at most one is down, and all may be up.
    for (QToolButton* b : {ui->btnDanas, ui->btnArhiviranje, ui->btnArhiva}) {
        // Only a button going down releases the others; a button the user releases leaves the
        // group with none down.
        connect(b, &QToolButton::toggled, this, [this, b](bool down) {
            if (down)
                PritisniUGrupi(b);
        });
    }

    pacijenti = new TPacijentiModel(this);
    pacijenti->setObjectName(QStringLiteral("ADOQPrikazRezultataPoPacijentima"));
    ui->dbgRezultatPoPacijentima->setModel(pacijenti);
    // Changing the current patient row re-reads the results, unless the change comes from a list
    // re-read.
    connect(ui->dbgRezultatPoPacijentima->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmMain::dbgRezultatPoPacijentimaDBTableView1FocusedRecordChanged);

    rezultati = new TRezultatiModel(this);
    rezultati->setObjectName(QStringLiteral("ADOQRezultati"));
    crtanjeRezultata = new TRezultatiDelegate(this);
    ui->cxGrid1->setModel(rezultati);
    ui->cxGrid1->setItemDelegate(crtanjeRezultata);
    connect(ui->cxGrid1, &QTableView::doubleClicked, this, &TfrmMain::cxGrid1DBTableView1DblClick);
    // Validation and release are added to both grids; they appear as the context menu only when
    // PrikaziIzdavanje switches to ActionsContextMenu.
    for (QTableView* grid : {ui->dbgRezultatPoPacijentima, ui->cxGrid1}) {
        grid->addAction(ui->lstProvera);
        grid->addAction(ui->lstIzdavanje);
    }

    // The about text carries the version from Verzija, which is fixed at build time by
    // LABHOST_VERSION.
    ui->lblOProgramu->setText(
        tr("<b>Velmar</b>, verzija %1<br><br>"
                       "Prijem, pregled, štampa i arhiviranje rezultata biohemijskog analizatora "
                       "Hitachi 902.<br><br>"
                       "Autor: Vilor<br><br>"
                       "Licenca: MIT. Program se daje „kakav jeste”, bez ikakve garancije; "
                       "dozvoljeno ga je koristiti, menjati i deliti uz navođenje autora i ove "
                       "licence.")
            .arg(Verzija()));

    // Keys are seen by the window before its controls.
    qApp->installEventFilter(this);

    // The controller is wired before FormCreate, so its signals are connected before the
    // single-instance check. The controller itself is started by showEvent, not here.
    PoveziKontroler();
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // The intake reads the day's lists of this window: it goes first, and its worker is
    // joined before the window's objects go.
    kontroler.reset();
    // Cleared only when this window set it, so destroying a second window leaves the first one
    // reachable.
    if (frmMain == this)
        frmMain = nullptr;
}

QString TfrmMain::Verzija()
{
    return QStringLiteral(LABHOST_VERSION);
}

void TfrmMain::FormCreate()
{
    // The application name serves as the title, so every copy of the program meets on the same
    // lock file and socket.
    instanca = new TSamoJednaInstanca(QCoreApplication::applicationName(), this);
    instanca->setObjectName(QStringLiteral("SamoJednaInstanca"));
    connect(instanca, &TSamoJednaInstanca::OurBroadcastMessage, this, &TfrmMain::VratiIzTraya);
    connect(instanca, &TSamoJednaInstanca::Aktiviraj, this, [this] {
        // A window that is hidden in the tray or minimised is restored, which also presses Danas;
        // a visible window is only raised.
        if (isHidden() || isMinimized()) {
            VratiIzTraya();
        } else {
            raise();
            activateWindow();
        }
    });
    // Set when another copy holds the lock; by then that copy has already been asked to come to
    // the front.
    drugaInstanca = !instanca->SamoJednaInstanca();
}

void TfrmMain::PoveziKontroler()
{
    // Both the patient and the result models are handed to the controller before any of its
    // signals is connected.
    kontroler->PoveziDan(pacijenti, rezultati);
    // Makes this window the place where the controller's questions are asked; Pitaj below shows
    // them.
    kontroler->PostaviPitanja(this);

    TKontrolerPrijema* k = kontroler.get();
    connect(k, &TKontrolerPrijema::Log, this, &TfrmMain::DodajULog);
    connect(k, &TKontrolerPrijema::Upozorenje, this, [this](const QString& p) {
        // Later, so that polling goes on while the warning waits for the user.
        QTimer::singleShot(0, this, [p] { YUMessageDlg(p, mtWarning, mbOK, 0); });
    });
    // After the day is read, both grids are set up. ListaZastarela re-reads the whole list, while
    // NovaZaglavlja only appends new rows.
    connect(k, &TKontrolerPrijema::DanProcitan, this, &TfrmMain::DanProcitan);
    connect(k, &TKontrolerPrijema::ListaZastarela, this, &TfrmMain::OsveziListu);
    connect(k, &TKontrolerPrijema::NovaZaglavlja, this, &TfrmMain::DopuniListu);
    connect(k, &TKontrolerPrijema::RezultatiZastareli, this, &TfrmMain::OsveziRezultate);
    // After a day switch the list is re-read and the results grid emptied, since the patient it
    // showed may no longer be listed.
    connect(k, &TKontrolerPrijema::DanPrebacen, this, [this] {
        OsveziListu();
        ZatvoriRezultate();
    });
    // The transfer's progress window, with "Molim vas sačekajte." giving way to it.
    const auto prenos = [] {
        // The hooks are fetched anew on each signal, so a progress window created or destroyed in
        // the meantime is seen. With no window the hooks are empty and each handler does nothing.
        return frmProgressArhiviranje ? frmProgressArhiviranje->NapraviHooks(frmPorukaPriZatvaranju) : PrenosHooks{};
    };
    connect(k, &TKontrolerPrijema::PrenosKopira, this, [prenos] {
        // Each hook is checked before it is called, as the hooks may provide only some of the
        // callbacks.
        if (const PrenosHooks h = prenos(); h.pocetakKopiranja)
            h.pocetakKopiranja();
    });
    connect(k, &TKontrolerPrijema::PrenosNapreduje, this, [prenos](int pozicija) {
        if (const PrenosHooks h = prenos(); h.napredak)
            h.napredak(pozicija);
    });
    connect(k, &TKontrolerPrijema::PrenosKraj, this, [prenos] {
        if (const PrenosHooks h = prenos(); h.kraj)
            h.kraj();
    });
    // When archiving ends, its button is released and Danas pressed, returning the toggle group to
    // today.
    connect(k, &TKontrolerPrijema::ArhiviranjeZavrseno, this, [this] {
        ui->btnArhiviranje->setChecked(false);
        PritisniUGrupi(ui->btnDanas);
    });
    connect(k, &TKontrolerPrijema::DuplikatZadrzan, this, &TfrmMain::PrikaziDupliraniIdentNo);
    connect(k, &TKontrolerPrijema::PrazanIdZadrzan, this, &TfrmMain::PrikaziPrazanId);
    // The please-wait window is shown while closing runs and hidden again when the controller
    // refuses to close.
    connect(k, &TKontrolerPrijema::ZatvaranjePocinje, this, [] {
        if (frmPorukaPriZatvaranju)
            frmPorukaPriZatvaranju->Prikazi();
    });
    connect(k, &TKontrolerPrijema::ZatvaranjeOdbijeno, this, [] {
        if (frmPorukaPriZatvaranju)
            frmPorukaPriZatvaranju->hide();
    });
    // ZatvoriProzor goes through close(), so closeEvent and its Zatvori check still run.
    connect(k, &TKontrolerPrijema::ZatvoriProzor, this, &QWidget::close);
}

int TfrmMain::Pitaj(const TDijalogPrijema& dijalog)
{
    // "Molim vas sačekajte." stays on top of every window: a question asked meanwhile
    // (the day close's) would open under it, unseen. It steps aside until answered.
    const bool cekanje = frmPorukaPriZatvaranju && frmPorukaPriZatvaranju->isVisible();
    if (cekanje)
        frmPorukaPriZatvaranju->hide();
    // The guard brings the waiting window back on every return, the plain-message path included.
    const auto vrati = qScopeGuard([cekanje] {
        if (cekanje && frmPorukaPriZatvaranju)
            frmPorukaPriZatvaranju->Prikazi();
    });
    // A plain request only shows the text and always reports OK.
    if (dijalog.type == YUDlg::Request::Plain) {
        ShowMessage(dijalog.text);
        return mrOk;
    }
    // Other requests return the button the user chose; safeDefault is passed on to YUMessageDlg.
    return YUMessageDlg(dijalog.text, dijalog.kind, dijalog.buttons, 0, dijalog.safeDefault);
}

bool TfrmMain::DuplikatiNaEkranu() const
{
    // False when prozorDuplikata is null or hidden.
    return prozorDuplikata && prozorDuplikata->isVisible();
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The buttons keep their place; what the window grows by goes half to each grid.
    const QSize najmanja = NajmanjaVelicina();
    // How far the window is taller than its least height; never negative, as the constructor sets
    // the minimum size.
    const int visak = qMax(0, height() - najmanja.height());
    QWidget* pacijentiGrid = ui->dbgRezultatPoPacijentima;
    QWidget* kartice = ui->RzPageControl1;
    // The gap between the patient grid and the tabs is measured from the current layout and kept
    // as it is.
    const int razmak = kartice->y() - (pacijentiGrid->y() + pacijentiGrid->height());
    // The patient grid gets its designed height plus half the growth. For example, a window 201 px
    // taller than the least gives it 100 px more, and the odd pixel goes to the tabs.
    pacijentiGrid->setGeometry(0, pacijentiGrid->y(), width(), kVisinaPacijenata + visak / 2);
    const int y = pacijentiGrid->y() + pacijentiGrid->height() + razmak;
    // The tabs fill from below the gap to the bottom, taking the other half and any rounding.
    kartice->setGeometry(0, y, width(), height() - y);
}

void TfrmMain::SacuvajVelicinu() const
{
    QString greska;
    // normalGeometry is the size the window has when not maximised, so a maximised window reopens
    // maximised over its earlier normal size. A failed write goes to an error log and does not
    // stop the close.
    if (!VelicinaProzora::Sacuvaj({normalGeometry().size(), isMaximized()}, &greska))
        ErrorLog::write(QStringLiteral("GreskaVelicinaProzora.txt"), {greska});
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs only while the controller is Neaktivan, so once Pokreni has run, later shows (such as
    // restoring from the tray) do nothing here. A true Prijem() also returns early.
    if (Prijem() || kontroler->TekuceStanje() != TKontrolerPrijema::Stanje::Neaktivan)
        return;
    // Centred only when not maximised, since a maximised window covers the screen anyway.
    if (!isMaximized())
        CentrirajNaEkranu(this);
    kontroler->Pokreni();
}

// ---------------------------------------------------------------------------------------
// Opening and re-reading the lists

void TfrmMain::OtvoriBazu()
{
    // The results are marked closed before the database is reopened, so a row change in between
    // does not re-read them.
    rezultatiOtvoreni = false;
    kontroler->OtvoriBazu();
}

bool TfrmMain::OtvoriPrikaz()
{
    // The list is set up and a row chosen even when reading failed; the read result is passed back
    // to the caller.
    const bool ok = pacijenti->Otvori();
    PrikaziProcitanuListu();
    return ok;
}

void TfrmMain::PrikaziProcitanuListu()
{
    // The flag is set only for this scope, so making row 0 current here does not re-read the
    // results. brojCitanjaListe counts each read.
    QScopedValueRollback tiho(osvezavanjeListe, true);
    ++brojCitanjaListe;
    PodesiKolonePacijenata();
    // An empty list has no row to make current.
    if (pacijenti->rowCount() > 0)
        PostaviTekuciRed(0);
}

void TfrmMain::DanProcitan(bool rezultatiProcitani)
{
    PrikaziProcitanuListu();
    QTableView* grid = ui->cxGrid1;
    // Repainting is held while the columns are set, so the grid is drawn once.
    grid->setUpdatesEnabled(false);
    // Takes the controller's report of whether the results were read.
    rezultatiOtvoreni = rezultatiProcitani;
    PodesiKoloneRezultata();
    grid->setUpdatesEnabled(true);
}

void TfrmMain::PodesiKolonePacijenata()
{
    QTableView* grid = ui->dbgRezultatPoPacijentima;
    using K = TPacijentiModel::Kolona;
    // Caption and width for each shown column; a width of 0 keeps the grid's own width. Captions
    // are marked for translation here and translated when applied.
    struct Kolona {
        K kolona;
        const char* caption;
        int width;
    };
    static const Kolona kolone[] = {
        {K::Ime, QT_TR_NOOP("Ime"), 167}, {K::Prezime, QT_TR_NOOP("Prezime"), 151}, {K::IdentNo, QT_TR_NOOP("Id"), 144},
        {K::Pol, QT_TR_NOOP("Pol"), 0},   {K::DatumRodjenja, QT_TR_NOOP("Datum rođenja"), 0},
        {K::Analizator, QT_TR_NOOP("Analizator"), 70},
    };
    // With one analyser the list looks as it always has.
    const bool analizatori = Analizatori::Konfigurisani().size() > 1;
    // All columns are hidden first, so any column the query returns but the table does not list
    // stays hidden.
    for (int c = 0; c < pacijenti->columnCount(); ++c)
        grid->setColumnHidden(c, true);
    // The query selects them in this order.
    for (const Kolona& k : kolone) {
        const int c = pacijenti->Indeks(k.kolona);
        // A column the query lacks (index -1) is skipped. The analyser column is shown only when
        // more than one analyser is configured.
        if (c < 0 || (k.kolona == K::Analizator && !analizatori))
            continue;
        grid->setColumnHidden(c, false);
        pacijenti->setHeaderData(c, Qt::Horizontal, tr(k.caption));
        if (k.width > 0)
            grid->setColumnWidth(c, k.width);
    }
    PrikaziIzdavanje();
}

void TfrmMain::PrikaziIzdavanje()
{
    // Defaults to off, so a database error leaves the window in the flow without validation.
    bool ukljuceno = false;
    try {
        ukljuceno = Izdavanje::Ukljuceno(DataModule1->ADOConnection1());
    } catch (const Db::Error& e) {
        // A database not open yet or not upgraded: the described flow, without states.
        ErrorLog::write(QStringLiteral("GreskaBaze.txt"), {QStringLiteral("TfrmMain.PrikaziIzdavanje"), e.message()});
    }
    // The menu check, the release action, the context menus, multi-selection and the state column
    // all follow this one flag.
    ui->lstPosleProvere->setChecked(ukljuceno);
    ui->lstIzdavanje->setVisible(ukljuceno);
    for (QTableView* grid : {ui->dbgRezultatPoPacijentima, ui->cxGrid1})
        grid->setContextMenuPolicy(ukljuceno ? Qt::ActionsContextMenu : Qt::DefaultContextMenu);
    // Validation may take some of a patient's results: more than one row can be selected.
    ui->cxGrid1->setSelectionMode(ukljuceno ? QAbstractItemView::ExtendedSelection
                                            : QAbstractItemView::SingleSelection);
    // With no state column in the query, only the menus and the selection mode change.
    const int c = pacijenti->Indeks(TPacijentiModel::Kolona::Stanje);
    if (c < 0)
        return;
    QTableView* grid = ui->dbgRezultatPoPacijentima;
    grid->setColumnHidden(c, !ukljuceno);
    if (ukljuceno) {
        pacijenti->setHeaderData(c, Qt::Horizontal, tr("Stanje"));
        grid->setColumnWidth(c, 80);
    }
}

// Runs a validation or release step and turns its outcome into the window's reaction. It returns
// true only when nothing was refused, after refreshing the list, the results and the log. A
// database error is logged with its description, shown with its message, and returns false.
bool TfrmMain::PrikaziIshod(const QString& identNo, const std::function<Izdavanje::Ishod()>& radnja)
{
    Izdavanje::Ishod ishod;
    try {
        ishod = radnja();
    } catch (const Db::Error& e) {
        ErrorLog::write(QStringLiteral("GreskaBaze.txt"), {QStringLiteral("TfrmMain.Izdavanje"), e.description()});
        YUMessageDlg(tr("Provera rezultata nije upisana:\r%1").arg(e.message()), mtError, mbOK, 0);
        return false;
    }
    using O = Izdavanje::Odbijanje;
    // Each refusal shows one message and returns false, leaving the lists as they were.
    switch (ishod.odbijeno) {
    case O::Nema:
        OsveziListu();
        OsveziRezultate();
        DodajULog({tr("%1: provereno rezultata %2, izdato nalaza %3")
                       .arg(identNo)
                       .arg(ishod.provereneStavke)
                       .arg(ishod.izdataZaglavlja)});
        return true;
    case O::NikoNijePrijavljen:
        YUMessageDlg(tr("Niko nije prijavljen: rezultate proverava i izdaje prijavljeni lekar."), mtWarning, mbOK, 0);
        break;
    case O::NemaPravo:
        YUMessageDlg(tr("Korisnik %1 nema pravo da proverava i izdaje rezultate.").arg(TSesija::Trenutna().Potpis()),
                     mtWarning, mbOK, 0);
        break;
    case O::NedostajeNapomena:
        YUMessageDlg(tr("Rezultat sa oznakom promene (D) se izdaje samo uz napomenu: upišite komentar."), mtWarning,
                     mbOK, 0);
        break;
    case O::NistaZaProveru:
        YUMessageDlg(tr("Rezultati pacijenta %1 su već provereni i izdati.").arg(identNo), mtInformation, mbOK, 0);
        break;
    case O::NistaZaIzdavanje:
        YUMessageDlg(tr("Pacijent %1 nema proverenih rezultata koji čekaju izdavanje.").arg(identNo), mtInformation,
                     mbOK, 0);
        break;
    }
    return false;
}

void TfrmMain::lstProveraExecute()
{
    const QSqlDatabase db = DataModule1->ADOConnection1();
    try {
        // With validation off there is nothing to validate; an error reading the setting also
        // stops here.
        if (!Izdavanje::Ukljuceno(db)) {
            YUMessageDlg(tr("Rezultati se izdaju bez provere. Proveru uključuje \"Rezultati se izdaju tek posle"
                            " provere\" u meniju podešavanja."),
                         mtInformation, mbOK, 0);
            return;
        }
    } catch (const Db::Error& e) {
        YUMessageDlg(tr("Provera rezultata nije moguća:\r%1").arg(e.message()), mtError, mbOK, 0);
        return;
    }
    const QString identNo = PoljePacijenta(TPacijentiModel::Kolona::IdentNo).toString();
    if (identNo.isEmpty()) {
        YUMessageDlg(tr("Nema izabranog pacijenta."), mtInformation, mbOK, 0);
        return;
    }
    // Asked before the question, so that a user without the right is not asked for nothing.
    const auto& korisnik = TSesija::Trenutna().Korisnik();
    if (Izdavanje::Dozvola(korisnik, Korisnici::Radnja::Provera) != Izdavanje::Odbijanje::Nema) {
        // Proveri is called with no items, no comment and no release, only to get the refusal that
        // PrikaziIshod reports.
        PrikaziIshod(identNo, [&] { return Izdavanje::Proveri(db, korisnik, identNo, {}, {}, false); });
        return;
    }
    QList<qint64> izabrane;
    // Collects the Stavka key of each selected result row; under single selection there is at most
    // one.
    for (const QModelIndex& i : ui->cxGrid1->selectionModel()->selectedRows())
        izabrane << rezultati->Vrednost(i.row(), TRezultatiModel::Kolona::Stavka).toLongLong();
    // simplified() removes the extra space left by an empty name part, e.g. " Ana (12)" becomes
    // "Ana (12)".
    const QString pacijent =
        QStringLiteral("%1 %2 (%3)")
            .arg(PoljePacijenta(TPacijentiModel::Kolona::Prezime).toString(),
                 PoljePacijenta(TPacijentiModel::Kolona::Ime).toString(), identNo)
            .simplified();
    // The dialog is given the patient's text, the total number of results and how many are
    // selected.
    TfrmProveraRezultata pitanje(pacijent, rezultati->rowCount(), int(izabrane.size()), this);
    pitanje.setObjectName(QStringLiteral("frmProveraRezultata"));
    if (pitanje.exec() != QDialog::Accepted)
        return;
    // The chosen rows go to Proveri only when the dialog's SamoIzabrani is set; otherwise it gets
    // an empty list.
    if (!pitanje.SamoIzabrani())
        izabrane.clear();
    // The lambda captures by reference. It runs inside PrikaziIshod while pitanje still exists, so
    // the comment and the release choice are read from the accepted dialog.
    PrikaziIshod(identNo, [&] {
        return Izdavanje::Proveri(db, korisnik, identNo, izabrane, pitanje.Komentar(), pitanje.Izdaj());
    });
}

void TfrmMain::lstIzdavanjeExecute()
{
    const QString identNo = PoljePacijenta(TPacijentiModel::Kolona::IdentNo).toString();
    if (identNo.isEmpty()) {
        YUMessageDlg(tr("Nema izabranog pacijenta."), mtInformation, mbOK, 0);
        return;
    }
    // Release takes no item list here; its refusals come back as messages through PrikaziIshod.
    PrikaziIshod(identNo, [&] {
        return Izdavanje::Izdaj(DataModule1->ADOConnection1(), TSesija::Trenutna().Korisnik(), identNo, {});
    });
}

void TfrmMain::lstPosleProvereExecute(bool ukljuceno)
{
    // Turning it off lets results out unvalidated: not for a technician or nobody.
    if (!ukljuceno && !TSesija::Trenutna().Sme(Korisnici::Radnja::Sifrarnik)) {
        YUMessageDlg(tr("Izdavanje bez provere može da uključi samo lekar ili administrator."), mtWarning, mbOK, 0);
        // Re-applies the stored flag, so the check the user just cleared comes back on.
        PrikaziIzdavanje();
        return;
    }
    try {
        // The current user's signature is written with the change.
        Izdavanje::Postavi(DataModule1->ADOConnection1(), ukljuceno, TSesija::Trenutna().Potpis());
    } catch (const Db::Error& e) {
        ErrorLog::write(QStringLiteral("GreskaBaze.txt"), {QStringLiteral("TfrmMain.lstPosleProvereExecute"), e.description()});
        YUMessageDlg(tr("Podešavanje nije upisano:\r%1").arg(e.message()), mtError, mbOK, 0);
    }
    // Called after a failed write as well, so the menu shows what the database holds rather than
    // what was clicked.
    PrikaziIzdavanje();
}

bool TfrmMain::OtvoriRezultate()
{
    QTableView* grid = ui->cxGrid1;
    grid->setUpdatesEnabled(false);
    // Reads the results for the current patient's IdentNo. The flag records whether this worked,
    // so row changes re-read only open results.
    const bool ok = rezultati->Otvori(PoljePacijenta(TPacijentiModel::Kolona::IdentNo).toString());
    rezultatiOtvoreni = ok;
    PodesiKoloneRezultata();
    grid->setUpdatesEnabled(true);
    return ok;
}

void TfrmMain::ZatvoriRezultate()
{
    // Empties the grid and marks the results closed, so row changes stop re-reading them until
    // they are opened again.
    rezultati->clear();
    rezultatiOtvoreni = false;
}

void TfrmMain::PodesiKoloneRezultata()
{
    QTableView* grid = ui->cxGrid1;
    using K = TRezultatiModel::Kolona;
    // Key and comparison columns are always hidden; a column the query lacks is skipped.
    for (const K skrivena : {K::Stavka, K::IdentNo, K::Kanal, K::PrethodnaVrednost, K::PrethodniDatum, K::Podudaranje}) {
        const int c = rezultati->Indeks(skrivena);
        if (c >= 0)
            grid->setColumnHidden(c, true);
    }
    // Without delta limits the grid looks as it always has.
    const bool delta = rezultati->ImaDeltaProveru();
    for (const K kolona : {K::Delta, K::Prethodni}) {
        const int c = rezultati->Indeks(kolona);
        if (c >= 0)
            grid->setColumnHidden(c, !delta);
    }
    const std::pair<K, int> sirine[] = {
        {K::Skracenica, 96}, {K::Naziv, 156}, {K::Alarm, 77}, {K::PatVred, 69}, {K::Vreme, 47},
    };
    // The given widths are the least; a column grows until its header and its values are
    // readable in the font in use.
    QHeaderView* zaglavlje = grid->horizontalHeader();
    const QAbstractItemView* pogled = grid;
    for (int c = 0; c < rezultati->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        // The width is the larger of the header hint and the content hint, raised to the listed
        // least for the named columns. For example, Vreme with hints 40 and 35 gets 47.
        int sirina = qMax(zaglavlje->sectionSizeHint(c), pogled->sizeHintForColumn(c));
        for (const auto& [kolona, width] : sirine) {
            if (c == rezultati->Indeks(kolona))
                sirina = qMax(sirina, width);
        }
        grid->setColumnWidth(c, sirina);
    }
}

void TfrmMain::OsveziRezultate()
{
    QTableView* grid = ui->cxGrid1;
    grid->setUpdatesEnabled(false);
    // One retry: on failure the results are cleared and read again, and the second outcome is what
    // rezultatiOtvoreni keeps.
    if (!OtvoriRezultate()) {
        ZatvoriRezultate();
        OtvoriRezultate();
    }
    grid->setUpdatesEnabled(true);
}

int TfrmMain::TekuciRed() const
{
    // -1 when no row is current.
    return ui->dbgRezultatPoPacijentima->currentIndex().row();
}

QVariant TfrmMain::PoljePacijenta(TPacijentiModel::Kolona kolona) const
{
    return pacijenti->Vrednost(TekuciRed(), kolona);
}

void TfrmMain::PostaviTekuciRed(int row)
{
    QTableView* grid = ui->dbgRezultatPoPacijentima;
    int c = 0;
    // The current cell goes to the first visible column, so focus lands on a shown cell. If all
    // but the last column are hidden, the last is used.
    while (c < pacijenti->columnCount() - 1 && grid->isColumnHidden(c))
        ++c;
    grid->setCurrentIndex(pacijenti->index(row, c));
}

bool TfrmMain::OsveziListu()
{
    using K = TPacijentiModel::Kolona;
    QTableView* grid = ui->dbgRezultatPoPacijentima;
    // The header key, the ident and the row number are taken before the re-read replaces the rows.
    const QVariant zaglavlje = PoljePacijenta(K::Zaglavlje);
    const QVariant ident = PoljePacijenta(K::IdentNo);
    const int red = TekuciRed();

    grid->setUpdatesEnabled(false);
    bool ok;
    {
        QScopedValueRollback tiho(osvezavanjeListe, true);
        ok = OtvoriPrikaz();
        // The same header is found again by key. If it is gone, the old row number is clamped to
        // the new list, e.g. row 7 in a list now of 5 rows becomes row 4.
        int novi = pacijenti->RedZaglavlja(zaglavlje);
        if (novi < 0 && pacijenti->rowCount() > 0)
            novi = qBound(0, red, pacijenti->rowCount() - 1);
        if (novi >= 0)
            PostaviTekuciRed(novi);
    }
    grid->setUpdatesEnabled(true);
    // The first header of the day, or the current one gone: the results follow the row.
    if (rezultatiOtvoreni && PoljePacijenta(K::IdentNo) != ident)
        OsveziRezultate();
    return ok;
}

bool TfrmMain::DopuniListu()
{
    // A list that failed to read has no columns to append to: read it as a whole.
    if (pacijenti->columnCount() == 0)
        return OsveziListu();
    // Only a list that was empty gets a current row here; otherwise appended rows leave the
    // current row where it was.
    const bool bilaPrazna = pacijenti->rowCount() == 0;
    bool ok;
    {
        QScopedValueRollback tiho(osvezavanjeListe, true);
        ok = pacijenti->Dopuni();
        // brojDopunaListe counts each append.
        ++brojDopunaListe;
        if (bilaPrazna && pacijenti->rowCount() > 0)
            PostaviTekuciRed(0);
    }
    // The first header of the day: the results follow the row.
    if (bilaPrazna && rezultatiOtvoreni && pacijenti->rowCount() > 0)
        OsveziRezultate();
    return ok;
}

void TfrmMain::dbgRezultatPoPacijentimaDBTableView1FocusedRecordChanged()
{
    // Ignores changes made during list reads, and any change while the results are not open.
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
    // The result's key is taken before the mark changes, because the re-read can reorder or drop
    // rows.
    const QVariant kljuc = rezultati->Vrednost(red, TRezultatiModel::Kolona::Stavka);

    grid->setUpdatesEnabled(false);
    // The mark is changed under the user's signature, and the results are re-read whether or not
    // the change succeeded.
    const bool ok = rezultati->PromeniOznakuZaStampu(red, TSesija::Trenutna().Potpis());
    OsveziRezultate();

    // Back to the same item; the row number serves when the item is gone.
    int novi = rezultati->RedStavke(kljuc);
    // If the item is gone, the old row is clamped to the new count, e.g. row 9 of now 6 rows
    // becomes row 5. An empty grid gives -1 and no current cell.
    if (novi < 0)
        novi = qMin(red, rezultati->rowCount() - 1);
    if (novi >= 0)
        grid->setCurrentIndex(rezultati->index(novi, tekuci.column()));
    grid->setUpdatesEnabled(true);

    // The error is reported only after the grid has been restored.
    if (!ok) {
        ShowMessage(tr("Došlo je do greške u proc. cxGrid1DBTableView1DblClick. Molim vas "
                                   "zapišite je i kontaktirajte Vilora"));
        ErrorLog::write(QStringLiteral("Greska10.txt"),
                        {QStringLiteral("TfrmMain.cxGrid1DBTableView1DblClick(Sender: TObject);")});
    }
}

void TfrmMain::PromeniOznakuZaStampu()
{
    // Nothing is refreshed when the change fails.
    if (!pacijenti->PromeniOznakuZaStampu(TekuciRed(), TSesija::Trenutna().Potpis()))
        return;
    OsveziListu();
    OsveziRezultate();
}

QVariantList TfrmMain::IzabranaZaglavlja() const
{
    using K = TPacijentiModel::Kolona;
    QVariantList zaglavlja;
    // Reads one header key per selected row from the Zaglavlje column, in the order the selection
    // model returns them.
    for (const QModelIndex& i :
         ui->dbgRezultatPoPacijentima->selectionModel()->selectedRows(pacijenti->Indeks(K::Zaglavlje)))
        zaglavlja << i.data();
    return zaglavlja;
}

void TfrmMain::ObeleziIzabraneZaStampu()
{
    const QVariantList zaglavlja = IzabranaZaglavlja();
    // Marks change for all selected headers at once. PrikaziOznake then re-reads the list and
    // restores the selection.
    TPacijentiModel::PromeniOznakeZaStampu(zaglavlja, TSesija::Trenutna().Potpis());
    PrikaziOznake(zaglavlja);
}

void TfrmMain::PrikaziOznake(const QVariantList& zaglavlja)
{
    QTableView* grid = ui->dbgRezultatPoPacijentima;
    QItemSelection izbor;
    // With no headers nothing is re-read, and the select below, given an empty selection, clears
    // it.
    if (!zaglavlja.isEmpty()) {
        OsveziListu();
        int poslednji = -1;
        for (const QVariant& z : zaglavlja) {
            // Headers no longer in the list are skipped. The last one found becomes the current
            // row, and its results are shown.
            const int red = pacijenti->RedZaglavlja(z);
            if (red < 0)
                continue;
            poslednji = red;
            izbor.select(pacijenti->index(red, 0), pacijenti->index(red, pacijenti->columnCount() - 1));
        }
        if (poslednji >= 0)
            PostaviTekuciRed(poslednji);
        OsveziRezultate();
    }
    // Re-reading the list clears the selection: it is kept by header.
    grid->selectionModel()->select(izbor, QItemSelectionModel::ClearAndSelect);
}

void TfrmMain::OdstiklirajSveZaStampu()
{
    // No list is refreshed here.
    TPacijentiModel::OdstiklirajSve(TSesija::Trenutna().Potpis());
}

// ---------------------------------------------------------------------------------------
// The intake log and the disk set

int TfrmMain::DisketaNaDugmadima() const
{
    // The first checked button wins and its "tag" property gives the set number; 0 means none is
    // down.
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
    // Each line becomes its own block, so the log's block limit counts lines.
    for (const QString& l : linije)
        ui->memPrimanje->appendPlainText(l);
}

// ---------------------------------------------------------------------------------------
// Archiving and the archive viewer

void TfrmMain::btnArhiviranjeClick()
{
    // ArhiviranjeZavrseno later releases this button and presses Danas.
    kontroler->Arhiviraj();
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
    // Lets the hide take effect before the viewer starts.
    pustiPoruke();
    // Not awaited; a viewer that does not start leaves the window in the tray.
    const QString arhiva = ProgramFolder::executable(QStringLiteral("Arhiva"));
    // The viewer gets its program-folder arguments plus the current language. Its closing notice
    // returns through the single-instance socket as OurBroadcastMessage, which calls VratiIzTraya.
    QProcess::startDetached(arhiva, ProgramFolder::arguments(arhiva) << QStringLiteral("--lang") << Jezik::Tekuci());
}

void TfrmMain::VratiIzTraya()
{
    RzTrayIcon1->hide();
    showNormal();
    raise();
    activateWindow();
    // Restoring also releases the Arhiva button and presses Danas.
    RzTrayIcon1RestoreApp();
}

void TfrmMain::RzTrayIcon1RestoreApp()
{
    ui->btnArhiva->setChecked(false);
    PritisniUGrupi(ui->btnDanas);
}

void TfrmMain::PritisniUGrupi(QToolButton* button)
{
    // Checks the given button and releases the other two; given a button outside the group, all
    // three are released.
    for (QToolButton* b : {ui->btnDanas, ui->btnArhiviranje, ui->btnArhiva})
        b->setChecked(b == button);
}

// ---------------------------------------------------------------------------------------
// Menus, actions and the other windows

void TfrmMain::PopupIspod(QToolButton* button, QMenu* menu)
{
    // Opens the menu at the button's lower-left corner without waiting for it to close.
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
        // An exception thrown by a directly connected handler propagates out of emit into this
        // catch.
        emit PrikaziUnosPodataka();
    } catch (const std::exception&) {
        ShowMessage(tr("Došlo je do greške u proc lstUnosPacijenataExecute(Sender: TObject);"));
        ErrorLog::write(QStringLiteral("Greska3.txt"), {QStringLiteral("lstUnosPacijenataExecute(Sender: TObject);")});
    }
}

void TfrmMain::lstStampanjeExecute()
{
    // Printing gets the keys of the selected headers, which may be an empty list.
    emit StampanjeRezultata(IzabranaZaglavlja());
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
    // The filter sits on the application, so it sees key presses for every widget; only those
    // whose top window is this one are checked.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this) {
        // Only a key FormKeyDown handles is swallowed.
        if (FormKeyDown(static_cast<QKeyEvent*>(event)->key()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TfrmMain::FormKeyDown(int key)
{
    // Any key but Escape goes on to its widget; Escape closes through the usual close path.
    if (key != Qt::Key_Escape)
        return false;
    close();
    return true;
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // A refusal from the controller keeps the window open and skips saving the size.
    if (!kontroler->Zatvori()) {
        event->ignore();
        return;
    }
    event->accept();
    // The size is saved only for an accepted close.
    SacuvajVelicinu();
    RzTrayIcon1->hide();
    // Zatvoren is emitted last, after the tray icon has been hidden.
    emit Zatvoren();
}
