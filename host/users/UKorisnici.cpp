#include "users/UKorisnici.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "YUDlg.h"
#include "users/UDozvola.h"
#include "users/USesija.h"
#include "ui_UKorisnici.h"

#include <QHeaderView>
#include <QStandardItemModel>

#include <algorithm>

namespace {
QSqlDatabase baza()
{
    // The users register is reached through the connection named after this database file.
    return Db::connection(QStringLiteral("Zirevor902.mdb"));
}

// The order of the role combo box. Each item's data is the role as an int, which findData and
// currentData rely on.
const Korisnici::Uloga kUloge[] = {Korisnici::Uloga::Tehnicar, Korisnici::Uloga::Lekar, Korisnici::Uloga::Administrator};
} // namespace

TfrmKorisnici::TfrmKorisnici(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmKorisnici>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    for (const Korisnici::Uloga u : kUloge)
        ui->cbUloga->addItem(TSesija::NazivUloge(u), int(u));
    // Four columns: code, name, role and active. One row is appended per entry of svi, so a row
    // number is an index into svi.
    model = new QStandardItemModel(0, 4, this);
    model->setHorizontalHeaderLabels({tr("Šifra"), tr("Ime i prezime"), tr("Uloga"), tr("Aktivan")});
    ui->tvKorisnici->setModel(model);
    ui->tvKorisnici->verticalHeader()->hide();
    ui->tvKorisnici->horizontalHeader()->setStretchLastSection(true);
    // Changing the selected row refills the fields and clears both PIN fields.
    connect(ui->tvKorisnici->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmKorisnici::PrikaziIzabranog);
    connect(ui->btnDodaj, &QPushButton::clicked, this, &TfrmKorisnici::btnDodajClick);
    connect(ui->btnIzmeni, &QPushButton::clicked, this, &TfrmKorisnici::btnIzmeniClick);
    connect(ui->btnNoviPin, &QPushButton::clicked, this, &TfrmKorisnici::btnNoviPinClick);
    connect(ui->btnAktivan, &QPushButton::clicked, this, &TfrmKorisnici::btnAktivanClick);
    connect(ui->btnZatvori, &QPushButton::clicked, this, &QDialog::close);
}

TfrmKorisnici::~TfrmKorisnici() = default;

void TfrmKorisnici::Prikazi()
{
    // The permission is checked before the list is read, so a refused user sees neither the window
    // nor the list.
    if (!Dozvola::Sme(Korisnici::Radnja::Korisnici))
        return;
    Osvezi();
    show();
    raise();
    activateWindow();
}

void TfrmKorisnici::Osvezi(const QString& fokus)
{
    try {
        svi = Korisnici::Svi(baza());
    } catch (const Db::Error& e) {
        // On a read failure the list is emptied, so the table is cleared and Izabrani finds no
        // user.
        svi.clear();
        YUMessageDlg(tr("Ne mogu da pročitam spisak korisnika: %1").arg(e.description()), mtWarning, mbOK, 0);
    }
    model->removeRows(0, model->rowCount());
    int red = -1;
    for (const Korisnici::Korisnik& k : svi) {
        // The row whose code matches fokus, ignoring case, is selected. With no match the first
        // row is selected, and with an empty table none.
        if (k.sifra.compare(fokus, Qt::CaseInsensitive) == 0)
            red = model->rowCount();
        model->appendRow({new QStandardItem(k.sifra), new QStandardItem(k.ime),
                          new QStandardItem(TSesija::NazivUloge(k.uloga)),
                          new QStandardItem(k.aktivan ? tr("da") : tr("ne"))});
    }
    ui->tvKorisnici->resizeColumnsToContents();
    if (red < 0 && model->rowCount() > 0)
        red = 0;
    if (red >= 0)
        ui->tvKorisnici->setCurrentIndex(model->index(red, 0));
    // Called directly as well, because currentRowChanged does not fire when there is no row to
    // select.
    PrikaziIzabranog();
}

std::optional<Korisnici::Korisnik> TfrmKorisnici::Izabrani() const
{
    const int red = ui->tvKorisnici->currentIndex().row();
    // Guards against a missing selection and against a row outside svi.
    if (red < 0 || red >= svi.size())
        return std::nullopt;
    return svi[red];
}

void TfrmKorisnici::PrikaziIzabranog()
{
    const std::optional<Korisnici::Korisnik> k = Izabrani();
    ui->edtSifra->setText(k ? k->sifra : QString());
    ui->edtIme->setText(k ? k->ime : QString());
    // With no user selected the first role, Tehnicar, is shown.
    ui->cbUloga->setCurrentIndex(k ? ui->cbUloga->findData(int(k->uloga)) : 0);
    ui->btnAktivan->setText(k && !k->aktivan ? tr("Ak&tiviraj") : tr("Deak&tiviraj"));
    ui->edtPin->clear();
    ui->edtPinPonovo->clear();
}

std::optional<QString> TfrmKorisnici::UzmiPin()
{
    const QString pin = ui->edtPin->text();
    const QString ponovo = ui->edtPinPonovo->text();
    // Both fields are cleared before the checks, so a typed PIN never stays in the window, even
    // when it is refused.
    ui->edtPin->clear();
    ui->edtPinPonovo->clear();
    if (pin != ponovo) {
        YUMessageDlg(tr("Lozinka nije ista oba puta. Upišite je ponovo u oba polja."), mtWarning, mbOK, 0);
        return std::nullopt;
    }
    if (!Korisnici::PinPrihvatljiv(pin)) {
        YUMessageDlg(tr("Lozinka ili PIN mora imati bar četiri znaka."), mtWarning, mbOK, 0);
        return std::nullopt;
    }
    return pin;
}

bool TfrmKorisnici::OstajeAdministrator(const Korisnici::Korisnik& k) const
{
    // Looks at the list as it would be after the change, with k in place of the entry that has its
    // key. With two active administrators, demoting one passes; demoting or deactivating the only
    // one fails.
    return std::any_of(svi.begin(), svi.end(), [&k](const Korisnici::Korisnik& d) {
        const Korisnici::Korisnik& posle = d.kljuc == k.kljuc ? k : d;
        return posle.aktivan && posle.uloga == Korisnici::Uloga::Administrator;
    });
}

bool TfrmKorisnici::Upisi(const std::function<Korisnici::Korisnik()>& izmena)
{
    // The permission is checked again at write time, not only when the window opened.
    if (!Dozvola::Sme(Korisnici::Radnja::Korisnici))
        return false;
    try {
        const Korisnici::Korisnik k = izmena();
        // The list is reloaded from the database, with the changed or added user selected by code.
        Osvezi(k.sifra);
        // The one signed in sees his own new name or role at once.
        const auto& ja = TSesija::Trenutna().Korisnik();
        // The current session is updated only while the changed user is still active.
        if (ja && ja->kljuc == k.kljuc && k.aktivan)
            TSesija::Trenutna().Prijavi(k);
        return true;
    } catch (const Db::Error& e) {
        YUMessageDlg(tr("Izmena nije upisana: %1").arg(e.description()), mtWarning, mbOK, 0);
        return false;
    }
}

void TfrmKorisnici::btnDodajClick()
{
    const QString sifra = ui->edtSifra->text().trimmed();
    const QString ime = ui->edtIme->text().trimmed();
    if (sifra.isEmpty() || ime.isEmpty()) {
        YUMessageDlg(tr("Upišite šifru i ime novog korisnika."), mtWarning, mbOK, 0);
        return;
    }
    // The duplicate check ignores case and looks only at the list as last loaded.
    if (std::any_of(svi.begin(), svi.end(),
                    [&sifra](const Korisnici::Korisnik& k) { return k.sifra.compare(sifra, Qt::CaseInsensitive) == 0; })) {
        YUMessageDlg(tr("Korisnik sa šifrom %1 već postoji.").arg(sifra), mtWarning, mbOK, 0);
        return;
    }
    const std::optional<QString> pin = UzmiPin();
    if (!pin)
        return;
    // Key 0 for a user not yet stored. A new user starts active with the role chosen in the combo
    // box.
    const Korisnici::Korisnik novi{0, sifra, ime, Korisnici::Uloga(ui->cbUloga->currentData().toInt()), true};
    Upisi([&] { return Korisnici::Postavi(baza(), novi, *pin, TSesija::Trenutna().Potpis()); });
}

void TfrmKorisnici::btnIzmeniClick()
{
    std::optional<Korisnici::Korisnik> k = Izabrani();
    if (!k)
        return;
    // Only the name and role are taken from the fields. The code stays as stored, so edits to
    // edtSifra are ignored here.
    k->ime = ui->edtIme->text().trimmed();
    k->uloga = Korisnici::Uloga(ui->cbUloga->currentData().toInt());
    if (k->ime.isEmpty()) {
        YUMessageDlg(tr("Upišite ime korisnika."), mtWarning, mbOK, 0);
        return;
    }
    if (!OstajeAdministrator(*k)) {
        YUMessageDlg(tr("Mora ostati bar jedan aktivan administrator."), mtWarning, mbOK, 0);
        return;
    }
    Upisi([&] { return Korisnici::Izmeni(baza(), *k, TSesija::Trenutna().Potpis()); });
}

void TfrmKorisnici::btnNoviPinClick()
{
    const std::optional<Korisnici::Korisnik> k = Izabrani();
    if (!k)
        return;
    const std::optional<QString> pin = UzmiPin();
    if (!pin)
        return;
    // The register's reset keeps the name and role as they are stored.
    if (Upisi([&] { return Korisnici::Postavi(baza(), *k, *pin, TSesija::Trenutna().Potpis()); }))
        YUMessageDlg(tr("Nova lozinka korisnika %1 je upisana.").arg(k->sifra), mtInformation, mbOK, 0);
}

void TfrmKorisnici::btnAktivanClick()
{
    std::optional<Korisnici::Korisnik> k = Izabrani();
    if (!k)
        return;
    // The flag is flipped first, so both checks below judge the user as they would be after the
    // change.
    k->aktivan = !k->aktivan;
    const auto& ja = TSesija::Trenutna().Korisnik();
    // Deactivating oneself is refused; any other user may be deactivated if an active
    // administrator remains.
    if (!k->aktivan && ja && ja->kljuc == k->kljuc) {
        YUMessageDlg(tr("Ne možete deaktivirati sebe."), mtWarning, mbOK, 0);
        return;
    }
    if (!OstajeAdministrator(*k)) {
        YUMessageDlg(tr("Mora ostati bar jedan aktivan administrator."), mtWarning, mbOK, 0);
        return;
    }
    Upisi([&] { return Korisnici::Izmeni(baza(), *k, TSesija::Trenutna().Potpis()); });
}
