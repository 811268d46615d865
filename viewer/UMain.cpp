/*
 * Shows one archived header at a time in a patient panel, with that header's items in the grid
 * below, both read through the data module `dm`: `ADOQPretragaZRT` holds the found headers and the
 * current one, and `ADOQPretragaSRT` is the grid's model. Stepping goes through `Korak`, which
 * moves the header and refreshes only the panel, and `UcitajStavke`, which then loads the items. A
 * held button or a held F5/F6 key therefore steps the panel fast and loads the items once, when it
 * is let go or the end is reached. The search window reports its filter through
 * `PretragaPrimenjena` once `PostaviPretragu` has connected it. Closing stops any repeat, hides
 * the search window, calls `JaviVelmaru` and emits `Zatvoren`.
 */
#include "UMain.h"

#include "Analizatori.h"
#include "CentrirajNaEkranu.h"
#include "ui_UMain.h"

#include "LokalnaVeza.h"
#include "ProgramFolder.h"
#include "ReportPreview.h"
#include "RegionalFormat.h"
#include "UDataModule.h"
#include "UIstorijaRezultata.h"
#include "UPretraga.h"
#include "UStampaArhive.h"
#include "YUDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace Arhiva {

// Set by the constructor; the destructor clears it only while it still points at that window.
TfrmMain* frmMain = nullptr;

namespace {
// Milliseconds between steps while a stepping button is held; the first step comes at once on
// press.
constexpr int kRazmakPonavljanjaMs = 100;

// Reads the first ten characters as an ISO date, so "yyyy-MM-dd" followed by a time still parses.
// Text that does not parse, including an empty string, is returned unchanged, so an odd value
// stays visible rather than blank.
QString datum(const QString& iso)
{
    const QDate d = QDate::fromString(iso.left(10), Qt::ISODate);
    return d.isValid() ? kratakDatum(d) : iso;
}

// Sunken, framed status-bar label owned by `parent`; an empty tooltip means none is shown.
QLabel* panel(QWidget* parent, const char* ime, int sirina, const QString& savet = {})
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(ime));
    l->setMinimumWidth(sirina);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setToolTip(savet);
    return l;
}
} // namespace

void TtvSifrarnikCrtanje::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The colour comes from the same row's `PatoloskaVrednost` column whatever column is being
    // drawn, so a whole row is coloured alike.
    const QString vrednost = index.sibling(index.row(), TStavkeModel::PatoloskaVrednost).data().toString();
    const bool izabran = option->state & QStyle::State_Selected;
    const TfrmMain::TBojaReda b = TfrmMain::tvSifrarnikCustomDrawCell(vrednost, izabran);
    // Both roles get the same colour, so the choice made for the selected state actually shows on
    // the highlight.
    option->palette.setColor(QPalette::Text, b.boja);
    option->palette.setColor(QPalette::HighlightedText, b.boja);
    option->font.setBold(b.podebljano);
}

TfrmMain::TfrmMain(TDataModule1* dataModule, QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui::TfrmMain)
    , dm(dataModule)
{
    ui->setupUi(this);
    frmMain = this;
    // Default notice on close; tests may replace or clear it before closing.
    JaviVelmaru = [] {
        LokalnaVeza::Posalji(QString::fromLatin1(LokalnaVeza::kNaslovVelmara), LokalnaVeza::kOurBroadcastMessage, 500);
    };
    // Adding the actions to the window makes their shortcuts work while any of its widgets has
    // focus.
    for (QAction* a : {ui->actPrethodni, ui->actSledeci, ui->actPretraga, ui->actSve, ui->actStampa, ui->actIstorija, ui->actZatvori})
        addAction(a);

    ui->dbgSifrarnik->setModel(dm->ADOQPretragaSRT);
    auto* crtanje = new TtvSifrarnikCrtanje(ui->dbgSifrarnik);
    crtanje->setObjectName(QStringLiteral("tvSifrarnik"));
    ui->dbgSifrarnik->setItemDelegate(crtanje);
    // Row height follows the font with 4 pixels to spare, instead of the style's taller default.
    ui->dbgSifrarnik->verticalHeader()->setDefaultSectionSize(ui->dbgSifrarnik->fontMetrics().height() + 4);
    // Pixel widths keyed by the model's column number, so they do not depend on column order in
    // the form.
    const std::pair<int, int> sirine[] = {{TStavkeModel::Id, 83},       {TStavkeModel::Skracenica, 71},
                                          {TStavkeModel::Naziv, 69},    {TStavkeModel::Alarm, 113},
                                          {TStavkeModel::PatoloskaVrednost, 118}, {TStavkeModel::Prioritet, 69},
                                          {TStavkeModel::ZeneDo, 58},   {TStavkeModel::Delta, 40},
                                          {TStavkeModel::Prethodni, 150}};
    for (const auto& [kolona, sirina] : sirine)
        ui->dbgSifrarnik->setColumnWidth(kolona, sirina);
    ui->Splitter1->setSizes({129, 152});

    lblBrojAnaliza = panel(this, "lblBrojAnaliza", 75);
    lblBrojAnaliza->setText(tr("Broj analiza"));
    pnlBrAnaliza = panel(this, "pnlBrAnaliza", 50, tr("Broj analiza po pacijentu"));
    pnlFiterText = panel(this, "pnlFiterText", 100);
    pnlFilter = panel(this, "pnlFilter", 50, tr("Uslov pod kojim je tabela filtrirana"));
    ui->fcStatusBar1->addWidget(lblBrojAnaliza);
    ui->fcStatusBar1->addWidget(pnlBrAnaliza);
    ui->fcStatusBar1->addWidget(pnlFiterText);
    // Stretch 1 lets the filter description take whatever width the other panels leave.
    ui->fcStatusBar1->addWidget(pnlFilter, 1);
    pnlPolozaj = panel(this, "pnlPolozaj", 90, tr("Redni broj prikazanog zaglavlja od broja nađenih"));
    pnlPolozaj->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui->fcStatusBar1->addPermanentWidget(pnlPolozaj);

    tmrPonavljanje = new QTimer(this);
    tmrPonavljanje->setObjectName(QStringLiteral("tmrPonavljanje"));
    tmrPonavljanje->setInterval(kRazmakPonavljanjaMs);
    connect(tmrPonavljanje, &QTimer::timeout, this, &TfrmMain::PonavljanjeKorak);

    connect(ui->actPretraga, &QAction::triggered, this, &TfrmMain::actPretragaExecute);
    connect(ui->actSve, &QAction::triggered, this, &TfrmMain::actSveExecute);
    connect(ui->actZatvori, &QAction::triggered, this, &TfrmMain::actZatvoriExecute);
    connect(ui->actPrethodni, &QAction::triggered, this, &TfrmMain::actPrethodniExecute);
    connect(ui->actSledeci, &QAction::triggered, this, &TfrmMain::actSledeciExecute);
    // The stepping buttons step on press and repeat while held; a release loads the items.
    connect(ui->btnPrethodni, &QPushButton::pressed, this, &TfrmMain::btnPrethodniMouseDown);
    // The release ends the repeat and is the point where the items get loaded.
    connect(ui->btnPrethodni, &QPushButton::released, this, &TfrmMain::btnPrethodniMouseUp);
    connect(ui->btnSledeci, &QPushButton::pressed, this, &TfrmMain::btnSledeciMouseDown);
    connect(ui->btnSledeci, &QPushButton::released, this, &TfrmMain::btnSledeciMouseUp);
    // The buttons only trigger the actions, so buttons and shortcuts run the same code.
    connect(ui->btnPretraga, &QPushButton::clicked, ui->actPretraga, &QAction::trigger);
    connect(ui->btnSve, &QPushButton::clicked, ui->actSve, &QAction::trigger);
    connect(ui->btnZatvori, &QPushButton::clicked, ui->actZatvori, &QAction::trigger);
    connect(ui->actStampa, &QAction::triggered, this, &TfrmMain::actStampaExecute);
    connect(ui->btnStampa, &QPushButton::clicked, ui->actStampa, &QAction::trigger);
    connect(ui->actIstorija, &QAction::triggered, this, &TfrmMain::actIstorijaExecute);
    connect(ui->btnIstorija, &QPushButton::clicked, ui->actIstorija, &QAction::trigger);

    // F5 and F6 are read as keys, not shortcuts, so a held key can be told from a press.
    qApp->installEventFilter(this);

    CentrirajNaEkranu(this);
}

TfrmMain::~TfrmMain()
{
    // Removed before destruction so the application no longer delivers events to a dying object.
    qApp->removeEventFilter(this);
    if (frmMain == this)
        frmMain = nullptr;
    delete ui;
}

// A null window is accepted; the search action then does nothing.
void TfrmMain::PostaviPretragu(TfrmPretraga* pretraga)
{
    frmPretraga = pretraga;
    if (frmPretraga)
        connect(frmPretraga, &TfrmPretraga::Pretrazeno, this, &TfrmMain::PretragaPrimenjena);
}

TfrmMain::TBojaReda TfrmMain::tvSifrarnikCustomDrawCell(const QString& patoloskaVrednost, bool izabran)
{
    // Exact, case-sensitive matches; "p" is checked first, and any value not listed falls to plain
    // text.
    if (patoloskaVrednost == QLatin1String("p"))
        return {izabran ? QColor(0, 255, 255) : QColor(255, 0, 0), true};
    // Above and below the range at a glance, readable on the selection's dark blue too;
    // critical results apart from both.
    if (patoloskaVrednost == QLatin1String("HH") || patoloskaVrednost == QLatin1String("LL"))
        return {izabran ? QColor(255, 255, 0) : QColor(150, 0, 170), true};
    if (patoloskaVrednost == QLatin1String("H"))
        return {izabran ? QColor(255, 190, 190) : QColor(200, 0, 0), true};
    if (patoloskaVrednost == QLatin1String("L"))
        return {izabran ? QColor(190, 215, 255) : QColor(0, 0, 220), true};
    return {izabran ? QColor(255, 255, 255) : QColor(0, 0, 0), false};
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // `pokazan` makes the first show load the data; later shows after hiding or minimising do not
    // reload.
    if (!pokazan) {
        pokazan = true;
        FormShow();
    }
}

void TfrmMain::FormShow()
{
    // Painting is held off while `Sve` reloads, so the grid redraws once instead of on every row
    // change.
    ui->dbgSifrarnik->setUpdatesEnabled(false);
    const bool ok = dm->Sve();
    ui->dbgSifrarnik->setUpdatesEnabled(true);
    // The count and the panel are refreshed even when `Sve` failed, so they reflect whatever was
    // loaded before the error is shown.
    pnlBrAnaliza->setText(dm->BrojAnaliza());
    PrikaziPacijenta();
    if (!ok)
        PrijaviGresku(dm->greska());
}

void TfrmMain::PrikaziPacijenta()
{
    const TZaglavlje* z = dm->ADOQPretragaZRT.Tekuce();
    const TZaglavlje prazno;
    // With no current header, a default-constructed header blanks every field, so no separate
    // clearing path is needed.
    const TZaglavlje& r = z ? *z : prazno;
    ui->edtIdentBr->setText(r.ZRT_CosIdentNo);
    ui->edtIme->setText(r.PAC_DssIme);
    // A sample archived without patient says so where the name would stand.
    ui->edtPrezime->setText(z && r.BezPacijenta() ? kBezPacijenta : r.PAC_DssPrezime);
    ui->edtPol->setText(r.PAC_DssPol);
    ui->cbxPrikaziDatRodj->setChecked(r.PAC_StampajDatRodj);
    ui->lblDatRodj->setVisible(r.PAC_StampajDatRodj);
    ui->edtDatumRodjenja->setVisible(r.PAC_StampajDatRodj);
    ui->edtDatumRodjenja->setText(r.PAC_StampajDatRodj ? datum(r.PAC_VldDatumRodjenja) : QString());
    ui->edtDatum->setText(datum(r.ZRT_VldDatum));
    ui->edtOdeljenje->setText(r.PAC_DssOdelenje);
    // A laboratory of one analyser sees the window as it always was.
    const bool analizator = r.ZRT_OpiAnalizator != Analizatori::kPrvi || Analizatori::Konfigurisani().size() > 1;
    ui->lblAnalizator->setVisible(analizator);
    ui->edtAnalizator->setVisible(analizator);
    ui->edtAnalizator->setText(z ? QString::number(r.ZRT_OpiAnalizator) : QString());
    // The position is asked for only when there is a current header. With no header the panel
    // reads "0 od 0". With a header whose position cannot be read, it is left empty and the
    // query's error is reported.
    const std::optional<std::pair<qint64, qint64>> polozaj = z ? dm->ADOQPretragaZRT.Polozaj() : std::nullopt;
    if (polozaj)
        pnlPolozaj->setText(tr("%1 od %2").arg(polozaj->first).arg(polozaj->second));
    else
        pnlPolozaj->setText(z ? QString() : tr("%1 od %2").arg(0).arg(0));
    if (z && !polozaj)
        PrijaviGresku(dm->ADOQPretragaZRT.greska());
}

void TfrmMain::UcitajStavke()
{
    ui->dbgSifrarnik->setUpdatesEnabled(false);
    // Loads the current header's items and leaves the analysis count for the line after.
    const bool ok = dm->ADOQPretragaZRTAfterScroll();
    ui->dbgSifrarnik->setUpdatesEnabled(true);
    pnlBrAnaliza->setText(dm->BrojAnaliza());
    if (!ok)
        PrijaviGresku(dm->greska());
}

void TfrmMain::PrijaviGresku(const QString& tekst)
{
    ShowMessage(tr("Greška pri čitanju arhive: %1").arg(tekst));
}

void TfrmMain::PoslednjiZapis()
{
    YUMessageDlg(tr("Poslednji zapis!"), mtInformation, mbOK, 0);
}

bool TfrmMain::Korak(int smer)
{
    // Positive `smer` moves forward, anything else moves back. The result is false when there is
    // no header that way.
    const bool pomeren = smer > 0 ? dm->ADOQPretragaZRT.Sledeci() : dm->ADOQPretragaZRT.Prethodni();
    // Any query error is reported here, whether the cursor moved or not, so callers do not report
    // it again.
    if (!dm->ADOQPretragaZRT.greska().isEmpty())
        PrijaviGresku(dm->ADOQPretragaZRT.greska());
    if (pomeren)
        PrikaziPacijenta();
    return pomeren;
}

void TfrmMain::actSledeciExecute()
{
    // A full step: panel, then items. "Poslednji zapis!" is shown only when the failed step left
    // no error, since `Korak` has already reported one.
    if (Korak(+1))
        UcitajStavke();
    else if (dm->ADOQPretragaZRT.greska().isEmpty())
        PoslednjiZapis();
}

void TfrmMain::actPrethodniExecute()
{
    // At the first header nothing is said.
    if (Korak(-1))
        UcitajStavke();
}

void TfrmMain::PocniPonavljanje(int smer)
{
    // The first step runs immediately on press. The timer starts only if that step did not already
    // hit the end going forward and reset the direction to 0.
    smerPonavljanja = smer;
    PonavljanjeKorak();
    if (smerPonavljanja != 0)
        tmrPonavljanje->start();
}

void TfrmMain::PonavljanjeKorak()
{
    // Guards against a tick that was already queued when the repeat ended.
    if (smerPonavljanja == 0)
        return;
    // Going back past the first header fails silently and the timer keeps ticking until release.
    // Only the forward end stops the repeat here.
    if (Korak(smerPonavljanja) || smerPonavljanja < 0)
        return;
    // Held to the end: said once, and the items of the last header are shown.
    tmrPonavljanje->stop();
    smerPonavljanja = 0;
    // Pops the button up visually. Because `smerPonavljanja` is already 0, the later release finds
    // nothing to do and the items are not loaded twice.
    ui->btnSledeci->setDown(false);
    if (dm->ADOQPretragaZRT.greska().isEmpty())
        PoslednjiZapis();
    UcitajStavke();
}

void TfrmMain::ZavrsiPonavljanje()
{
    // The timer is stopped unconditionally. Items are loaded only if a repeat was still running;
    // after the forward end they were already loaded.
    tmrPonavljanje->stop();
    if (smerPonavljanja == 0)
        return;
    smerPonavljanja = 0;
    UcitajStavke();
}

void TfrmMain::btnSledeciMouseDown()
{
    PocniPonavljanje(+1);
}

void TfrmMain::btnSledeciMouseUp()
{
    ZavrsiPonavljanje();
}

void TfrmMain::btnPrethodniMouseDown()
{
    PocniPonavljanje(-1);
}

void TfrmMain::btnPrethodniMouseUp()
{
    ZavrsiPonavljanje();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // Installed on the whole application, so it sees key events for every widget, including other
    // windows'.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QMainWindow::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    auto* w = qobject_cast<QWidget*>(watched);
    // Only unmodified F5/F6 aimed at a widget of this window is handled; everything else passes
    // on.
    if ((k->key() != Qt::Key_F5 && k->key() != Qt::Key_F6) || !w || w->window() != this ||
        k->modifiers() != Qt::NoModifier)
        return QMainWindow::eventFilter(watched, event);
    // F6 steps forward, F5 back.
    const int smer = k->key() == Qt::Key_F6 ? +1 : -1;
    if (event->type() == QEvent::KeyPress) {
        // A fresh press runs the full action, panel and items, and resets the held-key state from
        // any earlier hold.
        if (!k->isAutoRepeat()) {
            tasterDrzan = false;
            krajPrijavljen = false;
            (smer > 0 ? ui->actSledeci : ui->actPrethodni)->trigger();
        } else if (!krajPrijavljen) {
            // Held: the panel follows at the key's repeat rate, the items wait for the release.
            tasterDrzan = true;
            // At the forward end the notice is shown once and the items are loaded;
            // `krajPrijavljen` then ignores further repeats until release. Going back at the first
            // header does nothing, and the hold simply waits for release.
            if (!Korak(smer) && smer > 0) {
                krajPrijavljen = true;
                tasterDrzan = false;
                if (dm->ADOQPretragaZRT.greska().isEmpty())
                    PoslednjiZapis();
                UcitajStavke();
            }
        }
    } else if (!k->isAutoRepeat()) {
        krajPrijavljen = false;
        if (tasterDrzan) {
            tasterDrzan = false;
            UcitajStavke();
        }
    }
    // Both press and release are consumed, so the focused widget never sees F5/F6.
    return true;
}

void TfrmMain::actPretragaExecute()
{
    // Nothing opens until `PostaviPretragu` has given a window.
    if (!frmPretraga)
        return;
    frmPretraga->show();
    frmPretraga->raise();
    frmPretraga->activateWindow();
}

void TfrmMain::actSveExecute()
{
    ui->dbgSifrarnik->setUpdatesEnabled(false);
    const bool ok = dm->Sve();
    ui->dbgSifrarnik->setUpdatesEnabled(true);
    // Dropping the filter also blanks both filter panels.
    pnlFiterText->clear();
    pnlFilter->clear();
    pnlBrAnaliza->setText(dm->BrojAnaliza());
    PrikaziPacijenta();
    if (!ok)
        PrijaviGresku(dm->greska());
}

void TfrmMain::PretragaPrimenjena(const QString& opis)
{
    // An empty description clears the label, leaving the status bar as if unfiltered.
    pnlFiterText->setText(opis.isEmpty() ? QString() : tr("Filtrirano po uslovu"));
    pnlFilter->setText(opis);
    pnlBrAnaliza->setText(dm->BrojAnaliza());
    PrikaziPacijenta();
}

bool TfrmMain::PotvrdiStampu()
{
    // The module is given the limit. A nullopt result is treated as a query error.
    const std::optional<int> broj = dm->ZaglavljaZaStampu(TDataModule1::kGranicaStampe);
    if (!broj) {
        PrijaviGresku(dm->ADOQPretragaZRT.greska());
        return false;
    }
    // Up to the limit, printing goes ahead without asking, but only if there is at least one
    // header. An empty filter silently prints nothing.
    if (*broj <= TDataModule1::kGranicaStampe)
        return *broj > 0;
    return YUMessageDlg(tr("Filter obuhvata više od %1 zaglavlja. Da li želite da ih sve odštampate?")
                            .arg(TDataModule1::kGranicaStampe),
                        mtConfirmation, mbYes | mbNo, 0) == mrYes;
}

void TfrmMain::actStampaExecute()
{
    if (!PotvrdiStampu())
        return;
    // The print data are prepared first; the template is previewed only if preparation succeeded.
    TStampaArhive stampa;
    QString greska;
    if (!stampa.Pripremi(*dm, &greska)) {
        PrijaviGresku(greska);
        return;
    }
    // A failed preview is shown as a warning with the message it returned, not as an archive-read
    // error.
    if (!Report::previewTemplate(ProgramFolder::file(QStringLiteral("frArhiva.frf")), stampa.Podaci(), this, &greska))
        YUMessageDlg(greska, mtWarning, mbOK, 0);
}

void TfrmMain::actIstorijaExecute()
{
    const TZaglavlje* z = dm->ADOQPretragaZRT.Tekuce();
    // History needs a current header, for instance after a search that found nothing.
    if (!z) {
        YUMessageDlg(tr("Izaberite pacijenta čiju istoriju želite da vidite."), mtInformation, mbOK, 0);
        return;
    }
    const std::optional<Prethodni::Nalaz> nalaz = dm->IstorijaPacijenta(*z);
    if (!nalaz) {
        PrijaviGresku(dm->greska());
        return;
    }
    // Created on first use with this window as parent, then reused, so it keeps its state between
    // calls.
    if (!frmIstorija)
        frmIstorija = new TfrmIstorijaRezultata(this);
    frmIstorija->Prikazi(dm->PacijentZaglavlja(*z), z->ZRT_CosIdentNo, *nalaz,
                         datum(z->ZRT_VldDatum));
}

void TfrmMain::actZatvoriExecute()
{
    close();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // The repeat is stopped first, so no timer tick steps the header after the window has closed.
    tmrPonavljanje->stop();
    smerPonavljanja = 0;
    if (frmPretraga)
        frmPretraga->hide();
    // Empty when a test has cleared it; the close then goes ahead without any notice.
    if (JaviVelmaru)
        JaviVelmaru();
    event->accept();
    emit Zatvoren();
}

} // namespace Arhiva
