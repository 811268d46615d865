/*
 * Patient search window. The criteria fields and the date pickers fill a
 * PretragaUpiti::Kriterijumi, kept in naSnazi, and OtvoriZaglavlja reloads the header model of the
 * upper grid from it. Moving the current row there reloads the item model of the lower grid for
 * that row's identification number. F7, F9, F5, F6 and Esc are window actions that the buttons
 * also trigger, so keyboard and mouse take one path. zaglavljaOtvorena blocks the row handler
 * until a load succeeds and lets a repeated show keep the last results. TPretragaZaglavljaModel
 * shows the birth date in short local form and the print field as a checkbox.
 */
#include "search/UPretraga.h"

#include "PadajuceListe.h"
#include "ui_UPretraga.h"

#include "DbConnection.h"
#include "RegionalFormat.h"
#include "YUDlg.h"
#include "day/UModeliDana.h"
#include "day/URezultatiDelegate.h"
#include "archiving/UPorukaPriZatvaranju.h"
#include "CentrirajNaEkranu.h"
#include "PredjiNaDrugoPolje.h"
#include "database/UCitanjeModela.h"
#include "database/UDatotekeBaze.h"
#include "search/UPretragaPopUp.h"

#include <QAction>
#include <QHeaderView>
#include <QShowEvent>
#include <QSqlError>
#include <QSqlRecord>

namespace {
const QString kDatumRodjenja = QStringLiteral("PAC_VldDatumRodjenja");
const QString kStampaj = QStringLiteral("PAC_OplStampaj");

// Gives -1 when the query has no such field, which a valid index's column never equals.
int kolona(const QSqlQueryModel* model, const QString& field)
{
    return model->record().indexOf(field);
}

} // namespace

QVariant TPretragaZaglavljaModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.column() == kolona(this, kDatumRodjenja) && role == Qt::DisplayRole) {
        const QVariant v = QSqlQueryModel::data(index, role);
        // Only the first ten characters are parsed as an ISO date, e.g. "1980-05-17T00:00:00"
        // gives 1980-05-17 in the short local form; text that does not parse is shown unchanged.
        const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
        return d.isValid() ? QVariant(kratakDatum(d)) : v;
    }
    if (index.column() == kolona(this, kStampaj)) {
        const QVariant v = QSqlQueryModel::data(index, Qt::DisplayRole);
        // A null value gives no checkbox, nonzero is checked and zero unchecked; the display text
        // is blanked so only the box shows, and the other roles fall through.
        if (role == Qt::CheckStateRole)
            return v.isNull() ? QVariant() : QVariant(v.toInt() != 0 ? Qt::Checked : Qt::Unchecked);
        if (role == Qt::DisplayRole)
            return {};
    }
    return QSqlQueryModel::data(index, role);
}

TfrmPretraga::TfrmPretraga(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmPretraga>())
{
    ui->setupUi(this);
    EscZatvaraSamoListu();
    setFixedSize(size());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The line break of this hint is a carriage return, which the form file cannot keep.
    ui->edtIdentBr->setToolTip(tr("Unesite identifikacioni broj pacijenta \rza pretragu"));

    // Each action is owned by the dialog, works anywhere in the window and runs its slot; the
    // matching button only triggers it.
    const auto akcija = [this](const char* ime, QKeySequence taster, void (TfrmPretraga::*slot)()) {
        auto* a = new QAction(this);
        a->setObjectName(QLatin1String(ime));
        a->setShortcut(taster);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QAction* actPretraga = akcija("actPretraga", Qt::Key_F7, &TfrmPretraga::actPretragaExecute);
    QAction* actOcisti = akcija("actOcisti", Qt::Key_F9, &TfrmPretraga::actOcistiExecute);
    QAction* actPrethodni = akcija("actPrethodni", Qt::Key_F5, &TfrmPretraga::actPrethodniExecute);
    QAction* actSledeci = akcija("actSledeci", Qt::Key_F6, &TfrmPretraga::actSledeciExecute);
    QAction* actZatvori = akcija("actZatvori", Qt::Key_Escape, &TfrmPretraga::actZatvoriExecute);
    connect(ui->btnPretraga, &QToolButton::clicked, actPretraga, &QAction::trigger);
    connect(ui->btnOcisti, &QPushButton::clicked, actOcisti, &QAction::trigger);
    connect(ui->btnPrethodni, &QToolButton::clicked, actPrethodni, &QAction::trigger);
    connect(ui->btnSledeci, &QToolButton::clicked, actSledeci, &QAction::trigger);
    connect(ui->btnZatvori, &QToolButton::clicked, actZatvori, &QAction::trigger);

    for (QLineEdit* e : {ui->edtIdentBr, ui->edtIme, ui->edtPrezime, ui->meDatumPocetni, ui->meDatumKrajnji})
        PredjiNaDrugoPolje(e); // edtIdentBrKeyPress
    const QString format = kratkiFormatDatuma();
    // The short local date format in lower case serves as the typing hint for both date fields.
    for (QLineEdit* e : {ui->meDatumPocetni, ui->meDatumKrajnji})
        e->setPlaceholderText(format.toLower());

    popUp = new TfrmPretragaPopUp(this);
    popUp->setObjectName(QStringLiteral("frmPretragaPopUp"));
    // popUpPolje records which date field opened the calendar, so the chosen date goes back to
    // that field.
    connect(popUp, &TfrmPretragaPopUp::Izabran, this, [this](QDate d) {
        if (popUpPolje) {
            popUpPolje->setText(kratakDatum(d));
            popUpPolje->setFocus();
        }
    });
    const auto kalendar = [this](QLineEdit* polje) {
        popUpPolje = polje;
        // Text that does not match the format gives an invalid date, which is passed to the pop-up
        // as it is.
        const QDate d = QLocale::system().toDate(polje->text().trimmed(), kratkiFormatDatuma());
        popUp->Prikazi(polje, d);
    };
    connect(ui->btnDatumPocetni, &QToolButton::clicked, this, [=, this] { kalendar(ui->meDatumPocetni); });
    connect(ui->btnDatumKrajnji, &QToolButton::clicked, this, [=, this] { kalendar(ui->meDatumKrajnji); });

    zaglavlja = new TPretragaZaglavljaModel(this);
    zaglavlja->setObjectName(QStringLiteral("ADOQPretragaZRT"));
    ui->cxGrid1->setModel(zaglavlja);
    // The items as the main window shows them: with unit and range, flagged rows in colour.
    stavke = new TRezultatiModel(this);
    stavke->setObjectName(QStringLiteral("ADOQPretragaSRT"));
    ui->dbgSifrarnik->setModel(stavke);
    ui->dbgSifrarnik->setItemDelegate(new TRezultatiDelegate(this));
    for (QTableView* grid : {ui->cxGrid1, ui->dbgSifrarnik}) {
        grid->verticalHeader()->setDefaultSectionSize(18);
        grid->verticalHeader()->setFixedWidth(12); // the row indicator
    }
    // setModel replaces the selection model, so this connection has to follow setModel above.
    connect(ui->cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmPretraga::cxGridDBTableView1FocusedRecordChanged);
}

TfrmPretraga::~TfrmPretraga() = default;

void TfrmPretraga::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as the window system restoring the window, does not run FormShow
    // again.
    if (!event->spontaneous())
        FormShow();
}

void TfrmPretraga::FormShow()
{
    CentrirajNaEkranu(this);
    // An open query is not read again: the rows of the last search stay as they were read.
    if (!zaglavljaOtvorena)
        OtvoriZaglavlja();
    ui->edtIdentBr->setFocus();
}

bool TfrmPretraga::OtvoriZaglavlja()
{
    QString greska;
    // Updates stay off through the reload and the column setup, so the grid paints once.
    ui->cxGrid1->setUpdatesEnabled(false);
    // Uses naSnazi, the last criteria accepted; before any search these are the default criteria.
    const bool ok = UcitajSve(zaglavlja, PretragaUpiti::Zaglavlja(naSnazi), &greska);
    // A failed load leaves the flag false, so the row handler ignores the grid and the next
    // FormShow tries again.
    zaglavljaOtvorena = ok;
    PodesiKolone();
    // The current row on the first name makes the row handler load its items; with no rows no row
    // change comes, so the items are cleared here.
    if (zaglavlja->rowCount() > 0)
        ui->cxGrid1->setCurrentIndex(zaglavlja->index(0, kolona(zaglavlja, QStringLiteral("PAC_DssIme"))));
    else
        stavke->clear();
    ui->cxGrid1->setUpdatesEnabled(true);
    if (!ok)
        DatotekeBaze::AppException(greska, QString());
    return ok;
}

void TfrmPretraga::PodesiKolone()
{
    QTableView* grid = ui->cxGrid1;
    struct Kolona {
        const char* field;
        const char* caption;
        int width;
    };
    static const Kolona kolone[] = {
        {"PAC_DssIme", QT_TR_NOOP("Ime"), 140},
        {"PAC_DssPrezime", QT_TR_NOOP("Prezime"), 150},
        {"ZRT_CosIdentNo", QT_TR_NOOP("Identifikacioni broj"), 130},
        {"PAC_DssPol", QT_TR_NOOP("Pol"), 70},
        {"PAC_VldDatumRodjenja", QT_TR_NOOP("Datum rođenja"), 95},
        {"PAC_OplStampaj", QT_TR_NOOP("Štampaj"), 55},
    };
    // Every column is hidden first; then only the listed fields present in the query are shown,
    // titled, sized and moved to visual position mesto, so their order follows the table whatever
    // the query's order.
    for (int c = 0; c < zaglavlja->columnCount(); ++c)
        grid->setColumnHidden(c, true);
    int mesto = 0;
    for (const Kolona& k : kolone) {
        const int c = kolona(zaglavlja, QLatin1String(k.field));
        if (c < 0)
            continue;
        grid->setColumnHidden(c, false);
        zaglavlja->setHeaderData(c, Qt::Horizontal, tr(k.caption));
        grid->horizontalHeader()->moveSection(grid->horizontalHeader()->visualIndex(c), mesto++);
        grid->setColumnWidth(c, k.width);
    }
}

void TfrmPretraga::cxGridDBTableView1FocusedRecordChanged()
{
    if (!zaglavljaOtvorena)
        return;
    const int red = ui->cxGrid1->currentIndex().row();
    // No current row passes an empty identification number to Otvori.
    const QString ident =
        red < 0 ? QString() : zaglavlja->record(red).value(QStringLiteral("ZRT_CosIdentNo")).toString();
    ui->dbgSifrarnik->setUpdatesEnabled(false);
    QString greska;
    const bool ok = stavke->Otvori(ident, &greska);
    using K = TRezultatiModel::Kolona;
    // These item columns are hidden again after every open.
    for (const K skrivena : {K::Stavka, K::ZaStampu, K::Vreme, K::Kanal}) {
        const int k = stavke->Indeks(skrivena);
        if (k >= 0)
            ui->dbgSifrarnik->setColumnHidden(k, true);
    }
    ui->dbgSifrarnik->setUpdatesEnabled(true);
    if (!ok)
        DatotekeBaze::AppException(greska, QString());
}

bool TfrmPretraga::ProcitajDatum(QLineEdit* polje, std::optional<QDate>& datum)
{
    // Cleared first, so a blank field means no bound and a failed parse leaves no date.
    datum.reset();
    const QString tekst = polje->text().trimmed();
    if (tekst.isEmpty())
        return true;
    const QDate d = QLocale::system().toDate(tekst, kratkiFormatDatuma());
    // The field is focused and its text selected, so the date can be typed again.
    if (!d.isValid()) {
        ShowMessage(tr("Datum nije valjano unesen!"));
        polje->setFocus();
        polje->selectAll();
        return false;
    }
    datum = d;
    return true;
}

void TfrmPretraga::actPretragaExecute()
{
    PretragaUpiti::Kriterijumi k;
    k.identBr = ui->edtIdentBr->text().trimmed();
    k.ime = ui->edtIme->text().trimmed();
    k.prezime = ui->edtPrezime->text().trimmed();
    // An invalid date stops the search: a search with another date than the one typed would
    // show results that do not answer the question.
    if (!ProcitajDatum(ui->meDatumPocetni, k.datumOd) || !ProcitajDatum(ui->meDatumKrajnji, k.datumDo))
        return;
    // Stored only after both dates parse, so naSnazi holds the criteria of the last search that
    // ran.
    naSnazi = k;
    OtvoriZaglavlja();
}

void TfrmPretraga::actOcistiExecute()
{
    // Only the criteria are cleared; the grids keep the last results until the next search.
    for (QLineEdit* e : {ui->edtIdentBr, ui->edtIme, ui->edtPrezime, ui->meDatumPocetni, ui->meDatumKrajnji})
        e->clear();
    ui->edtIdentBr->setFocus();
}

void TfrmPretraga::PomeriRed(int korak)
{
    // Example: with no current row (-1), F6 goes to row 0, while F5 gives -2 and does nothing; at
    // either end of the list the step is ignored.
    const int red = ui->cxGrid1->currentIndex().row() + korak;
    if (red < 0 || red >= zaglavlja->rowCount())
        return;
    // qMax keeps column 0 when there is no current column.
    ui->cxGrid1->setCurrentIndex(zaglavlja->index(red, qMax(0, ui->cxGrid1->currentIndex().column())));
}

void TfrmPretraga::actPrethodniExecute()
{
    PomeriRed(-1);
}

void TfrmPretraga::actSledeciExecute()
{
    PomeriRed(1);
}

void TfrmPretraga::actZatvoriExecute()
{
    // The calendar pop-up, if it is open, is hidden before the dialog rejects.
    popUp->hide();
    reject();
}
