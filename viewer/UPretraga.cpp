/*
 * Non-modal search dialog. It gathers the identity number, the names and four optional dates into
 * `TKriterijumi`, hands them to `dm->Pretrazi`, and on success emits `Pretrazeno` with the
 * module's description of the filter and hides. Closing only hides it, so the entered values
 * remain for the next opening. Date fields get a calendar drop-down, and Enter in any line edit
 * moves to the next field.
 */
#include "UPretraga.h"

#include "CentrirajNaEkranu.h"
#include "ui_UPretraga.h"

#include "RegionalFormat.h"
#include "UDataModule.h"
#include "YUDlg.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QWidgetAction>

namespace Arhiva {

// Set by the constructor and cleared by the destructor only while it still points at that
// instance.
TfrmPretraga* frmPretraga = nullptr;

namespace {
// A date field's text: empty (no condition), or a date in the short date format.
std::optional<QDate> procitajDatum(const QLineEdit* polje)
{
    const QString t = polje->text().trimmed();
    // An empty field returns an invalid QDate, meaning "no condition", which is kept apart from
    // nullopt, meaning the text is not a date.
    if (t.isEmpty())
        return QDate();
    const QDate d = QDate::fromString(t, kratkiFormatDatuma());
    if (!d.isValid())
        return std::nullopt;
    return d;
}
} // namespace

TfrmPretraga::TfrmPretraga(TDataModule1* dataModule, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , ui(new Ui::TfrmPretraga)
    , dm(dataModule)
{
    ui->setupUi(this);
    frmPretraga = this;
    // Non-modal, so the main window stays usable while the search is open.
    setModal(false);
    for (QAction* a : {ui->actPretraga, ui->actOcisti, ui->actZatvori})
        addAction(a);
    connect(ui->actPretraga, &QAction::triggered, this, &TfrmPretraga::actPretragaExecute);
    connect(ui->actOcisti, &QAction::triggered, this, &TfrmPretraga::actOcistiExecute);
    connect(ui->actZatvori, &QAction::triggered, this, &TfrmPretraga::actZatvoriExecute);
    connect(ui->btnPrimeni, &QPushButton::clicked, ui->actPretraga, &QAction::trigger);
    connect(ui->btnOcisti, &QPushButton::clicked, ui->actOcisti, &QAction::trigger);
    connect(ui->btnOdustani, &QPushButton::clicked, ui->actZatvori, &QAction::trigger);
    for (QLineEdit* polje : {ui->meDatumPocetni, ui->meDatumKrajnji, ui->meDatumOd, ui->meDatumDo}) {
        // The placeholder shows the expected date format in lower case.
        polje->setPlaceholderText(kratkiFormatDatuma().toLower());
        DodajKalendar(polje);
    }
    // Every line edit gets the Enter-to-next handling, date fields included.
    for (QLineEdit* polje : findChildren<QLineEdit*>())
        polje->installEventFilter(this);
    CentrirajNaEkranu(this);
}

TfrmPretraga::~TfrmPretraga()
{
    if (frmPretraga == this)
        frmPretraga = nullptr;
    delete ui;
}

void TfrmPretraga::DodajKalendar(QLineEdit* polje)
{
    // A down-arrow at the field's right end opens the calendar.
    QAction* otvori = polje->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    otvori->setObjectName(polje->objectName() + QStringLiteral("Kalendar"));
    connect(otvori, &QAction::triggered, polje, [this, polje] {
        // The menu is built anew on each click and lives on the stack. The calendar is its child,
        // so both are gone once `exec` returns.
        QMenu meni(polje);
        auto* kalendar = new QCalendarWidget(&meni);
        const std::optional<QDate> d = procitajDatum(polje);
        // A valid date already in the field is preselected; empty or bad text leaves the
        // calendar's default.
        if (d && d->isValid())
            kalendar->setSelectedDate(*d);
        auto* stavka = new QWidgetAction(&meni);
        stavka->setDefaultWidget(kalendar);
        meni.addAction(stavka);
        // Both a click and an activation, by double-click or Enter, write the date and close the
        // menu.
        connect(kalendar, &QCalendarWidget::activated, &meni, [&meni, polje](QDate izabran) {
            polje->setText(kratakDatum(izabran));
            meni.close();
        });
        connect(kalendar, &QCalendarWidget::clicked, &meni, [&meni, polje](QDate izabran) {
            polje->setText(kratakDatum(izabran));
            meni.close();
        });
        meni.exec(polje->mapToGlobal(QPoint(0, polje->height())));
    });
}

bool TfrmPretraga::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in a field moves to the next one.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && qobject_cast<QLineEdit*>(watched)) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPretraga::actPretragaExecute()
{
    TKriterijumi k;
    k.IdentBr = ui->edtIdentBr->text();
    k.Ime = ui->edtIme->text();
    k.Prezime = ui->edtPrezime->text();
    struct Polje {
        QLineEdit* edit;
        QDate* datum;
        QString* tekst;
    };
    // The dates are checked in this order. The first one that is not a date stops the search
    // before anything runs, and that field gets focus with its text selected.
    for (const Polje& p : {Polje{ui->meDatumPocetni, &k.DatumRodjenjaOd, &k.tekstDatumRodjenjaOd},
                           Polje{ui->meDatumKrajnji, &k.DatumRodjenjaDo, &k.tekstDatumRodjenjaDo},
                           Polje{ui->meDatumOd, &k.DatumOd, &k.tekstDatumOd},
                           Polje{ui->meDatumDo, &k.DatumDo, &k.tekstDatumDo}}) {
        const std::optional<QDate> d = procitajDatum(p.edit);
        if (!d) {
            // No search with a date that is not one.
            ShowMessage(tr("Datum nije valjano unesen!"));
            p.edit->setFocus();
            p.edit->selectAll();
            return;
        }
        *p.datum = *d;
        *p.tekst = p.edit->text().trimmed();
    }
    QString opis;
    // On failure the dialog stays open with the criteria intact, so the user can correct them.
    if (!dm->Pretrazi(k, &opis)) {
        ShowMessage(tr("Greška pri pretrazi arhive: %1").arg(dm->greska()));
        return;
    }
    emit Pretrazeno(opis);
    hide();
}

void TfrmPretraga::actOcistiExecute()
{
    // Only empties the fields; the current filter stays until a new search is applied.
    for (QLineEdit* polje : {ui->edtIdentBr, ui->edtIme, ui->edtPrezime, ui->meDatumPocetni, ui->meDatumKrajnji,
                             ui->meDatumOd, ui->meDatumDo})
        polje->clear();
}

void TfrmPretraga::actZatvoriExecute()
{
    // Hiding rather than closing keeps this instance, and what was typed, for the next opening.
    hide();
}

} // namespace Arhiva
