#pragma once
// The main window of Velmar: the day's result headers with their patients, the results of
// the focused row and the intake log. The intake itself (polling, start-up, shutdown and
// the transfer into the archive) is TKontrolerPrijema's; the window shows what it
// announces and asks the user what it needs answered.
#include "day/UIzdavanje.h"
#include "day/UModeliDana.h"
#include "day/URezultatiDelegate.h"
#include "export/PodesavanjaIzvoza.h"
#include "intake/UKontrolerPrijema.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace Ui {
class TfrmMain;
}
class QMenu;
class QSystemTrayIcon;
class QToolButton;
class TSamoJednaInstanca;

class TfrmMain : public QWidget, private TPitanjaPrijema
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // FormCreate found another copy running, asked it to come forward: end without a window.
    bool DrugaInstanca() const { return drugaInstanca; }

    // Operations of the window.
    void OsveziRezultate();
    void PromeniOznakuZaStampu();
    void ObeleziIzabraneZaStampu();
    void OdstiklirajSveZaStampu();
    // The header keys of the selected rows of the day's list.
    QVariantList IzabranaZaglavlja() const;
    // The marks of the patients of `zaglavlja` were turned over: the list again, at the last
    // of them, and the selection kept for the print run.
    void PrikaziOznake(const QVariantList& zaglavlja);
    // Re-reads the patients list and returns to the header that was current.
    bool OsveziListu();
    // Appends the headers stored since the list was read; the row in focus stays.
    bool DopuniListu();
    void OtvoriBazu();
    bool StartReceiver() { return kontroler->StartReceiver(); }
    void StopReceiver() { kontroler->StopReceiver(); }

    // The disk set whose button is down, 0 when none is.
    int Disketa() const { return kontroler->Disketa(); }
    // The intake log as shown, as AppException saves it: its last kRedovaULogu lines.
    QString TekstPrijema() const;
    static constexpr int kRedovaULogu = TKontrolerPrijema::kRedovaULogu;

    // The window that resolves held duplicates: while it is on screen the program stays open.
    void PoveziProzorDuplikata(QWidget* prozor) { prozorDuplikata = prozor; }
    // The intake of the program; the other windows hold it (TPauzaPrijema) around their work.
    TKontrolerPrijema* Kontroler() const { return kontroler.get(); }
    // Program-wide objects of the intake; null until FormShow.
    TObradaPrimljenogKodaThread* Worker() const { return kontroler->Worker(); }
    TPrijemIzBuffera* Prijem() const { return kontroler->Prijem(); }
    TProcesPrijemnika& Prijemnik() const { return kontroler->Prijemnik(); }

    TPacijentiModel* PacijentiModel() const { return pacijenti; }
    TRezultatiModel* RezultatiModel() const { return rezultati; }
    // How often the patients list was read (coalesced re-reads keep this low in a flood).
    int BrojCitanjaListe() const { return brojCitanjaListe; }
    // How often stored headers were appended to the list.
    int BrojDopunaListe() const { return brojDopunaListe; }

    // The program's version, as the build gives it.
    static QString Verzija();
    // The designed size, the least the window takes.
    static QSize NajmanjaVelicina() { return {742, 513}; }

public slots:
    void btnArhiviranjeClick();
    void btnArhivaClick();
    void RzTrayIcon1RestoreApp();
    void btnPodKomDropDownClick();
    void btnStampanjeDropDownClick();
    void cxGrid1DBTableView1DblClick();

    void lstUnosPacijenataExecute();
    void lstStampanjeExecute();
    void lstTraziExecute();
    void lstPodesavanjaKomunikacijeExecute();
    void lstDodatneAnalExecute();
    void sadfg1Click();
    void dsfg1Click();
    void tampanjeprotokola1Click();
    // F12: validates the current patient's results (all or the selected ones) and, as
    // asked, releases them; "Izdavanje proverenih rezultata" releases validated ones.
    void lstProveraExecute();
    void lstIzdavanjeExecute();
    // "Rezultati se izdaju tek posle provere" in the settings menu.
    void lstPosleProvereExecute(bool ukljuceno);

signals:
    // The window closed for good: the program ends.
    void Zatvoren();
    // A held duplicate set, resp. a set without identification number, waits to be
    // resolved: the windows that resolve them show themselves on these.
    void PrikaziDupliraniIdentNo();
    void PrikaziPrazanId();
    // The result print run of the selected headers and the marked patients, and the run
    // protocol (F3, "Štampanje protokola").
    void StampanjeRezultata(const QVariantList& zaglavlja);
    void StampanjeProtokola();
    // The commands that open the other windows; main.cpp connects each to its window.
    void PrikaziUnosPodataka();            // F2
    void PrikaziPretragu();                // F4
    void PrikaziSifrarnikKanala();         // "Podešavanje"
    void PrikaziAnalize();                 // "Unos dodatnih analiza"
    void PrikaziPodesavanjaKomunikacije(); // "Podešavanje serijskog porta"
    void PrikaziPodesavanjeStampe();       // "Podešavanje štampe", modeless
    void PrikaziKontroluKvaliteta();       // "Kontrola kvaliteta"
    void PrikaziKontrolneMaterijale();     // "Kontrolni materijali"
    void PrikaziZadrzaneRezultate();       // F8: the held-set windows, when a set waits
    void PrikaziIstorijuPacijenta(const QString& identNo); // Ctrl+H: the selected patient's history
    void IzvozPodataka(Izvoz::Format format); // "Izvoz podataka (HL7)", "(CSV)" in the print menu

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    // Kept for the next start (VelicinaProzora); a file that cannot be written is logged.
    void SacuvajVelicinu() const;
    void PoveziKontroler();
    bool FormKeyDown(int key);
    void dbgRezultatPoPacijentimaDBTableView1FocusedRecordChanged();

    bool OtvoriPrikaz();
    // The list just read: its columns, and the first row current.
    void PrikaziProcitanuListu();
    int DisketaNaDugmadima() const;
    bool OtvoriRezultate();
    void ZatvoriRezultate();
    void PodesiKolonePacijenata();
    // The state column, the validation entries and the menu's check follow the setting.
    void PrikaziIzdavanje();
    // Shows why a validation or release was refused or failed; true when it went through.
    bool PrikaziIshod(const QString& identNo, const std::function<Izdavanje::Ishod()>& radnja);
    void PodesiKoloneRezultata();
    QVariant PoljePacijenta(TPacijentiModel::Kolona kolona) const;
    int TekuciRed() const;
    void PostaviTekuciRed(int row);
    void DodajULog(const QStringList& linije);
    // Start-up and the transfer have read the day's lists: fitted to the window.
    void DanProcitan(bool rezultatiProcitani);
    int Pitaj(const TDijalogPrijema& dijalog) override;
    bool DuplikatiNaEkranu() const override;
    void PritisniUGrupi(QToolButton* button);
    void VratiIzTraya();
    void PopupIspod(QToolButton* button, QMenu* menu);

    std::unique_ptr<Ui::TfrmMain> ui;
    std::unique_ptr<TKontrolerPrijema> kontroler;
    QSystemTrayIcon* RzTrayIcon1 = nullptr;
    QMenu* ppmPodesavanjaKomunikacije = nullptr;
    QMenu* ppmStampanje = nullptr;
    TPacijentiModel* pacijenti = nullptr;
    TRezultatiModel* rezultati = nullptr;
    TRezultatiDelegate* crtanjeRezultata = nullptr;

    TSamoJednaInstanca* instanca = nullptr;

    QPointer<QWidget> prozorDuplikata;
    bool drugaInstanca = false;
    bool rezultatiOtvoreni = false;
    static constexpr int kVisinaPacijenata = 189; // the patients grid at the least size
    bool osvezavanjeListe = false; // the focus moves with a re-read, not by the user
    int brojCitanjaListe = 0;
    int brojDopunaListe = 0;

public:
    // The port settings the receiver is given (the controller's).
    TComPort1& ComPort1;
};

// The program's main window: the first one created, until it is destroyed.
extern TfrmMain* frmMain;
