/*
 * A maximized dialog for entering, changing and deleting results by hand: a patients grid, the
 * chosen patient's result items, and an analysis picker with a result field. Choosing a patient
 * reloads the items; choosing an item fills the picker and the field; the F-key buttons call
 * AnalizePodaci, and Prijavi turns each outcome into a message and the reload it needs. Data loads
 * on the first non-spontaneous show and is cleared on close, which also refuses while a delete
 * runs on its worker thread.
 */
#include "reference/UAnalize.h"

#include "PadajuceListe.h"
#include "ui_UAnalize.h"

#include "DbConnection.h"
#include "RegionalFormat.h"
#include "YUDlg.h"
#include "ZauzetProzor.h"
#include "day/UModeliDana.h"
#include "day/URezultatiDelegate.h"
#include "PredjiNaDrugoPolje.h"
#include "database/UCitanjeModela.h"
#include "database/UDataModule.h"
#include "users/UDozvola.h"
#include "users/USesija.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QSqlError>
#include <QSqlRecord>
#include <QTableView>

namespace {
// Marked for translation only; tr() translates them where they are shown.
const char* const kDodajBezPacijenta = QT_TRANSLATE_NOOP("TfrmAnalize", "Ne možete unositi rezultate dok ne unesete pacijenta!");
const char* const kPacijentObrisan =
    QT_TRANSLATE_NOOP("TfrmAnalize", "Pacijent je u međuvremenu obrisan; spisak pacijenata je ponovo učitan.");

// The patients grid: birth date and date of entry in the regional short format.
class TPacijentiAnalizeModel : public QSqlQueryModel
{
public:
    using QSqlQueryModel::QSqlQueryModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        const QVariant v = QSqlQueryModel::data(index, role);
        // Only the displayed text is reformatted; every other role gives the stored value.
        if (role != Qt::DisplayRole)
            return v;
        const QString polje = record().fieldName(index.column());
        if (polje == QLatin1String("PAC_VldDatumRodjenja") || polje == QLatin1String("PAC_VldDatum")) {
            // Example: "1980-05-17T00:00:00" keeps "1980-05-17" and shows it in the short format;
            // text that is no valid date is shown as stored.
            const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
            return d.isValid() ? QVariant(kratakDatum(d)) : v;
        }
        return v;
    }
};
} // namespace

TfrmAnalize::TfrmAnalize(QWidget* parent)
    : QDialog(parent), TProzorZapisa(this), ui(std::make_unique<Ui::TfrmAnalize>())
{
    ui->setupUi(this);
    EscZatvaraSamoListu();
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    // Each command button is bound together with its key: F5, F6, F7, F8, F10 and Escape.
    PoveziKomandu(ui->btnPrethodni, Qt::Key_F5, [this] { btnPrethodniClick(); });
    PoveziKomandu(ui->btnSledeci, Qt::Key_F6, [this] { btnSledeciClick(); });
    PoveziKomandu(ui->btnIzmeni, Qt::Key_F7, [this] { btnIzmeniClick(); });
    PoveziKomandu(ui->btnDodaj, Qt::Key_F8, [this] { btnDodajClick(); });
    PoveziKomandu(ui->btnBrisi, Qt::Key_F10, [this] { btnBrisiClick(); });
    PoveziKomandu(ui->btnZatvori, Qt::Key_Escape, [this] { btnZatvoriClick(); });

    pacijenti = new TPacijentiAnalizeModel(this);
    pacijenti->setObjectName(QStringLiteral("ADODSPacijenti"));
    ui->tvPacijenti->setModel(pacijenti);
    connect(ui->tvPacijenti->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmAnalize::tvPacijentiFocusedRecordChanged);

    stavke = new TRezultatiModel(this);
    stavke->setObjectName(QStringLiteral("ADOQRezultatiAnaliza"));
    ui->tvRezPoPac->setModel(stavke);
    ui->tvRezPoPac->setItemDelegate(new TRezultatiDelegate(this));
    connect(ui->tvRezPoPac->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmAnalize::tvRezPoPacFocusedRecordChanged);
    // A double click on an item opens the entry tab, which tvRezPoPacFocusedRecordChanged has
    // already filled.
    connect(ui->tvRezPoPac, &QTableView::doubleClicked, this,
            [this] { ui->pcAnalize->setCurrentWidget(ui->tsUnosRezultata); });
    connect(ui->pcAnalize, &QTabWidget::currentChanged, this, &TfrmAnalize::pcAnalizeChange);

    // Two unnamed columns, name and abbreviation; the closed picker shows column 0.
    analize = new TTabela<Stavka>({{QString(), [](const Stavka& a) { return QVariant(a.naziv); }},
                                   {QString(), [](const Stavka& a) { return QVariant(a.skracenica); }}},
                                  this);
    analize->setObjectName(QStringLiteral("ADODSSifrarnikKanalaAnalize"));
    // The popup is a headerless table, so both columns show for each analysis.
    auto* lista = new QTableView(ui->lcbNazivAnalize);
    lista->horizontalHeader()->hide();
    lista->verticalHeader()->hide();
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista->setShowGrid(false);
    lista->setMinimumWidth(240);
    ui->lcbNazivAnalize->setModel(analize);
    ui->lcbNazivAnalize->setView(lista);
    ui->lcbNazivAnalize->setModelColumn(0);
    connect(ui->lcbNazivAnalize, &QComboBox::currentIndexChanged, this,
            &TfrmAnalize::lcbNazivAnalizePropertiesChange);

    // PredjiNaDrugoPolje: Enter moves to the next field.
    PredjiNaDrugoPolje(ui->lcbNazivAnalize);
    PredjiNaDrugoPolje(ui->edtRezultat);
}

TfrmAnalize::~TfrmAnalize() = default;

QSqlQueryModel* TfrmAnalize::Stavke() const
{
    return stavke;
}

void TfrmAnalize::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows from the window system do not reload; otvoren stays set until done, so
    // FormShow runs once per opening.
    if (!event->spontaneous() && !otvoren) {
        otvoren = true;
        FormShow();
    }
}

void TfrmAnalize::FormShow()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    QList<Stavka> lista;
    QSqlQuery q = AnalizePodaci::Analize();
    // When the query fails the picker gets an empty list.
    if (Db::exec(q)) {
        while (q.next()) {
            lista.append({{q.value(QStringLiteral("SFK_CosKanal")).toString(), q.value(QStringLiteral("SFK_OpiDisketa")).toInt(),
                           q.value(QStringLiteral("SFK_CosJedinice")).toString()},
                          q.value(QStringLiteral("SFK_DssNaziv")).toString(),
                          q.value(QStringLiteral("SFK_CosSkracenica")).toString()});
        }
    }
    q.finish();
    analize->Postavi(lista);
    OcistiUnos();
    OtvoriPacijente();
}

void TfrmAnalize::OtvoriPacijente()
{
    // Remembered before the reload replaces the rows, to focus the same patient again.
    const qint64 bio = TekuciPacijent();
    ui->tvPacijenti->setUpdatesEnabled(false);
    {
        // Signals are blocked during the reload so the items are not reloaded for each
        // intermediate selection.
        const QSignalBlocker tiho(ui->tvPacijenti->selectionModel());
        UcitajSve(pacijenti, DataModule1->ADODSPacijenti());
    }
    const struct {
        const char* field;
        const char* caption;
    } kolone[] = {{"PAC_CosIdentNo", QT_TR_NOOP("IdentNo")},  {"PAC_DssIme", QT_TR_NOOP("Ime")},           {"PAC_DssPrezime", QT_TR_NOOP("Prezime")},
                  {"PAC_DssPol", QT_TR_NOOP("Pol")},          {"PAC_DssOdelenje", QT_TR_NOOP("Odelenje")}, {"PAC_VldDatumRodjenja", QT_TR_NOOP("Dat. rođ.")},
                  {"PAC_DssKomentar", QT_TR_NOOP("Komentar")}, {"PAC_VldDatum", QT_TR_NOOP("Datum")}};
    QTableView* grid = ui->tvPacijenti;
    // All columns are hidden, then only the listed fields are shown, in the listed order; a field
    // the query lacks is skipped.
    for (int c = 0; c < pacijenti->columnCount(); ++c)
        grid->setColumnHidden(c, true);
    int mesto = 0;
    int prva = 0;
    for (const auto& k : kolone) {
        const int c = pacijenti->record().indexOf(QLatin1String(k.field));
        if (c < 0)
            continue;
        if (mesto == 0)
            prva = c;
        grid->setColumnHidden(c, false);
        pacijenti->setHeaderData(c, Qt::Horizontal, tr(k.caption));
        grid->horizontalHeader()->moveSection(grid->horizontalHeader()->visualIndex(c), mesto++);
    }
    int red = 0;
    const int kljuc = pacijenti->record().indexOf(QStringLiteral("PAC_CdiPacijenti"));
    // The remembered patient is looked up by key; when not found, the first row is focused.
    for (int r = 0; r < pacijenti->rowCount(); ++r) {
        if (pacijenti->index(r, kljuc).data().toLongLong() == bio)
            red = r;
    }
    ui->tvPacijenti->setUpdatesEnabled(true);
    if (pacijenti->rowCount() > 0)
        grid->setCurrentIndex(pacijenti->index(red, prva));
    // Called explicitly so the items follow the patients even when the grid is empty.
    OsveziStavke();
}

qint64 TfrmAnalize::TekuciPacijent() const
{
    const int red = ui->tvPacijenti->currentIndex().row();
    if (red < 0 || red >= pacijenti->rowCount())
        return 0;
    // 0 stands for no patient.
    return pacijenti->record(red).value(QStringLiteral("PAC_CdiPacijenti")).toLongLong();
}

QString TfrmAnalize::IdentTekucegPacijenta() const
{
    const int red = ui->tvPacijenti->currentIndex().row();
    if (red < 0 || red >= pacijenti->rowCount())
        return {};
    return pacijenti->record(red).value(QStringLiteral("PAC_CosIdentNo")).toString();
}

qint64 TfrmAnalize::TekucaStavka() const
{
    const int red = ui->tvRezPoPac->currentIndex().row();
    if (red < 0 || red >= stavke->rowCount())
        return 0;
    return stavke->record(red).value(QStringLiteral("SRT_CdiStavkeRezulataTestova")).toLongLong();
}

void TfrmAnalize::OsveziStavke()
{
    // Back to the item that was focused.
    const qint64 bila = TekucaStavka();
    const int bioRed = ui->tvRezPoPac->currentIndex().row();
    QTableView* grid = ui->tvRezPoPac;
    grid->setUpdatesEnabled(false);
    {
        const QSignalBlocker tiho(grid->selectionModel());
        // Items are fetched by the patient's ident number, not by the patient key.
        UcitajSve(stavke, AnalizePodaci::Stavke(IdentTekucegPacijenta()));
        for (const char* skrivena : {"SRT_CdiStavkeRezulataTestova", "SRT_CdiZaglavljeRezultataTestova", "SRT_CosKanal"}) {
            const int c = stavke->record().indexOf(QLatin1String(skrivena));
            if (c >= 0)
                grid->setColumnHidden(c, true);
        }
        const int c = stavke->record().indexOf(QStringLiteral("Skraćenica"));
        int red = -1;
        const int kljuc = stavke->record().indexOf(QStringLiteral("SRT_CdiStavkeRezulataTestova"));
        // With no item focused before (bila 0) nothing is searched and nothing is focused.
        for (int r = 0; r < stavke->rowCount() && bila != 0; ++r) {
            if (stavke->index(r, kljuc).data().toLongLong() == bila)
                red = r;
        }
        // A deleted item: its neighbour, so that the next command has an item to act on.
        if (red < 0 && bila != 0 && stavke->rowCount() > 0)
            red = qBound(0, bioRed, stavke->rowCount() - 1);
        // Example: the focused third of three rows is deleted; bioRed 2 is bounded to 1, the new
        // last row.
        if (red >= 0)
            grid->setCurrentIndex(stavke->index(red, qMax(0, c)));
    }
    grid->setUpdatesEnabled(true);
}

void TfrmAnalize::tvPacijentiFocusedRecordChanged()
{
    OsveziStavke();
}

void TfrmAnalize::tvRezPoPacFocusedRecordChanged()
{
    const int red = ui->tvRezPoPac->currentIndex().row();
    if (red < 0 || red >= stavke->rowCount())
        return;
    const QSqlRecord r = stavke->record(red);
    // When the item's channel and disk are not in the list, the picker keeps its previous choice.
    IzaberiAnalizu(r.value(QStringLiteral("SRT_CosKanal")).toString(), r.value(QStringLiteral("Disketa")).toInt());
    const QString rezultat = r.value(QStringLiteral("Rezultat")).toString();
    // An empty result shows as "0", as in a cleared entry.
    ui->edtRezultat->setText(rezultat.isEmpty() ? QStringLiteral("0") : rezultat);
}

void TfrmAnalize::pcAnalizeChange(int tab)
{
    if (ui->pcAnalize->widget(tab) == ui->tsPrikazStavki)
        OsveziStavke();
}

void TfrmAnalize::lcbNazivAnalizePropertiesChange()
{
    // A cleared picker leaves the units label as it was.
    if (const auto a = IzabranaAnaliza())
        ui->lblJedinice->setText(a->jedinice);
}

std::optional<AnalizePodaci::Analiza> TfrmAnalize::IzabranaAnaliza() const
{
    const int i = ui->lcbNazivAnalize->currentIndex();
    // -1 from a cleared picker, or an index past the list, gives no analysis.
    if (i < 0 || i >= analize->rowCount())
        return std::nullopt;
    return analize->Zapis(i).analiza;
}

bool TfrmAnalize::IzaberiAnalizu(const QString& kanal, int disketa)
{
    for (int i = 0; i < analize->rowCount(); ++i) {
        const AnalizePodaci::Analiza& a = analize->Zapis(i).analiza;
        if (a.kanal == kanal && a.disketa == disketa) {
            ui->lcbNazivAnalize->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void TfrmAnalize::OcistiUnos()
{
    // -1 leaves the picker with no analysis chosen.
    ui->lcbNazivAnalize->setCurrentIndex(-1);
    ui->edtRezultat->setText(QStringLiteral("0"));
}

// True only for Upisano; each other outcome shows its message and reloads what it makes stale.
bool TfrmAnalize::Prijavi(const AnalizePodaci::Ishod& ishod)
{
    switch (ishod.stanje) {
    case AnalizePodaci::Ishod::Upisano:
        return true;
    case AnalizePodaci::Ishod::PacijentNePostoji:
        YUMessageDlg(tr(kPacijentObrisan), mtWarning, mbOK, 0);
        // The patient list is read again, since the chosen patient is gone.
        OtvoriPacijente();
        return false;
    case AnalizePodaci::Ishod::BezIdentBroja:
        YUMessageDlg(tr("Pacijent nema identifikacioni broj; rezultat nije upisan."), mtWarning, mbOK, 0);
        return false;
    case AnalizePodaci::Ishod::StavkaNePostoji:
        YUMessageDlg(tr("Izabrana stavka više ne postoji; prikaz stavki je osvežen."), mtWarning, mbOK, 0);
        OsveziStavke();
        return false;
    case AnalizePodaci::Ishod::Greska:
        YUMessageDlg(tr("Rezultat nije upisan: ") + ishod.greska, mtError, mbOK, 0);
        return false;
    }
    return false;
}

void TfrmAnalize::btnDodajClick()
{
    // With no patients the message is shown and the entry still cleared; a missing analysis
    // returns early and keeps the typed result.
    if (pacijenti->rowCount() == 0) {
        YUMessageDlg(tr(kDodajBezPacijenta), mtWarning, mbOK, 0);
    } else if (const auto analiza = IzabranaAnaliza(); !analiza) {
        YUMessageDlg(tr("Molim vas, unesite analizu."), mtWarning, mbOK, 0);
        ui->lcbNazivAnalize->setFocus();
        return;
    } else if (Prijavi(AnalizePodaci::Dodaj(TekuciPacijent(), *analiza, ui->edtRezultat->text(),
                                            TSesija::Trenutna().Potpis()))) {
        OsveziStavke();
    }
    OcistiUnos();
}

void TfrmAnalize::btnIzmeniClick()
{
    const auto analiza = IzabranaAnaliza();
    if (!analiza) {
        YUMessageDlg(tr("Molim vas, unesite analizu"), mtWarning, mbOK, 0);
        ui->lcbNazivAnalize->setFocus();
        return;
    }
    const qint64 stavka = TekucaStavka();
    // 0 means no item is focused in the items grid.
    if (stavka == 0) {
        YUMessageDlg(tr("Izaberite stavku u prikazu stavki."), mtWarning, mbOK, 0);
        return;
    }
    if (Prijavi(AnalizePodaci::Izmeni(TekuciPacijent(), stavka, *analiza, ui->edtRezultat->text(),
                                      TSesija::Trenutna().Potpis())))
        OsveziStavke();
}

void TfrmAnalize::btnBrisiClick()
{
    // Without the permission the command does nothing.
    if (!Dozvola::Sme(Korisnici::Radnja::Brisanje))
        return;
    const qint64 stavka = TekucaStavka();
    if (stavka == 0 || Zauzeta(ui->btnBrisi))
        return;
    // F10 lies beside F9 and F11: a result is never deleted by a slip of the finger.
    const int red = ui->tvRezPoPac->currentIndex().row();
    using K = TRezultatiModel::Kolona;
    // The question names the focused row's abbreviation and result.
    const QString pitanje = tr("Ovim ćete obrisati rezultat: ") + stavke->Vrednost(red, K::Skracenica).toString() +
                            QLatin1Char(' ') + stavke->Vrednost(red, K::Rezultat).toString() + QLatin1Char('\r') +
                            tr("Da li ste sigurni?");
    // The default button is No.
    if (YUMessageDlg(pitanje, mtWarning, mbYes | mbNo, 0, mbNo) != mrYes)
        return;
    // The delete may wait for the intake's lock: on its own thread, the window busy.
    Pokreni<AnalizePodaci::Ishod>(
        ui->btnBrisi, [pacijent = TekuciPacijent(), stavka, ko = TSesija::Trenutna().Potpis()] {
            return AnalizePodaci::Obrisi(pacijent, stavka, ko);
        },
        [this](const FormWorker::Outcome<AnalizePodaci::Ishod>& o) { WMResultDeleted(o); });
}

void TfrmAnalize::WMResultDeleted(const FormWorker::Outcome<AnalizePodaci::Ishod>& o)
{
    // A failure of the worker is reported as Greska with the worker's error text.
    if (!o.ok()) {
        AnalizePodaci::Ishod neuspeh;
        neuspeh.stanje = AnalizePodaci::Ishod::Greska;
        neuspeh.greska = o.error;
        Prijavi(neuspeh);
    } else if (Prijavi(*o.value)) {
        OsveziStavke();
    }
    // The entry is cleared and RezultatObrisan emitted whatever the outcome.
    OcistiUnos();
    emit RezultatObrisan();
}

void TfrmAnalize::btnPrethodniClick()
{
    // Nothing is focused: F5 stays where it is.
    if (ui->tvRezPoPac->currentIndex().isValid())
        PomeriFokus(ui->tvRezPoPac, -1);
}

void TfrmAnalize::btnSledeciClick()
{
    // F6 moves the focus one row down in the items grid.
    PomeriFokus(ui->tvRezPoPac, 1);
}

void TfrmAnalize::btnZatvoriClick()
{
    // reject goes through done, so the close checks and clearing apply to Escape as well.
    reject();
}

void TfrmAnalize::done(int result)
{
    // Not while a delete waits: its outcome still belongs to this window.
    if (!MozeDaSeZatvori())
        return;
    // Otherwise closing is always allowed, and always makes the main window read its list again.
    emit WM_RESULT_STORED();
    // The models are emptied and otvoren reset, so the next showEvent reloads everything through
    // FormShow.
    pacijenti->clear();
    stavke->clear();
    analize->Postavi({});
    otvoren = false;
    QDialog::done(result);
}
