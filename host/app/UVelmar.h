#pragma once
// The main window of Velmar: the day's result headers with their patients, the results of
// the focused row, the intake log, and the start-up, polling and shutdown of the intake.
#include "export/PodesavanjaIzvoza.h"

#include <QByteArray>
#include <QColor>
#include <QPointer>
#include <QSqlQueryModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <memory>

namespace Ui {
class TfrmMain;
}
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QToolButton;
class TObradaPrimljenogKodaThread;
class TPrijemIzBuffera;
class TProcesPrijemnika;
class TSamoJednaInstanca;

// The patients list (ADOQPrikazRezultataPoPacijentima): dates in the regional short format.
class TPacijentiModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    using QSqlQueryModel::QSqlQueryModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// The results of one identification number (ADOQRezultati). "Za štampu" is shown as a
// check mark, "Vreme" as the time of day; PatVredRole gives any cell its row's
// "Patološke vrednosti", which decides how the whole row is drawn.
class TRezultatiModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    static constexpr int PatVredRole = Qt::UserRole + 1;
    using QSqlQueryModel::QSqlQueryModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// cxGrid1DBTableView1CustomDrawCell: flagged rows bold, red ("p", "H") or blue ("L"), aqua
// when selected; every other row black, white when selected. Exact and case-sensitive.
class TRezultatiDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    struct Izgled {
        bool bold = false;
        QColor boja;
    };
    static Izgled IzgledReda(const QVariant& patVred, bool selected);

    using QStyledItemDelegate::QStyledItemDelegate;
    // Public so that the drawing of a row can be checked without painting it.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The port settings that ComPort1 carries for Zelvan: the content of ComPodesavanja.Ini as
// it was loaded (Velmar never opens the port, it only hands the settings on), or the
// design values when there was no file.
struct TComPort1 {
    QByteArray ini;
    static QByteArray PodrazumevaniIni();
    void Ucitaj(const QString& path);
    bool Snimi(const QString& path) const;
};

class TfrmMain : public QWidget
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
    // Re-reads the patients list and returns to the header that was current.
    bool OsveziListu();
    void OtvoriBazu();
    void DrainBuffer(bool& done);
    bool StartReceiver();
    void StopReceiver();

    // The disk set whose button is down, 0 when none is.
    int Disketa() const;
    // The whole intake log, as AppException saves it.
    QString TekstPrijema() const;

    TComPort1 ComPort1;
    // The window that resolves held duplicates: while it is on screen the program stays open.
    void PoveziProzorDuplikata(QWidget* prozor) { prozorDuplikata = prozor; }
    // The intake's timers, switched off and on by the other windows around their work (patient
    // entry, the held sets, the re-evaluation); not switched on before start-up has enabled
    // polling, nor while the window closes or archives.
    void IskljuciTajmere();
    void UkljuciTajmere();
    void IskljuciTimer1();
    void UkljuciTimer1();
    // Program-wide objects of the intake owned by the window; null until FormShow.
    TObradaPrimljenogKodaThread* Worker() const { return worker.get(); }
    TPrijemIzBuffera* Prijem() const { return prijem.get(); }
    TProcesPrijemnika& Prijemnik() const { return *prijemnik; }

    TPacijentiModel* PacijentiModel() const { return pacijenti; }
    TRezultatiModel* RezultatiModel() const { return rezultati; }
    // How often the patients list was read (coalesced re-reads keep this low in a flood).
    int BrojCitanjaListe() const { return brojCitanjaListe; }

    // The program's version, as the build gives it.
    static QString Verzija();

public slots:
    void Timer1Timer();
    void PomTimerTimer();
    // The decoding worker's messages (WM_RESULT_STORED ... WM_EMPTY_IDENT_STORED).
    void WMResultStored();
    void WMWorkerIdle();
    void WMDuplicateStored();
    void WMEmptyIdentStored();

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

signals:
    // The window closed for good: the program ends.
    void Zatvoren();
    // A held duplicate set, resp. a set without identification number, waits to be
    // resolved: the windows that resolve them show themselves on these.
    void PrikaziDupliraniIdentNo();
    void PrikaziPrazanId();
    // The result print run and the run protocol (F3, "Štampanje protokola").
    void StampanjeRezultata();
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
    void IzvozPodataka(Izvoz::Format format); // "Izvoz podataka (HL7)", "(CSV)" in the print menu

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool& canClose);
    bool FormKeyDown(int key);
    void dbgRezultatPoPacijentimaDBTableView1FocusedRecordChanged();

    bool OtvoriPrikaz();
    bool OtvoriRezultate();
    void ZatvoriRezultate();
    void PodesiKolonePacijenata();
    void PodesiKoloneRezultata();
    QVariant PoljePacijenta(const char* field) const;
    int RedZaglavlja(const QVariant& zaglavlje) const;
    void PostaviTekuciRed(int row);
    void DodajULog(const QStringList& linije);
    void PrikaziPoruke(const QStringList& poruke);
    void PritisniUGrupi(QToolButton* button);
    void VratiIzTraya();
    void PopupIspod(QToolButton* button, QMenu* menu);

    std::unique_ptr<Ui::TfrmMain> ui;
    QTimer* Timer1 = nullptr;
    QTimer* PomTimer = nullptr;
    QSystemTrayIcon* RzTrayIcon1 = nullptr;
    QMenu* ppmPodesavanjaKomunikacije = nullptr;
    QMenu* ppmStampanje = nullptr;
    TPacijentiModel* pacijenti = nullptr;
    TRezultatiModel* rezultati = nullptr;
    TRezultatiDelegate* crtanjeRezultata = nullptr;

    TSamoJednaInstanca* instanca = nullptr;
    std::unique_ptr<TProcesPrijemnika> prijemnik;
    std::unique_ptr<TObradaPrimljenogKodaThread> worker;
    std::unique_ptr<TPrijemIzBuffera> prijem;

    QPointer<QWidget> prozorDuplikata;
    bool drugaInstanca = false;
    bool pokazan = false;
    bool rezultatiOtvoreni = false;
    bool citanjeListeNaCekanju = false;
    bool osvezavanjeListe = false; // the focus moves with a re-read, not by the user
    bool uTicku = false;
    bool uArhiviranju = false;
    bool zatvoriPosleArhiviranja = false;
    bool zatvaranje = false;
    int brojCitanjaListe = 0;
};

// The program's main window: the first one created, until it is destroyed.
extern TfrmMain* frmMain;
