/*
 * Edits the result template's header lines, fonts and sizes, the signature footer, the
 * reference-range columns and the footer band height, together with the four flags kept in
 * PodesavanjeStampe.txt. On each show, FormShow fills the check boxes from that file and the
 * header controls from the template at Stampa::PutanjaSablona(). Clicks on the footer, all and
 * ranges boxes write the controls back into the template and then save the flags. The members
 * sablon, sablonUcitan and putanja carry the loaded template between these steps, and
 * PrimeniNaSablon refuses to run while sablonUcitan is false. Closing applies and saves once more.
 */
#include "printing/UPodesavanjeStampe.h"

#include "PadajuceListe.h"
#include "ProgramFolder.h"
#include "printing/ULogin.h"
#include "printing/UStampanje.h"
#include "YUDlg.h"
#include "ui_UPodesavanjeStampe.h"
#include "users/USesija.h"

#include <QCloseEvent>
#include <QDir>
#include <QScreen>

TfrmPodesavanjeStampe* frmPodesavanjeStampe = nullptr;

TfrmPodesavanjeStampe::TfrmPodesavanjeStampe(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmPodesavanjeStampe>())
{
    ui->setupUi(this);
    EscZatvaraSamoListu();
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);
    if (!frmPodesavanjeStampe)
        frmPodesavanjeStampe = this;
    // Each action is added to the dialog with a window-wide shortcut context, so its shortcut
    // works anywhere in this dialog, and each tool button only triggers its action.
    for (QAction* a : {ui->actDizajn, ui->actPregled, ui->actZatvori}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(ui->actDizajn, &QAction::triggered, this, &TfrmPodesavanjeStampe::actDizajnExecute);
    connect(ui->actPregled, &QAction::triggered, this, &TfrmPodesavanjeStampe::actPregledExecute);
    connect(ui->actZatvori, &QAction::triggered, this, &TfrmPodesavanjeStampe::actZatvoriExecute);
    connect(ui->btnDizajn, &QToolButton::clicked, ui->actDizajn, &QAction::trigger);
    connect(ui->btnPregled, &QToolButton::clicked, ui->actPregled, &QAction::trigger);
    connect(ui->btnZatvori, &QToolButton::clicked, ui->actZatvori, &QAction::trigger);
    // Only a click by the user acts; the program setting the boxes does not.
    connect(ui->cbxJedanList, &QCheckBox::clicked, this, &TfrmPodesavanjeStampe::cbxJedanListClick);
    // Unlike the single-sheet box, these three change the loaded template itself rather than
    // switching to another template file.
    for (QCheckBox* c : {ui->cbxFooter, ui->cbxSve, ui->cbxGranicneVrednosti})
        connect(c, &QCheckBox::clicked, this, &TfrmPodesavanjeStampe::PrimenaNaStampu);
    // The header fields show their text in the chosen fonts.
    const auto fontovi = [this] {
        // Only the family is copied from the combo box; the edit keeps its own point size, so the
        // size spin boxes do not affect how the text looks here.
        QFont f1 = ui->edtZaglavlje1->font();
        f1.setFamily(ui->cbxFntZaglavlje1->currentFont().family());
        ui->edtZaglavlje1->setFont(f1);
        QFont f2 = ui->edtZaglavlje2->font();
        f2.setFamily(ui->cbxFntZaglavlje2->currentFont().family());
        ui->edtZaglavlje2->setFont(f2);
    };
    connect(ui->cbxFntZaglavlje1, &QFontComboBox::currentFontChanged, this, fontovi);
    connect(ui->cbxFntZaglavlje2, &QFontComboBox::currentFontChanged, this, fontovi);
    connect(ui->cbxFntZaglavlje3, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        QFont m = ui->memZaglavlje3->font();
        m.setFamily(f.family());
        ui->memZaglavlje3->setFont(m);
    });
}

TfrmPodesavanjeStampe::~TfrmPodesavanjeStampe()
{
    if (frmPodesavanjeStampe == this)
        frmPodesavanjeStampe = nullptr;
}

void TfrmPodesavanjeStampe::showEvent(QShowEvent* event)
{
    // FormShow runs on every show, not just the first, so a reopened dialog rereads the flags file
    // and the template, which may have changed in between.
    FormShow();
    QDialog::showEvent(event);
}

Stampa::PodesavanjeStampe TfrmPodesavanjeStampe::Podesavanje() const
{
    Stampa::PodesavanjeStampe p;
    p.JedanList = ui->cbxJedanList->isChecked();
    p.Footer = ui->cbxFooter->isChecked();
    p.Sve = ui->cbxSve->isChecked();
    p.GranicneVrednosti = ui->cbxGranicneVrednosti->isChecked();
    return p;
}

void TfrmPodesavanjeStampe::FormShow()
{
    bool postoji = false;
    QString greska;
    const auto p = Stampa::PodesavanjeStampe::Procitaj(ProgramFolder::path(), &greska, &postoji);
    // There are three cases. A file that reads fine fills the boxes. A missing file (defaults
    // returned, postoji false) leaves the boxes as they were. An unreadable or malformed file (p
    // empty) shows the reason and also leaves them.
    if (p && postoji) {
        ui->cbxJedanList->setChecked(p->JedanList);
        ui->cbxFooter->setChecked(p->Footer);
        ui->cbxSve->setChecked(p->Sve);
        ui->cbxGranicneVrednosti->setChecked(p->GranicneVrednosti);
    } else if (!p) {
        YUMessageDlg(greska, mtWarning, mbOK, 0);
    }
    UcitajSablon();
    const auto s = Stampa::ProcitajSablon(sablon);
    // When the template did not load, or has no Zaglavlje1 object, the header controls keep their
    // previous values.
    if (!sablonUcitan || !s)
        return;
    const auto font = [](QFontComboBox* box, const QString& family) {
        // Signals are blocked, so a font set from the template does not fire currentFontChanged,
        // and the edit fields are not refitted here.
        QSignalBlocker b(box);
        box->setCurrentFont(QFont(family));
    };
    font(ui->cbxFntZaglavlje1, s->Font1);
    font(ui->cbxFntZaglavlje2, s->Font2);
    font(ui->cbxFntZaglavlje3, s->Font3);
    ui->sedVelicina1->setValue(s->Velicina1);
    ui->sedVelicina2->setValue(s->Velicina2);
    ui->sedVelicina3->setValue(s->Velicina3);
    ui->edtZaglavlje1->setText(s->Tekst1);
    ui->edtZaglavlje2->setText(s->Tekst2);
    ui->memZaglavlje3->setPlainText(s->Tekst3);
    // qRound gives the nearest integer of the template's double height, e.g. 37.6 becomes 38.
    ui->sedHeightDetailFooter->setValue(qRound(s->VisinaPodnozja));
}

void TfrmPodesavanjeStampe::UcitajSablon()
{
    QString greska;
    Report::Template t;
    // The path is remembered in putanja, so PrimeniNaSablon saves to the file the template came
    // from even if the shared template path changes later.
    if (Report::load(Stampa::PutanjaSablona(), t, &greska)) {
        sablon = t;
        putanja = Stampa::PutanjaSablona();
        sablonUcitan = true;
    } else {
        // The message names the file; the controls keep what they showed.
        sablonUcitan = false;
        YUMessageDlg(greska, mtWarning, mbOK, 0);
    }
}

void TfrmPodesavanjeStampe::SnimiPodesavanje()
{
    QString greska;
    // The current session's signature goes with the save, so the audit record names who changed
    // the flags.
    if (!Podesavanje().Snimi(ProgramFolder::path(), TSesija::Trenutna().Potpis(), &greska))
        YUMessageDlg(greska, mtWarning, mbOK, 0);
}

bool TfrmPodesavanjeStampe::PrimeniNaSablon(QString* greska)
{
    // Nothing is written while no template is loaded; the message names the file that would have
    // been used.
    if (!sablonUcitan) {
        if (greska)
            *greska = tr("Šablon %1 nije učitan.").arg(QDir::toNativeSeparators(Stampa::PutanjaSablona()));
        return false;
    }
    Stampa::PodesavanjaSablona p;
    p.Tekst1 = ui->edtZaglavlje1->text();
    p.Font1 = ui->cbxFntZaglavlje1->currentFont().family();
    p.Velicina1 = ui->sedVelicina1->value();
    p.Tekst2 = ui->edtZaglavlje2->text();
    p.Font2 = ui->cbxFntZaglavlje2->currentFont().family();
    p.Velicina2 = ui->sedVelicina2->value();
    p.Tekst3 = ui->memZaglavlje3->toPlainText();
    p.Font3 = ui->cbxFntZaglavlje3->currentFont().family();
    p.Velicina3 = ui->sedVelicina3->value();
    p.Footer = ui->cbxFooter->isChecked();
    p.GranicneVrednosti = ui->cbxGranicneVrednosti->isChecked();
    p.VisinaPodnozja = ui->sedHeightDetailFooter->value();
    // The changes go to a copy, and sablon is replaced only after the settings apply and the file
    // saves, so a failure leaves the loaded template as it was.
    Report::Template novi = sablon;
    if (!Stampa::PrimeniNaSablon(novi, p, greska))
        return false;
    if (!Report::save(novi, putanja, greska))
        return false;
    sablon = novi;
    return true;
}

void TfrmPodesavanjeStampe::cbxJedanListClick()
{
    // Checking the box switches to StampanjeRezultata1.frf and unchecking it to
    // StampanjeRezultata.frf. The new file is loaded but the header controls are not refilled from
    // it here, and the flags are saved afterwards.
    Stampa::PostaviPutanjuSablona(Stampa::SablonRezultata(ProgramFolder::path(), ui->cbxJedanList->isChecked()));
    UcitajSablon();
    SnimiPodesavanje();
}

void TfrmPodesavanjeStampe::PrimenaNaStampu()
{
    QString greska;
    // The flags are saved even when the template could not be changed.
    if (!PrimeniNaSablon(&greska))
        YUMessageDlg(greska, mtWarning, mbOK, 0);
    SnimiPodesavanje();
}

void TfrmPodesavanjeStampe::actPregledExecute()
{
    const Stampa::PodesavanjeStampe p = Podesavanje();
    // The preview uses the template chosen by the box as it is now. It loads the template if none
    // is loaded, and applies and saves the controls before the report is prepared from the file.
    Stampa::PostaviPutanjuSablona(Stampa::SablonRezultata(ProgramFolder::path(), p.JedanList));
    if (!sablonUcitan)
        UcitajSablon();
    QString greska;
    if (sablonUcitan && !PrimeniNaSablon(&greska)) {
        YUMessageDlg(greska, mtWarning, mbOK, 0);
        return;
    }
    // Without a TStampanje set by the program, the report is not prepared and no preview appears.
    if (Stampanje)
        Stampanje->Pregled(Stampa::PripremiRezultate(Stampa::PutanjaSablona(), p.Sve));
}

void TfrmPodesavanjeStampe::actDizajnExecute()
{
    // exec blocks until the code dialog, and any designer it opened, are closed.
    if (frmLogin)
        frmLogin->exec();
    // What the designer saved is what the window shows and applies from now on.
    UcitajSablon();
}

void TfrmPodesavanjeStampe::actZatvoriExecute()
{
    close();
}

void TfrmPodesavanjeStampe::closeEvent(QCloseEvent* event)
{
    QString greska;
    // A failed apply shows a fixed message but does not stop the close, and the flags are saved
    // either way.
    if (!PrimeniNaSablon(&greska))
        YUMessageDlg(tr("Ne mogu da izađem, molim vas uđite u dizajn, učitajte "
                                    "StampanjeRezultata.frf i izađite"),
                     mtWarning, mbOK, 0);
    SnimiPodesavanje();
    QDialog::closeEvent(event);
}
