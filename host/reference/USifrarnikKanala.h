#pragma once
// The channel code list: the channels of each disk set with their base range. Add and
// change run on form workers (their own thread and connection); closing the window runs
// the re-evaluation of the day (Zatvoren, connected where the program starts).
#include "ProzorZapisa.h"
#include "UTabela.h"
#include "reference/UDMSifrarnik.h"
#include "reference/UUnosPolja.h"

#include <QDialog>

#include <memory>

class QToolButton;
class TfrmDodatneVrednosti;
namespace Ui {
class TfrmSifrarnikKanala;
}

class TfrmSifrarnikKanala : public QDialog, public TProzorZapisa
{
    Q_OBJECT
public:
    explicit TfrmSifrarnikKanala(QWidget* parent = nullptr);
    ~TfrmSifrarnikKanala() override;

    // The disk set whose button is down.
    int Disketa() const;
    // The list opened by the window's worker has arrived.
    bool ListaOtvorena() const { return listaOtvorena; }
    const QList<DMSifrarnik::Kanal>& Kanali() const { return tabela->Zapisi(); }
    TfrmDodatneVrednosti* DodatneVrednosti() const { return dodatne; }

    static QString DatotekaGreske() { return QStringLiteral("GreskaSifrarnikKanala.txt"); }

public slots:
    // Opens the window modally (the main window's "Podešavanje").
    void Prikazi();
    void reject() override;

signals:
    // The window has closed with no add or change running: the day is judged again.
    void Zatvoren();
    // "Štampa": the code list report with its ranges, previewed.
    void StampajSifrarnik();

protected:
    void showEvent(QShowEvent* event) override;
    void ZatvaranjeOdbijeno() override { PorukaZauzet(); }

private:
    struct Posao {
        DMSifrarnik::Ishod ishod = DMSifrarnik::Ishod::Upisano;
        int disketa = 1;
        QList<DMSifrarnik::Kanal> lista;
    };

    void FormShow();
    void btnDisketaClick(int disketa);
    void btnIzmeniClick();
    void btnDodajClick();
    void cxButton1Click();
    void btnBrisiClick();
    void btnDodatneVrednostiClick();
    void tvSifrarnikFocusedRecordChanged();

    void WMChannelsOpened(const FormWorker::Outcome<Posao>& o);
    void WMChannelChanged(const FormWorker::Outcome<Posao>& o, qint64 fokus);
    void WMChannelAdded(const FormWorker::Outcome<Posao>& o);
    void WMChannelDeleted(const FormWorker::Outcome<bool>& o);
    // Both completions: the list from the job, or read again when the job failed or the
    // disk set changed meanwhile.
    void Zavrsi(const FormWorker::Outcome<Posao>& o, const QString& posao, qint64 fokus);

    void UcitajJedinice();
    bool ProveraObaveznihPolja();
    DMSifrarnik::Kanal IzPolja() const;
    void OcistiPolja();
    void PrikaziKanal();
    void Osvezi(qint64 fokus);
    void PopuniListu(const QList<DMSifrarnik::Kanal>& lista, qint64 fokus);
    // Columns sized to their contents, the name's wide enough to read.
    void PodesiKolone();
    static constexpr int kKolonaNaziva = 2;
    static constexpr int kKolonaKomentara = 3;
    void OmoguciDodatneVrednosti();
    const DMSifrarnik::Kanal* FokusiraniKanal() const;
    bool ZatvoriAkoMoze();

    std::unique_ptr<Ui::TfrmSifrarnikKanala> ui;
    TTabela<DMSifrarnik::Kanal>* tabela = nullptr;
    TUnosPolja* unos = nullptr;
    TPoljaOpsega polja;
    TfrmDodatneVrednosti* dodatne = nullptr;
    bool listaOtvorena = false;
    bool pratiFokus = false;
};
