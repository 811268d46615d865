#include "settings/UPodesavanjaKomunikacije.h"

#include "ui_UPodesavanjaKomunikacije.h"

#include "Analizatori.h"
#include "ProgramFolder.h"
#include "RegularFile.h"
#include "YUDlg.h"
#include "ZelvanSettings.h"
#include "intake/UKontrolerPrijema.h"
#include "export/PodesavanjaIzvoza.h"
#include "CentrirajNaEkranu.h"
#include "intake/UObradaPrimljenogKodaThread.h"
#include "intake/UPrijemIzBuffera.h"
#include "settings/UDialogSnimanje.h"
#include "users/USesija.h"

#include <QComboBox>
#include <QEventLoop>
#include <QSerialPortInfo>
#include <QShowEvent>
#include <QTimer>

namespace {
// The port file of analyser `analizator` as it is, to keep its other sections; empty when
// there is none yet.
QByteArray dosadasnjiIni(int analizator, QStringList& odbijene)
{
    const RegularFile::Contents f =
        RegularFile::read(SnimanjePodesavanja::DatotekaPorta(analizator), RegularFile::kSettingsMax);
    if (!f.error.isEmpty())
        odbijene << f.error;
    return f.bytes;
}

QByteArray prvaLinija(const QString& path, QStringList& odbijene)
{
    const RegularFile::Contents f = RegularFile::read(path, RegularFile::kSettingsMax);
    if (!f.error.isEmpty())
        odbijene << f.error;
    const QByteArray content = f.bytes.trimmed();
    const qsizetype end = content.indexOf('\n');
    return (end < 0 ? content : content.left(end)).trimmed();
}

// The list shows a value in words; the settings file keeps the value itself.
QString PrikazVrednosti(const QByteArray& v)
{
    static const struct {
        const char* vrednost;
        const char* prikaz;
    } reci[] = {{"None", QT_TRANSLATE_NOOP("TfrmPodesavanjaKomunikacije", "Nema")},
                {"Odd", QT_TRANSLATE_NOOP("TfrmPodesavanjaKomunikacije", "Neparna")},
                {"Even", QT_TRANSLATE_NOOP("TfrmPodesavanjaKomunikacije", "Parna")},
                {"Mark", QT_TRANSLATE_NOOP("TfrmPodesavanjaKomunikacije", "Jedinica (mark)")},
                {"Space", QT_TRANSLATE_NOOP("TfrmPodesavanjaKomunikacije", "Nula (space)")},
                {"Hardware", QT_TRANSLATE_NOOP("TfrmPodesavanjaKomunikacije", "Hardverska (RTS/CTS)")},
                {"Software", QT_TRANSLATE_NOOP("TfrmPodesavanjaKomunikacije", "Softverska (XON/XOFF)")}};
    for (const auto& r : reci) {
        if (v == r.vrednost)
            return TfrmPodesavanjaKomunikacije::tr(r.prikaz);
    }
    return QString::fromLatin1(v);
}

QByteArray VrednostListe(const QComboBox* lista)
{
    const QVariant v = lista->currentData();
    return v.isValid() ? v.toByteArray() : lista->currentText().toLatin1();
}
} // namespace

TfrmPodesavanjaKomunikacije::TfrmPodesavanjaKomunikacije(TKontrolerPrijema* kontroler, TfrmDialogSnimanje* dialogSnimanje,
                                                         QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmPodesavanjaKomunikacije>()), kontroler(kontroler),
      dialogSnimanje(dialogSnimanje)
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui->edtVremeOdziva->setMaxLength(12);
    connect(ui->btnOk, &QPushButton::clicked, this, &TfrmPodesavanjaKomunikacije::btnOkClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->fcShapeBtn1, &QToolButton::clicked, this, &TfrmPodesavanjaKomunikacije::fcShapeBtn1Click);
    connect(ui->cbAnalizator, &QComboBox::activated, this, [this] { PrikaziAnalizator(); });
    ui->cbProtokol->addItem(QStringLiteral("Hitachi 902"), int(ZelvanSettings::Protocol::Hitachi902));
    ui->cbProtokol->addItem(QStringLiteral("ASTM (E1381/E1394)"), int(ZelvanSettings::Protocol::Astm));
}

int TfrmPodesavanjaKomunikacije::IzabraniAnalizator() const
{
    return qMax(Analizatori::kPrvi, ui->cbAnalizator->currentData().toInt());
}

TfrmPodesavanjaKomunikacije::~TfrmPodesavanjaKomunikacije() = default;

QByteArray TfrmPodesavanjaKomunikacije::TekuciIni(int analizator, QStringList& odbijene) const
{
    // Analyser 1's settings are the ones its receiver runs with, kept by the controller.
    if (analizator == Analizatori::kPrvi)
        return kontroler ? kontroler->ComPort1.ini : QByteArray();
    return dosadasnjiIni(analizator, odbijene);
}

QStringList TfrmPodesavanjaKomunikacije::SistemskiPortovi()
{
    QStringList out;
    for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts())
        out << p.systemLocation();
    return out;
}

void TfrmPodesavanjaKomunikacije::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmPodesavanjaKomunikacije::FormShow()
{
    CentrirajNaEkranu(this);

    // The configured analysers, and the next number free for one more.
    const QList<int> analizatori = Analizatori::Konfigurisani();
    ui->cbAnalizator->clear();
    for (const int n : analizatori)
        ui->cbAnalizator->addItem(tr("Analizator %1").arg(n), n);
    for (int n = Analizatori::kPrvi + 1; n <= Analizatori::kNajvise; ++n) {
        if (!analizatori.contains(n)) {
            ui->cbAnalizator->addItem(tr("Novi analizator (%1)").arg(n), n);
            break;
        }
    }
    ui->cbAnalizator->setCurrentIndex(0);
    PrikaziAnalizator();
}

void TfrmPodesavanjaKomunikacije::PrikaziAnalizator()
{
    const int analizator = IzabraniAnalizator();
    const bool prvi = analizator == Analizatori::kPrvi;
    // The end code in force: exactly one of the captions, or the selection stays.
    const QString endCodeFile = prvi && kontroler && kontroler->Prijem()
                                    ? kontroler->Prijem()->IntakeAccumulator().EndCodeFile
                                    : SnimanjePodesavanja::DatotekaEndCode(analizator);
    // A file that is not read is named, so OK is not pressed believing it was.
    QStringList odbijene;
    const int izabran = int(SnimanjePodesavanja::EndOfDataCodes().indexOf(prvaLinija(endCodeFile, odbijene)));
    if (izabran >= 0)
        findChild<QRadioButton*>(QStringLiteral("rgEndOfData_%1").arg(izabran))->setChecked(true);

    // The port settings ComPort1 carries; a file that could not be read or held unknown
    // values shows the values the receiver would use.
    const QByteArray ini = TekuciIni(analizator, odbijene);
    ZelvanSettings::Port port;
    if (prvi) {
        ZelvanSettings::applyIni(!ini.isEmpty() ? ini : TComPort1::PodrazumevaniIni(), port);
    } else {
        ZelvanSettings::applyIni(TComPort1::PodrazumevaniIni(), port);
        ZelvanSettings::applyIni(ini, port);
    }
    ui->cbProtokol->setCurrentIndex(ui->cbProtokol->findData(int(ZelvanSettings::protocolOf(ini))));
    QStringList portovi = SistemskiPortovi();
    if (!portovi.contains(port.name))
        portovi.prepend(port.name);
    ui->Combo1->clear();
    ui->Combo1->addItems(portovi);
    ui->Combo1->setCurrentText(port.name);

    const ZelvanSettings::Texts t = ZelvanSettings::textsOf(port);
    QByteArrayList brzine = ZelvanSettings::baudRateTexts();
    // A rate of its own stays selectable as it was.
    const QByteArray brzina = t.baudRate == "Custom" ? QByteArray::number(port.baudRate) : t.baudRate;
    if (!brzine.contains(brzina))
        brzine << brzina;
    PopuniListu(2, brzine, brzina);
    PopuniListu(3, ZelvanSettings::dataBitsTexts(), t.dataBits);
    PopuniListu(4, ZelvanSettings::stopBitsTexts(), t.stopBits);
    PopuniListu(5, ZelvanSettings::parityTexts(), t.parity);
    PopuniListu(6, ZelvanSettings::flowControlTexts(), t.flowControl);

    const ZelvanSettings::Delay vreme = ZelvanSettings::loadDelay(SnimanjePodesavanja::DatotekaVremena(analizator));
    if (!vreme.refused.isEmpty())
        odbijene << vreme.refused;
    ui->edtVremeOdziva->setText(QString::number(vreme.ms));

    // "Izvoz podataka": the export settings in force.
    QString izvozOdbijen;
    const Izvoz::PodesavanjaIzvoza izvoz = Izvoz::PodesavanjaIzvoza::Ucitaj(ProgramFolder::path(), &izvozOdbijen);
    if (!izvozOdbijen.isEmpty())
        odbijene << izvozOdbijen;
    ui->edtPutanja->setText(izvoz.putanja);
    ui->rbDatum->setChecked(izvoz.imePoDatumu);
    ui->rbFiksno->setChecked(!izvoz.imePoDatumu);
    ui->Edit1->setText(izvoz.fiksnoIme);
    if (!odbijene.isEmpty())
        YUMessageDlg(odbijene.join(QLatin1Char('\r')), mtWarning, mbOK, 0);
}

void TfrmPodesavanjaKomunikacije::PopuniListu(int combo, const QByteArrayList& vrednosti, const QByteArray& tekuca)
{
    QComboBox* lista = findChild<QComboBox*>(QStringLiteral("Combo%1").arg(combo));
    lista->clear();
    for (const QByteArray& v : vrednosti)
        lista->addItem(PrikazVrednosti(v), v);
    lista->setCurrentIndex(int(vrednosti.indexOf(tekuca)));
}

SnimanjePodesavanja::Izbor TfrmPodesavanjaKomunikacije::Izbor() const
{
    SnimanjePodesavanja::Izbor izbor;
    izbor.port = ui->Combo1->currentText();
    izbor.tekstovi.baudRate = VrednostListe(ui->Combo2);
    izbor.tekstovi.dataBits = VrednostListe(ui->Combo3);
    izbor.tekstovi.stopBits = VrednostListe(ui->Combo4);
    izbor.tekstovi.parity = VrednostListe(ui->Combo5);
    izbor.tekstovi.flowControl = VrednostListe(ui->Combo6);
    for (int i = 0; i < SnimanjePodesavanja::EndOfDataCodes().size(); ++i) {
        if (findChild<QRadioButton*>(QStringLiteral("rgEndOfData_%1").arg(i))->isChecked())
            izbor.endCode = SnimanjePodesavanja::EndOfDataCodes().at(i);
    }
    izbor.vremeOdziva = ui->edtVremeOdziva->text();
    izbor.analizator = IzabraniAnalizator();
    izbor.protokol = ZelvanSettings::Protocol(ui->cbProtokol->currentData().toInt());
    return izbor;
}

void TfrmPodesavanjaKomunikacije::btnOkClick()
{
    const SnimanjePodesavanja::Izbor izbor = Izbor();
    // A value Zelvan does not know is refused here, before any file or the receiver is touched.
    const QString odbijeno = SnimanjePodesavanja::Proveri(izbor);
    if (!odbijeno.isEmpty()) {
        YUMessageDlg(odbijeno, mtWarning, mbOK, 0);
        if (!SnimanjePodesavanja::VremeOdziva(izbor.vremeOdziva))
            ui->edtVremeOdziva->setFocus();
        return;
    }
    // Another analyser's file keeps its other sections (its protocol) as they are on disk;
    // one that cannot be read is not written over.
    const bool prvi = izbor.analizator == Analizatori::kPrvi;
    QStringList neprocitane;
    const QByteArray dosadasnji = TekuciIni(izbor.analizator, neprocitane);
    if (!neprocitane.isEmpty()) {
        YUMessageDlg(tr("Ne mogu da snimim parametre!\r") + neprocitane.join(QLatin1Char('\r')), mtWarning, mbOK, 0);
        return;
    }
    accept();

    // All three files are in place before the receiver starts, so it reads the new ones.
    const SnimanjePodesavanja::Upis upis = SnimanjePodesavanja::Upisi(izbor, dosadasnji, TSesija::Trenutna().Potpis());
    if (kontroler) {
        // The settings confirmed are the ones stored again at shutdown, once they reached
        // the file: one that could not be written is not written behind the user's back.
        if (prvi && upis.upisane.contains(SnimanjePodesavanja::DatotekaPorta()))
            kontroler->ComPort1.ini = upis.ini;
        kontroler->StopReceiver();
    }
    PrimeniNaPrijem(upis, izbor.endCode, izbor.analizator);
    QCoreApplication::processEvents();
    QEventLoop pauza;
    QTimer::singleShot(500, &pauza, &QEventLoop::quit);
    pauza.exec();

    const bool pokrenut = !kontroler || kontroler->StartReceiver();

    // The export group's fields; the file's other settings stay as they are.
    Izvoz::PodesavanjaIzvoza izvoz = Izvoz::PodesavanjaIzvoza::Ucitaj(ProgramFolder::path());
    izvoz.putanja = ui->edtPutanja->text().trimmed();
    izvoz.imePoDatumu = ui->rbDatum->isChecked();
    izvoz.fiksnoIme = ui->Edit1->text().trimmed();
    QStringList neupisane = upis.neupisane;
    QStringList upisane = upis.upisane;
    QString greskaIzvoza;
    if (izvoz.Snimi(ProgramFolder::path(), TSesija::Trenutna().Potpis(), &greskaIzvoza))
        upisane << ProgramFolder::file(QLatin1String(Izvoz::PodesavanjaIzvoza::kDatoteka));
    else
        neupisane << greskaIzvoza;

    if (!neupisane.isEmpty())
        YUMessageDlg(tr("Ne mogu da snimim parametre!\r") + neupisane.join(QLatin1Char('\r')),
                     mtConfirmation, mbOK, 0);
    if (!pokrenut)
        YUMessageDlg(tr("Ne mogu da pokrenem proces Zelvan!"), mtWarning, mbOK, 0);
    if (!upisane.isEmpty())
        YUMessageDlg(tr("Parametri su snimljeni u:\r") + upisane.join(QLatin1Char('\r')),
                     mtInformation, mbOK, 0);
}

void TfrmPodesavanjaKomunikacije::PrimeniNaPrijem(const SnimanjePodesavanja::Upis& upis, const QByteArray& endCode,
                                                  int analizator)
{
    TPrijemIzBuffera* prijem = kontroler ? kontroler->Prijem() : nullptr;
    if (!prijem)
        return;
    if (analizator != Analizatori::kPrvi) {
        if (upis.endCodeUpisan)
            prijem->PromeniEndCodeAnalizatora(analizator, endCode);
        return;
    }
    // Only a code that reached the file: Velmar and the receiver must judge alike.
    if (upis.endCodeUpisan)
        prijem->PromeniEndCode(endCode);
    else
        prijem->IntakeAccumulator().Received.clear();
}

void TfrmPodesavanjaKomunikacije::fcShapeBtn1Click()
{
    if (!dialogSnimanje)
        return;
    dialogSnimanje->IzaberiFolder(ui->edtPutanja->text());
    if (dialogSnimanje->exec() == QDialog::Accepted)
        ui->edtPutanja->setText(dialogSnimanje->IzabraniFolder());
}
