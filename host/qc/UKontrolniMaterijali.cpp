/*
 * Keeps the register of control materials and their targets in step with the database. Osvezi
 * reads the materials into `materijali` and the upper table, and PrikaziMaterijal copies a row
 * into the fields and sets `izmenaMaterijala`. PrikaziCiljeve then reads that material's targets
 * into `ciljevi` and the lower table, and PrikaziCilj sets `izmenaCilja`. These two ids are the
 * shared state: zero means the fields hold a new record, and the save and delete commands read
 * them before re-reading the lists so the selection follows the saved record. Each successful save
 * or delete emits Promenjeno, and the keys reach the commands through the event filter installed
 * on the fields and both tables.
 */
#include "qc/UKontrolniMaterijali.h"

#include "DuzinaPolja.h"
#include "DbConnection.h"
#include "RegionalFormat.h"
#include "Schema.h"
#include "YUDlg.h"

#include "ui_UKontrolniMaterijali.h"
#include "users/USesija.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLocale>

#include <utility>

namespace {
// A read that failed: in the error file and before the user, never an empty register.
void prijavi(const Db::Error& e)
{
    // The failure goes to the error file under the window's name, and the database's own text is
    // then shown in an error dialog.
    DMKontrola::ZapisiGresku(QStringLiteral("TfrmKontrolniMaterijali"), e);
    YUMessageDlg(QCoreApplication::translate("TfrmKontrolniMaterijali", "Kontrolni materijali se ne mogu pročitati: ") + e.databaseText(), mtError, mbOK, 0);
}
} // namespace

namespace {
// The connection for the schema file Zirevor902; every read and write in this window goes through
// it.
QSqlDatabase baza()
{
    return Db::connection(Schema::fileName(Schema::File::Zirevor902));
}

QTableWidgetItem* celija(const QString& tekst)
{
    return new QTableWidgetItem(tekst);
}

// Up to 10 significant digits in 'g' form, so 12.50 shows as "12.5" and 0.1 + 0.2 shows as "0.3"
// rather than its full binary tail.
QString broj(double v)
{
    return QString::number(v, 'g', 10);
}
} // namespace

TfrmKontrolniMaterijali::TfrmKontrolniMaterijali(QWidget* parent)
    : QWidget(parent), TProzorZapisa(this), ui(std::make_unique<Ui::TfrmKontrolniMaterijali>())
{
    ui->setupUi(this);
    CeliZnakoviUPoljima(this);
    ui->dtIstice->setDisplayFormat(kratkiFormatDatuma());
    ui->dtOd->setDisplayFormat(kratkiFormatDatuma());
    // A new material's expiry defaults to one year ahead, the same default btnNoviClick sets.
    ui->dtIstice->setDate(QDate::currentDate().addYears(1));
    ui->dtOd->setDate(QDate::currentDate());
    connect(ui->btnNovi, &QPushButton::clicked, this, &TfrmKontrolniMaterijali::btnNoviClick);
    connect(ui->btnSacuvaj, &QPushButton::clicked, this, &TfrmKontrolniMaterijali::btnSacuvajClick);
    connect(ui->btnObrisi, &QPushButton::clicked, this, &TfrmKontrolniMaterijali::btnObrisiClick);
    connect(ui->btnNoviCilj, &QPushButton::clicked, this, &TfrmKontrolniMaterijali::btnNoviCiljClick);
    connect(ui->btnSacuvajCilj, &QPushButton::clicked, this, &TfrmKontrolniMaterijali::btnSacuvajCiljClick);
    connect(ui->btnObrisiCilj, &QPushButton::clicked, this, &TfrmKontrolniMaterijali::btnObrisiCiljClick);
    // Ins, Enter and Del act on the part that has the focus (below); Esc is the window's.
    PoveziKomandu(ui->btnZatvori, Qt::Key_Escape, [this] { close(); });
    // Selecting a row shows it. The reloads block these signals and call PrikaziMaterijal /
    // PrikaziCilj themselves exactly once.
    connect(ui->grdMaterijali, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { PrikaziMaterijal(row); });
    connect(ui->grdCiljevi, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { PrikaziCilj(row); });
    // Enter in a field saves what it belongs to.
    for (QWidget* w : {static_cast<QWidget*>(ui->edtNaziv), static_cast<QWidget*>(ui->spnNivo),
                       static_cast<QWidget*>(ui->edtLot), static_cast<QWidget*>(ui->dtIstice),
                       static_cast<QWidget*>(ui->edtPozicija), static_cast<QWidget*>(ui->edtSampleNo),
                       static_cast<QWidget*>(ui->chkAktivan), static_cast<QWidget*>(ui->grdMaterijali),
                       static_cast<QWidget*>(ui->spnDisketa), static_cast<QWidget*>(ui->edtKanal),
                       static_cast<QWidget*>(ui->dtOd), static_cast<QWidget*>(ui->edtSrednja),
                       static_cast<QWidget*>(ui->edtSD), static_cast<QWidget*>(ui->grdCiljevi)})
        w->installEventFilter(this);
}

TfrmKontrolniMaterijali::~TfrmKontrolniMaterijali() = default;

void TfrmKontrolniMaterijali::Prikazi()
{
    Osvezi();
    show();
    raise();
    activateWindow();
    ui->grdMaterijali->setFocus();
}

void TfrmKontrolniMaterijali::Osvezi()
{
    // The current id is taken before the list is cleared so the same material can be selected
    // again after the re-read.
    const qint64 bio = izmenaMaterijala;
    materijali.clear();
    // On a failed read `materijali` stays empty, the table gets no rows, and the fields turn into
    // a new material.
    try {
        materijali = DMKontrola::Materijali(baza());
    } catch (const Db::Error& e) {
        prijavi(e);
    }
    // The blocker keeps setCurrentCell from firing currentCellChanged; PrikaziMaterijal is called
    // explicitly at the end instead.
    QSignalBlocker blok(ui->grdMaterijali);
    ui->grdMaterijali->setRowCount(int(materijali.size()));
    // Example: with ids 3, 7, 9 and `bio` = 7 the current row becomes 1. If `bio` is 0 or no
    // longer present, row 0 is current, and an empty list gives -1.
    int tekuci = materijali.isEmpty() ? -1 : 0;
    for (int i = 0; i < materijali.size(); ++i) {
        const KontrolniMaterijal& m = materijali[i];
        ui->grdMaterijali->setItem(i, 0, celija(m.naziv));
        ui->grdMaterijali->setItem(i, 1, celija(QString::number(m.nivo)));
        ui->grdMaterijali->setItem(i, 2, celija(m.lot));
        ui->grdMaterijali->setItem(i, 3, celija(m.istice.isValid() ? kratakDatum(m.istice) : QString()));
        ui->grdMaterijali->setItem(i, 4, celija(m.pozicija));
        ui->grdMaterijali->setItem(i, 5, celija(m.sampleNo));
        ui->grdMaterijali->setItem(i, 6, celija(m.aktivan ? QStringLiteral("da") : QStringLiteral("ne")));
        if (m.id == bio)
            tekuci = i;
    }
    ui->grdMaterijali->setCurrentCell(tekuci, 0);
    PrikaziMaterijal(tekuci);
}

qint64 TfrmKontrolniMaterijali::TekuciMaterijal() const
{
    return izmenaMaterijala;
}

// An out-of-range row, including -1 for no selection, resets the fields to a new material through
// btnNoviClick.
void TfrmKontrolniMaterijali::PrikaziMaterijal(int row)
{
    if (row < 0 || row >= materijali.size()) {
        btnNoviClick();
        return;
    }
    const KontrolniMaterijal& m = materijali[row];
    // Set before PrikaziCiljeve, which reads the targets by this id.
    izmenaMaterijala = m.id;
    ui->edtNaziv->setText(m.naziv);
    ui->spnNivo->setValue(m.nivo);
    ui->edtLot->setText(m.lot);
    // The date field cannot be empty, so a material without an expiry shows today.
    ui->dtIstice->setDate(m.istice.isValid() ? m.istice : QDate::currentDate());
    ui->edtPozicija->setText(m.pozicija);
    ui->edtSampleNo->setText(m.sampleNo);
    ui->chkAktivan->setChecked(m.aktivan);
    PrikaziCiljeve();
}

void TfrmKontrolniMaterijali::PrikaziCiljeve()
{
    ciljevi.clear();
    try {
        // A new material (id 0) reads no targets, and its target group is disabled at the end.
        if (izmenaMaterijala > 0)
            ciljevi = DMKontrola::Ciljevi(baza(), izmenaMaterijala);
    } catch (const Db::Error& e) {
        prijavi(e);
    }
    QSignalBlocker blok(ui->grdCiljevi);
    ui->grdCiljevi->setRowCount(int(ciljevi.size()));
    // The row of `izmenaCilja` stays current after a save. When it is not in the list, -1 makes
    // PrikaziCilj reset `izmenaCilja` to 0.
    int tekuci = -1;
    for (int i = 0; i < ciljevi.size(); ++i) {
        const KontrolniCilj& c = ciljevi[i];
        ui->grdCiljevi->setItem(i, 0, celija(QString::number(c.disketa)));
        ui->grdCiljevi->setItem(i, 1, celija(c.kanal));
        ui->grdCiljevi->setItem(i, 2, celija(broj(c.srednja)));
        ui->grdCiljevi->setItem(i, 3, celija(broj(c.sd)));
        ui->grdCiljevi->setItem(i, 4, celija(kratakDatum(c.od)));
        if (c.id == izmenaCilja)
            tekuci = i;
    }
    ui->grdCiljevi->setCurrentCell(tekuci, 0);
    PrikaziCilj(tekuci);
    ui->grpCilj->setEnabled(izmenaMaterijala > 0);
}

void TfrmKontrolniMaterijali::PrikaziCilj(int row)
{
    // For no selection the target fields are cleared but spnDisketa keeps its value, so a new
    // target starts on the disk set last shown.
    if (row < 0 || row >= ciljevi.size()) {
        izmenaCilja = 0;
        ui->edtKanal->clear();
        ui->edtSrednja->clear();
        ui->edtSD->clear();
        ui->dtOd->setDate(QDate::currentDate());
        return;
    }
    const KontrolniCilj& c = ciljevi[row];
    izmenaCilja = c.id;
    ui->spnDisketa->setValue(c.disketa);
    ui->edtKanal->setText(c.kanal);
    ui->edtSrednja->setText(broj(c.srednja));
    ui->edtSD->setText(broj(c.sd));
    ui->dtOd->setDate(c.od);
}

// Example: " 12,5 " becomes "12.5", giving 12.5, while "1.234,5" becomes "1.234.5" and fails, as
// does an empty field.
std::optional<double> TfrmKontrolniMaterijali::Broj(const QString& tekst)
{
    // The point is the decimal separator; a comma typed out of habit means the same.
    QString t = tekst.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

void TfrmKontrolniMaterijali::btnNoviClick()
{
    // Zero here is what the header names a new material; it is passed as the id on the next save.
    izmenaMaterijala = 0;
    {
        // Blocked so that clearing the selection does not run PrikaziMaterijal(-1), which would
        // call back into this method.
        QSignalBlocker blok(ui->grdMaterijali);
        ui->grdMaterijali->setCurrentCell(-1, 0);
    }
    ui->edtNaziv->clear();
    ui->spnNivo->setValue(1);
    ui->edtLot->clear();
    ui->dtIstice->setDate(QDate::currentDate().addYears(1));
    ui->edtPozicija->clear();
    ui->edtSampleNo->clear();
    ui->chkAktivan->setChecked(true);
    // With the id at zero this empties the target table and disables the target group.
    PrikaziCiljeve();
    ui->edtNaziv->setFocus();
}

bool TfrmKontrolniMaterijali::btnSacuvajClick()
{
    KontrolniMaterijal m;
    m.id = izmenaMaterijala;
    m.naziv = ui->edtNaziv->text().trimmed();
    m.nivo = ui->spnNivo->value();
    m.lot = ui->edtLot->text();
    m.istice = ui->dtIstice->date();
    m.pozicija = ui->edtPozicija->text();
    m.sampleNo = ui->edtSampleNo->text();
    m.aktivan = ui->chkAktivan->isChecked();
    // The checks stop at the first failure, focus its field and save nothing: the name first, then
    // the position / sample number pair.
    if (m.naziv.isEmpty()) {
        YUMessageDlg(tr("Upišite naziv materijala."), mtWarning, mbOK, 0);
        ui->edtNaziv->setFocus();
        return false;
    }
    // At least one of the two must be non-blank, and whitespace alone counts as blank. The values
    // are stored as typed, untrimmed.
    if (m.pozicija.trimmed().isEmpty() && m.sampleNo.trimmed().isEmpty()) {
        YUMessageDlg(tr("Upišite poziciju ili broj uzorka po kome analizator šalje ovu kontrolu."),
                     mtWarning, mbOK, 0);
        ui->edtPozicija->setFocus();
        return false;
    }
    try {
        // The returned id becomes current, so the Osvezi below selects the saved row again.
        izmenaMaterijala = DMKontrola::SacuvajMaterijal(baza(), m, TSesija::Trenutna().Potpis());
    } catch (const Db::Error& e) {
        YUMessageDlg(tr("Materijal nije sačuvan: ") + e.databaseText(), mtError, mbOK, 0);
        return false;
    }
    Osvezi();
    emit Promenjeno();
    return true;
}

bool TfrmKontrolniMaterijali::btnObrisiClick()
{
    if (izmenaMaterijala <= 0)
        return false;
    if (YUMessageDlg(tr("Da li želite da obrišete materijal ") + ui->edtNaziv->text() +
                         QStringLiteral("?"),
                     mtConfirmation, mbYes | mbNo, 0, mbNo) != mrYes)
        return false;
    // ObrisiMaterijal reports through this pointer whether the material has results, and that
    // decides which message is shown.
    bool imaRezultate = false;
    bool obrisan = false;
    QString greska;
    try {
        obrisan = DMKontrola::ObrisiMaterijal(baza(), izmenaMaterijala, TSesija::Trenutna().Potpis(), &imaRezultate);
    } catch (const Db::Error& e) {
        greska = e.databaseText();
    }
    // After an exception `obrisan` is still false and the message carries the database text. A
    // plain false return without results shows the prefix with an empty `greska`.
    if (!obrisan) {
        YUMessageDlg(imaRezultate ? tr("Materijal ima zabeležene rezultate kontrole i ne može se "
                                                   "obrisati. Označite ga kao neaktivan.")
                                  : tr("Materijal nije obrisan: ") + greska,
                     mtWarning, mbOK, 0);
        return false;
    }
    // Cleared before the re-read, so the selection falls to the first row.
    izmenaMaterijala = 0;
    Osvezi();
    emit Promenjeno();
    return true;
}

void TfrmKontrolniMaterijali::btnNoviCiljClick()
{
    // Nothing happens without a saved material.
    if (izmenaMaterijala <= 0)
        return;
    {
        QSignalBlocker blok(ui->grdCiljevi);
        ui->grdCiljevi->setCurrentCell(-1, 0);
    }
    // PrikaziCilj(-1) zeroes `izmenaCilja`, so the next save passes id 0.
    PrikaziCilj(-1);
    ui->edtKanal->setFocus();
}

bool TfrmKontrolniMaterijali::btnSacuvajCiljClick()
{
    // A target needs the id of a saved material.
    if (izmenaMaterijala <= 0) {
        YUMessageDlg(tr("Prvo sačuvajte materijal."), mtWarning, mbOK, 0);
        return false;
    }
    KontrolniCilj c;
    c.id = izmenaCilja;
    c.materijal = izmenaMaterijala;
    c.disketa = ui->spnDisketa->value();
    c.kanal = ui->edtKanal->text().trimmed();
    c.od = ui->dtOd->date();
    // Both numbers are parsed up front. The checks then run in order: channel, mean, SD, and
    // finally the DMKontrola limits.
    const std::optional<double> srednja = Broj(ui->edtSrednja->text());
    const std::optional<double> sd = Broj(ui->edtSD->text());
    if (c.kanal.isEmpty()) {
        YUMessageDlg(tr("Upišite kanal."), mtWarning, mbOK, 0);
        ui->edtKanal->setFocus();
        return false;
    }
    if (!srednja) {
        YUMessageDlg(tr("Srednja vrednost mora biti broj."), mtWarning, mbOK, 0);
        ui->edtSrednja->setFocus();
        return false;
    }
    // The negated comparison also rejects NaN, for which `*sd > 0` is false.
    if (!sd || !(*sd > 0)) {
        YUMessageDlg(tr("SD mora biti broj veći od nule."), mtWarning, mbOK, 0);
        ui->edtSD->setFocus();
        return false;
    }
    // Each DMKontrola check returns an optional message. The mean is checked first, and the first
    // message found is shown with focus on its field.
    for (const auto& [zasto, polje] : {std::pair{DMKontrola::NeispravnaSrednja(*srednja), ui->edtSrednja},
                                       std::pair{DMKontrola::NeispravanSD(*sd), ui->edtSD}}) {
        if (zasto) {
            YUMessageDlg(*zasto, mtWarning, mbOK, 0);
            polje->setFocus();
            return false;
        }
    }
    c.srednja = *srednja;
    c.sd = *sd;
    // One target per start date: saving a new one on a taken date changes that one.
    for (const KontrolniCilj& postojeci : ciljevi)
        if (c.id == 0 && postojeci.disketa == c.disketa && postojeci.kanal == c.kanal && postojeci.od == c.od)
            c.id = postojeci.id;
    try {
        // The returned id is kept, so PrikaziCiljeve selects the saved target again.
        izmenaCilja = DMKontrola::SacuvajCilj(baza(), c, TSesija::Trenutna().Potpis());
    } catch (const Db::Error& e) {
        YUMessageDlg(tr("Cilj nije sačuvan: ") + e.databaseText(), mtError, mbOK, 0);
        return false;
    }
    PrikaziCiljeve();
    emit Promenjeno();
    return true;
}

bool TfrmKontrolniMaterijali::btnObrisiCiljClick()
{
    // Without a selected target there is nothing to delete.
    if (izmenaCilja <= 0)
        return false;
    if (YUMessageDlg(tr("Da li želite da obrišete cilj?"), mtConfirmation, mbYes | mbNo, 0, mbNo) != mrYes)
        return false;
    try {
        DMKontrola::ObrisiCilj(baza(), izmenaCilja, TSesija::Trenutna().Potpis());
    } catch (const Db::Error& e) {
        YUMessageDlg(tr("Cilj nije obrisan: ") + e.databaseText(), mtError, mbOK, 0);
        return false;
    }
    izmenaCilja = 0;
    PrikaziCiljeve();
    emit Promenjeno();
    return true;
}

bool TfrmKontrolniMaterijali::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses are handled; everything else goes on to the base filter.
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // `cilj` covers the target table and every widget inside grpCilj, while `tabela` is either
    // grid.
    const bool cilj = watched == ui->grdCiljevi || ui->grpCilj->isAncestorOf(static_cast<QWidget*>(watched));
    const bool tabela = watched == ui->grdCiljevi || watched == ui->grdMaterijali;
    switch (key) {
    // Enter in a table moves to its part's first field, and in any other field it saves that part.
    // The key is consumed either way.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (tabela)
            (cilj ? static_cast<QWidget*>(ui->edtKanal) : static_cast<QWidget*>(ui->edtNaziv))->setFocus();
        else if (cilj)
            btnSacuvajCiljClick();
        else
            btnSacuvajClick();
        return true;
    // Ins always starts a new record in the focused part and is consumed.
    case Qt::Key_Insert:
        cilj ? btnNoviCiljClick() : btnNoviClick();
        return true;
    // Del acts only in a table, so in an edit field it still deletes text.
    case Qt::Key_Delete:
        if (!tabela)
            break;
        cilj ? btnObrisiCiljClick() : btnObrisiClick();
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmKontrolniMaterijali::closeEvent(QCloseEvent* event)
{
    // Closing goes ahead only when MozeDaSeZatvori allows it.
    event->setAccepted(MozeDaSeZatvori());
}
