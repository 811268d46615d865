#pragma once
// The archive viewer's main window: one archived header at a time (the patient panel) with
// its items below, stepping with F5/F6 or the two buttons (also held down), the search
// window, clearing the filter, and the notice to Velmar when it closes.
#include <QColor>
#include <QMainWindow>
#include <QStyledItemDelegate>

#include <functional>

class QLabel;
class QTimer;
class TfrmIstorijaRezultata;

namespace Arhiva {

namespace Ui {
class TfrmMain;
}
class TDataModule1;
class TfrmPretraga;

// Draws the items grid: the row's "Patološka vrednost" decides the colour of every cell.
class TtvSifrarnikCrtanje : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(TDataModule1* dataModule, QWidget* parent = nullptr);
    ~TfrmMain() override;

    struct TBojaReda {
        QColor boja;
        bool podebljano = false;
    };
    // "p" is bold red (aqua when selected); "H" bold red and "L" bold blue, lighter when
    // selected; every other value plain black (white when selected).
    static TBojaReda tvSifrarnikCustomDrawCell(const QString& patoloskaVrednost, bool izabran);

    void PostaviPretragu(TfrmPretraga* pretraga);
    // Fills the patient panel from the current header.
    void PrikaziPacijenta();
    // Before a print of the current filter: true to go on; asks when it holds more than
    // 100 headers.
    bool PotvrdiStampu();
    // "Štampaj": the current filter through frArhiva.frf, previewed (print and PDF from there).
    void actStampaExecute();
    // "Istorija pacijenta": the current header's patient over his archived days, with the
    // trend and the cumulative report.
    void actIstorijaExecute();
    TfrmIstorijaRezultata* Istorija() const { return frmIstorija; }
    // Who is told of the closing (Velmar over its local socket); tests replace it.
    std::function<void()> JaviVelmaru;

public slots:
    void FormShow();
    void actPrethodniExecute();
    void actSledeciExecute();
    void actPretragaExecute();
    void actSveExecute();
    void actZatvoriExecute();
    void btnPrethodniMouseDown();
    void btnPrethodniMouseUp();
    void btnSledeciMouseDown();
    void btnSledeciMouseUp();
    // One step of a held button (the repeat timer's tick).
    void PonavljanjeKorak();
    // The search window's result: its description of the filter.
    void PretragaPrimenjena(const QString& opis);

signals:
    void Zatvoren();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A step without the items (while held); false when there is none that way.
    bool Korak(int smer);
    // The after-scroll handler's work: the items of the current header and their count.
    void UcitajStavke();
    void PoslednjiZapis();
    void PocniPonavljanje(int smer);
    void ZavrsiPonavljanje();
    void PrijaviGresku(const QString& tekst);

    Ui::TfrmMain* ui;
    TDataModule1* dm;
    TfrmPretraga* frmPretraga = nullptr;
    TfrmIstorijaRezultata* frmIstorija = nullptr;
    QLabel* lblBrojAnaliza = nullptr;
    QLabel* pnlBrAnaliza = nullptr;
    QLabel* pnlFiterText = nullptr;
    QLabel* pnlFilter = nullptr;
    QLabel* pnlPolozaj = nullptr; // "n od m": the current header among those found
    QTimer* tmrPonavljanje = nullptr;
    int smerPonavljanja = 0; // the repeat flag: +1 Sledeći, -1 Prethodni, 0 none
    bool tasterDrzan = false; // F5/F6 held: its auto-repeat steps without items
    bool krajPrijavljen = false; // "Poslednji zapis!" shown once while held
    bool pokazan = false;
};

extern TfrmMain* frmMain;

} // namespace Arhiva
