/*
 * Runs the patient entry window, a modal fixed-size form with the patient grid above the entry
 * fields. Opening, add, change and delete each run as a job through TProzorZapisa::Pokreni. Each
 * job writes, then reads the whole list again on the worker. A WM handler back on the window's
 * thread puts the list in the grid, keeps the focused row and emits the matching signal.
 * fokusPrikazuje decides whether a change of the grid's current row copies that patient into the
 * fields. It is turned off while a list is put back and while a change is saved, so the typed
 * fields are not overwritten. closeEvent takes its answer from MozeDaSeZatvori.
 */
#include "patients/UUnosPodataka.h"

#include "PadajuceListe.h"
#include "DuzinaPolja.h"
#include "ui_UUnosPodataka.h"

#include "CentrirajNaEkranu.h"
#include "ErrorLog.h"
#include "FormWorker.h"
#include "YUDlg.h"
#include "users/UDozvola.h"
#include "users/USesija.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <exception>

namespace {
const char* const kNeOtvara = QT_TRANSLATE_NOOP("TfrmUnosPodataka", "Ne mogu da otvorim ADODSPacijenti!");
const char* const kDodavanjeNeuspelo =
    QT_TRANSLATE_NOOP("TfrmUnosPodataka", "Pacijent nije upisan: baza podataka nije prihvatila upis. Podaci su ostali u poljima, "
                   "pokušajte ponovo.");
const char* const kIzmenaNeuspela =
    QT_TRANSLATE_NOOP("TfrmUnosPodataka", "Izmena nije upisana: baza podataka nije prihvatila upis. Podaci su ostali u poljima, "
                   "pokušajte ponovo.");
const char* const kBrisanjeNeuspelo =
    QT_TRANSLATE_NOOP("TfrmUnosPodataka", "Pacijent nije obrisan: baza podataka nije prihvatila brisanje. Pokušajte ponovo.");
} // namespace

TfrmUnosPodataka::TfrmUnosPodataka(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), TProzorZapisa(this),
      ui(std::make_unique<Ui::TfrmUnosPodataka>())
{
    ui->setupUi(this);
    // Fixes the window at the size the form file gave it.
    setFixedSize(size());
    setWindowModality(Qt::ApplicationModal);
    // The line break of this hint is a carriage return, which the form file cannot keep.
    ui->edtIdentNo->setToolTip(
        tr("Unesite identifikacioni broj pacijenta.\rNe mogu da postoje dva pacijenta sa istim "
                       "identifikacionim brojem, i identifikacioni broj ne može ostati prazan."));
    // The number field stops at 13 characters, the most the analyser sends, so a longer number
    // cannot be typed.
    ui->edtIdentNo->setMaxLength(Pacijenti::kIdentNoMaxDuzina);
    CeliZnakoviUPoljima(this);
    EscZatvaraSamoListu();

    tabela = new TPacijentiTabela(this);
    tabela->setObjectName(QStringLiteral("ADODSPacijenti"));
    ui->tvPacijenti->setModel(tabela);
    connect(ui->tvPacijenti->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmUnosPodataka::tvPacijentiFocusedRecordChanged);

    PoveziKomandu(ui->btnPrethodni, Qt::Key_F5, [this] { btnPrethodniClick(); });
    PoveziKomandu(ui->btnSledeci, Qt::Key_F6, [this] { btnSledeciClick(); });
    PoveziKomandu(ui->btnIzmeni, Qt::Key_F7, [this] { btnIzmeniClick(); });
    PoveziKomandu(ui->btnDodaj, Qt::Key_F8, [this] { btnDodajClick(); });
    PoveziKomandu(ui->cxButton1, Qt::Key_F9, [this] { cxButton1Click(); });
    PoveziKomandu(ui->btnBrisi, Qt::Key_F10, [this] { btnBrisiClick(); });
    PoveziKomandu(ui->btnZatvori, Qt::Key_Escape, [this] { close(); });

    PrevediSacuvaneStavke(ui->cbxPol);

    connect(ui->cbxPrikaziDatRodj, &QCheckBox::clicked, this, &TfrmUnosPodataka::cbxPrikaziDatRodjClick);
    // Enter moves to the next field (PredjiNaDrugoPolje).
    for (QWidget* polje : std::initializer_list<QWidget*>{ui->edtPrezime, ui->edtIme, ui->edtIdentNo,
                                                          ui->cbxDatumRodjenja, ui->edtOdelenje, ui->cbxPol,
                                                          ui->edtKomentar, ui->edtJmbg})
        polje->installEventFilter(this);

    QHeaderView* zaglavlje = ui->tvPacijenti->horizontalHeader();
    zaglavlje->setStretchLastSection(true);
    // Each column is at least 80 pixels wide, or as wide as its caption when that is wider.
    for (int c = 0; c < tabela->columnCount(); ++c)
        ui->tvPacijenti->setColumnWidth(c, qMax(zaglavlje->sectionSizeHint(c), 80));
}

TfrmUnosPodataka::~TfrmUnosPodataka() = default;

std::optional<TPacijent> TfrmUnosPodataka::FokusiraniPacijent() const
{
    // With no current index the row is -1, which gives no patient.
    const int red = ui->tvPacijenti->currentIndex().row();
    if (red < 0 || red >= tabela->rowCount())
        return std::nullopt;
    // Returns a copy, so it stays valid after the list is replaced.
    return tabela->Zapis(red);
}

// ---------------------------------------------------------------------------------------
// Opening

void TfrmUnosPodataka::Prikazi()
{
    // A call on a window that is already open only brings it forward; the list is not read again.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    ui->komande->setEnabled(true);
    // Stays true until WMPatientsOpened, for as long as the list is being read.
    otvaranje = true;
    // The grid does not paint until the list has arrived; WMPatientsOpened turns painting back on
    // whatever the outcome.
    ui->tvPacijenti->setUpdatesEnabled(false);
    CentrirajNaEkranu(this);
    show();
    raise();
    activateWindow();
    ui->edtPrezime->setFocus();
    // The window stays open until the list has arrived.
    TProzorZapisa::Pokreni<QList<TPacijent>>(
        nullptr, [] { return Pacijenti::Svi(); },
        [this](const FormWorker::Outcome<QList<TPacijent>>& o) {
            // A failed read passes a null list along with the error text.
            WMPatientsOpened(o.ok() ? &*o.value : nullptr, o.error);
        });
}

void TfrmUnosPodataka::WMPatientsOpened(const QList<TPacijent>* lista, const QString& greska)
{
    ui->tvPacijenti->setUpdatesEnabled(true);
    otvaranje = false;
    if (lista) {
        // Key 0 and row 0 focus the first patient of the list.
        PostaviListu(*lista, 0, 0);
    } else {
        qWarning().noquote() << "ADODSPacijenti:" << greska;
        YUMessageDlg(tr(kNeOtvara), mtInformation, mbOK, 0);
    }
    // Emitted after both outcomes, failure included.
    emit PacijentiOtvoreni();
}

void TfrmUnosPodataka::PostaviListu(QList<TPacijent> lista, qint64 kljuc, int red)
{
    {
        // While the list is replaced, the row changes caused by the reset copy no patient into the
        // fields. The rollback restores the earlier value, which may itself be false.
        QScopedValueRollback bezPrikaza(fokusPrikazuje, false);
        tabela->Postavi(std::move(lista));
        // Example: key 42 now at row 7 gives row 7. If key 42 is gone, with red 9 and 5 rows, the
        // row is qBound(0, 9, 4) = 4. Key 0 goes straight to the row number.
        int novi = kljuc != 0 ? tabela->Red(kljuc) : -1;
        if (novi < 0 && tabela->rowCount() > 0)
            novi = qBound(0, red, tabela->rowCount() - 1);
        if (novi >= 0)
            ui->tvPacijenti->setCurrentIndex(tabela->index(novi, 0));
    }
    // Runs once after the rollback, so the fields show the final focused patient only if
    // fokusPrikazuje was true on entry. Inside WMPatientAdded it is false, and the typed fields
    // stay.
    tvPacijentiFocusedRecordChanged();
}

// ---------------------------------------------------------------------------------------
// The fields

void TfrmUnosPodataka::tvPacijentiFocusedRecordChanged()
{
    if (!fokusPrikazuje)
        return;
    if (const auto p = FokusiraniPacijent())
        PrikaziPacijenta(*p);
    else if (tabela->rowCount() == 0)
        OcistiPolja();
}

void TfrmUnosPodataka::PrikaziPacijenta(const TPacijent& p)
{
    ui->edtIme->setText(p.ime);
    ui->edtPrezime->setText(p.prezime);
    ui->edtIdentNo->setText(p.identNo);
    ui->edtKomentar->setPlainText(p.komentar);
    ui->cbxDatumRodjenja->setText(Pacijenti::PrikazDatuma(p.datumRodjenja));
    ui->edtOdelenje->setText(p.odelenje);
    ui->edtJmbg->setText(p.jmbg);
    // The gender is chosen by its stored value; a value not in the list falls back to the first
    // item.
    IzaberiSacuvanuStavku(ui->cbxPol, p.pol);
    if (ui->cbxPol->currentIndex() < 0)
        ui->cbxPol->setCurrentIndex(0);
    ui->cbxPrikaziDatRodj->setChecked(p.stampajDatRodj);
    // The field follows the patient's choice: a hidden date is not shown by surprise.
    PrikaziDatumRodjenja(p.stampajDatRodj);
}

void TfrmUnosPodataka::OcistiPolja()
{
    for (QLineEdit* e : {ui->edtPrezime, ui->edtIme, ui->edtIdentNo, ui->edtOdelenje, ui->edtJmbg})
        e->clear();
    ui->edtKomentar->clear();
    ui->cbxPol->setCurrentIndex(0);
    // With the date hidden, the field gets the placeholder date, in the same format the date check
    // reads.
    ui->cbxDatumRodjenja->setText(ui->cbxPrikaziDatRodj->isChecked()
                                      ? QString()
                                      : Pacijenti::PrikazDatuma(Pacijenti::SkriveniDatumRodjenja()));
}

void TfrmUnosPodataka::PrikaziDatumRodjenja(bool prikazi)
{
    ui->cbxDatumRodjenja->setVisible(prikazi);
    ui->lblDatumRodjenja->setVisible(prikazi);
}

void TfrmUnosPodataka::cbxPrikaziDatRodjClick()
{
    const bool prikazi = ui->cbxPrikaziDatRodj->isChecked();
    PrikaziDatumRodjenja(prikazi);
    // Checking the box empties the field for typing; unchecking it replaces any typed date with
    // the placeholder.
    ui->cbxDatumRodjenja->setText(prikazi ? QString()
                                          : Pacijenti::PrikazDatuma(Pacijenti::SkriveniDatumRodjenja()));
}

TPacijent TfrmUnosPodataka::Polja() const
{
    TPacijent p;
    p.prezime = ui->edtPrezime->text();
    p.ime = ui->edtIme->text();
    p.identNo = ui->edtIdentNo->text();
    p.odelenje = ui->edtOdelenje->text();
    // Only the personal number is trimmed; the identification number keeps its blanks, which count
    // in the duplicate check.
    p.jmbg = ui->edtJmbg->text().trimmed();
    p.pol = SacuvanaStavka(ui->cbxPol);
    p.komentar = ui->edtKomentar->toPlainText();
    // A date that cannot be read becomes an invalid QDate. Both commands that call Polja run
    // ProveriPolja on the same text first.
    p.datumRodjenja = Pacijenti::ProcitajDatumRodjenja(ui->cbxDatumRodjenja->text()).value_or(QDate());
    p.stampajDatRodj = ui->cbxPrikaziDatRodj->isChecked();
    return p;
}

bool TfrmUnosPodataka::ProveriPolja()
{
    const QList<Pacijenti::Zamerka> zamerke =
        Pacijenti::ProveriPolja(ui->cbxDatumRodjenja->text(), ui->edtIdentNo->text(), QDate::currentDate(),
                                ui->edtJmbg->text());
    // Every refusal gets its own dialog in order, and the focus ends on the field of the last one.
    for (const Pacijenti::Zamerka& z : zamerke) {
        YUMessageDlg(z.tekst, mtWarning, mbOK, 0);
        QWidget* polje = z.polje == Pacijenti::Zamerka::Polje::IdentNo ? static_cast<QWidget*>(ui->edtIdentNo)
                         : z.polje == Pacijenti::Zamerka::Polje::Jmbg  ? static_cast<QWidget*>(ui->edtJmbg)
                                                                       : ui->cbxDatumRodjenja;
        // A hidden birth date that fails is shown, so that it can be corrected.
        if (!polje->isVisible() && polje == ui->cbxDatumRodjenja)
            PrikaziDatumRodjenja(true);
        polje->setFocus();
    }
    // An empty list of refusals is the only case in which the caller goes on to write.
    return zamerke.isEmpty();
}

bool TfrmUnosPodataka::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Shift+Enter keeps a line break in the comment.
        if (enter && !(watched == ui->edtKomentar && k->modifiers() & Qt::ShiftModifier)) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Commands

void TfrmUnosPodataka::btnPrethodniClick()
{
    PomeriFokus(ui->tvPacijenti, -1);
}

void TfrmUnosPodataka::btnSledeciClick()
{
    PomeriFokus(ui->tvPacijenti, 1);
}

void TfrmUnosPodataka::cxButton1Click()
{
    // The fields are cleared for a new patient; the grid's focused row stays.
    OcistiPolja();
    ui->edtPrezime->setFocus();
}

void TfrmUnosPodataka::Pokreni(std::function<Pacijenti::Upis()> upis, const TPacijent& p,
                               void (TfrmUnosPodataka::*obrada)(const Posao*, const QString&), QAbstractButton* komanda)
{
    // The job writes, then reads the list again on its own connection.
    std::function<Posao()> posao = [upis, kljuc = p.kljuc] {
        Posao posao;
        posao.upis = upis();
        posao.kljuc = kljuc;
        posao.lista = Pacijenti::Svi();
        return posao;
    };
    std::function<void(FormWorker::Outcome<Posao>)> kraj = [this, obrada](const FormWorker::Outcome<Posao>& o) {
        (this->*obrada)(o.ok() ? &*o.value : nullptr, o.error);
    };
    TProzorZapisa::Pokreni<Posao>(komanda, std::move(posao), std::move(kraj));
}

void TfrmUnosPodataka::btnDodajClick()
{
    ui->tvPacijenti->setFocus();
    if (!ProveriPolja())
        return;
    TPacijent p = Polja();
    // mutable, because Dodaj writes the new key into the lambda's copy of p. The window does not
    // use that key, and posao.kljuc is the 0 of the unsaved patient.
    Pokreni([p, ko = TSesija::Trenutna().Potpis()]() mutable { return Pacijenti::Dodaj(p, ko); }, p,
            &TfrmUnosPodataka::WMPatientAdded, ui->btnDodaj);
}

void TfrmUnosPodataka::WMPatientAdded(const Posao* posao, const QString& greska)
{
    if (!posao) {
        // The typed patient stays in the fields for another try.
        qWarning().noquote() << "TDodajThread:" << greska;
        ErrorLog::write(DatotekaDodavanja(), {QStringLiteral("TDodajThread.Execute")});
        YUMessageDlg(tr(kDodavanjeNeuspelo), mtError, mbOK, 0);
    } else {
        const bool upisan = posao->upis == Pacijenti::Upis::Upisan;
        if (posao->upis == Pacijenti::Upis::IdentZauzet)
            YUMessageDlg(Pacijenti::kIdentZauzet(), mtInformation, mbOK, 0);
        // The list keeps its focused row. An added patient's fields are cleared for the next
        // one; a refused one stays as typed, to be given another number.
        const auto fokusiran = FokusiraniPacijent();
        const qint64 kljuc = fokusiran ? fokusiran->kljuc : 0;
        {
            // The fields keep what was typed here; on success OcistiPolja empties them afterwards.
            QScopedValueRollback bezPrikaza(fokusPrikazuje, false);
            PostaviListu(posao->lista, kljuc, ui->tvPacijenti->currentIndex().row());
        }
        if (upisan) {
            OcistiPolja();
            emit GlavnaListaPromenjena();
        }
    }
    // A refused number gets the focus with its text selected, ready to be typed again; every other
    // outcome starts again at the surname.
    if (posao && posao->upis == Pacijenti::Upis::IdentZauzet) {
        ui->edtIdentNo->setFocus();
        ui->edtIdentNo->selectAll();
    } else {
        ui->edtPrezime->setFocus();
    }
    emit PacijentDodat();
}

void TfrmUnosPodataka::btnIzmeniClick()
{
    const auto fokusiran = FokusiraniPacijent();
    if (!fokusiran)
        return; // nobody to change
    ui->tvPacijenti->setFocus();
    if (!ProveriPolja())
        return;
    TPacijent p = Polja();
    p.kljuc = fokusiran->kljuc;
    // Until the handler runs, a change of the grid's row does not overwrite the fields being
    // saved.
    fokusPrikazuje = false;
    Pokreni([p, ko = TSesija::Trenutna().Potpis()] { return Pacijenti::Izmeni(p, ko); }, p,
            &TfrmUnosPodataka::WMPatientChanged, ui->btnIzmeni);
}

void TfrmUnosPodataka::WMPatientChanged(const Posao* posao, const QString& greska)
{
    if (!posao) {
        qWarning().noquote() << "TIzmeniThread:" << greska;
        ErrorLog::write(DatotekaIzmene(), {QStringLiteral("TIzmeniThread.Execute")});
        // Turned back on before the message without putting back a list, so the edited values stay
        // in the fields for another try.
        fokusPrikazuje = true;
        YUMessageDlg(tr(kIzmenaNeuspela), mtError, mbOK, 0);
    } else {
        if (posao->upis == Pacijenti::Upis::IdentZauzet)
            YUMessageDlg(Pacijenti::kIdentZauzet(), mtInformation, mbOK, 0);
        fokusPrikazuje = true;
        // The changed patient's key brings the grid back to that patient, and with fokusPrikazuje
        // on again, the fields show the patient as stored.
        PostaviListu(posao->lista, posao->kljuc, ui->tvPacijenti->currentIndex().row());
        if (posao->upis == Pacijenti::Upis::Upisan)
            emit GlavnaListaPromenjena();
    }
    ui->edtPrezime->setFocus();
    emit PacijentIzmenjen();
}

void TfrmUnosPodataka::btnBrisiClick()
{
    // Without the delete permission the command ends silently.
    if (!Dozvola::Sme(Korisnici::Radnja::Brisanje))
        return;
    const auto p = FokusiraniPacijent();
    if (!p || Zauzeta(ui->btnBrisi))
        return;
    const QString pitanje = tr("Ovim ćete obrisati pacijenta: ") + p->ime + QLatin1Char(' ') + p->prezime +
                            QLatin1Char('\r') + tr("Da li ste sigurni?");
    if (YUMessageDlg(pitanje, mtWarning, mbYes | mbNo, 0, mbNo) != mrYes)
        return;
    // While the intake holds the database the delete waits on its own thread; the window
    // paints, shows that it is busy, and keeps the command until the delete has ended.
    Pokreni(
        [kljuc = p->kljuc, ko = TSesija::Trenutna().Potpis()] {
            Pacijenti::Obrisi(kljuc, ko);
            // Obrisi returns nothing; Upisan only fills the job's result, which WMPatientDeleted
            // does not read.
            return Pacijenti::Upis::Upisan;
        },
        *p, &TfrmUnosPodataka::WMPatientDeleted, ui->btnBrisi);
}

void TfrmUnosPodataka::WMPatientDeleted(const Posao* posao, const QString& greska)
{
    if (!posao) {
        qWarning().noquote() << "ADOQBrisanjePacijenta:" << greska;
        YUMessageDlg(tr(kBrisanjeNeuspelo), mtError, mbOK, 0);
    } else {
        ui->tvPacijenti->setUpdatesEnabled(false);
        // Key 0 keeps the same row number. Example: after row 4 of 5 is deleted, qBound(0, 4, 3) =
        // 3 focuses the new last patient.
        PostaviListu(posao->lista, 0, ui->tvPacijenti->currentIndex().row());
        ui->tvPacijenti->setUpdatesEnabled(true);
        emit GlavnaListaPromenjena();
    }
    emit PacijentObrisan();
}

// ---------------------------------------------------------------------------------------
// Closing

void TfrmUnosPodataka::closeEvent(QCloseEvent* event)
{
    // An add, a change, a delete or the opening under way: the window stays, silently.
    event->setAccepted(MozeDaSeZatvori());
}

bool TfrmUnosPodataka::FormCloseQuery()
{
    // Only the intake's timers are paused, held by a local for the length of the check.
    TPauzaPrijema pauza(prijem, TPauzaPrijema::Obim::Tajmeri);
    QCoreApplication::processEvents();
    // The commands stay disabled; Prikazi enables them again at the next opening.
    ui->komande->setEnabled(false);
    try {
        // An exception from a slot that runs within the emit is logged here, and the answer still
        // stays true.
        emit PonovnaProveraPotrebna();
    } catch (const std::exception& e) {
        qWarning().noquote() << "PonovnaProvera:" << e.what();
        ErrorLog::write(DatotekaProvere(),
                        {QStringLiteral("procedure TfrmUnosPodataka.FormCloseQuery(Sender: TObject;, "
                                        "frmProgressProveraPatVred.Provera;")});
    }
    return true;
}
