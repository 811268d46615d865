#pragma once
// Patient entry (F2 in the main window): the fields of one patient above the list of the
// day's patients. The opening of the list, an add and a change run as background jobs
// (FormWorker), each on its own connection; the window stays usable while the intake holds
// the database, and a job that fails ends its busy state with a message.
#include "ProzorZapisa.h"
#include "patients/UPacijenti.h"
#include "intake/UPauzaPrijema.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TfrmUnosPodataka;
}

class TfrmUnosPodataka : public QWidget, public TProzorZapisa
{
    Q_OBJECT
public:
    explicit TfrmUnosPodataka(QWidget* parent = nullptr);
    ~TfrmUnosPodataka() override;

    // The main window's timers, switched off while the window closes.
    // The intake the window holds while the day is judged again; without it the window
    // works on its own.
    void PostaviPrijem(TDrzanjePrijema* prijem) { this->prijem = prijem; }

    TPacijentiTabela* Tabela() const { return tabela; }
    // The patient of the focused row; empty when the list has none.
    std::optional<TPacijent> FokusiraniPacijent() const;
    bool Otvaranje() const { return otvaranje; }

    // Error files of the failed jobs.
    static QString DatotekaIzmene() { return QStringLiteral("Greska16.txt"); }
    static QString DatotekaDodavanja() { return QStringLiteral("TDodajThread.txt"); }
    static QString DatotekaProvere() { return QStringLiteral("Greska2.txt"); }

public slots:
    // Shows the window modally without blocking the caller, and opens the list.
    void Prikazi();

    void btnPrethodniClick();
    void btnSledeciClick();
    void btnIzmeniClick();
    void btnDodajClick();
    void cxButton1Click();
    void btnBrisiClick();

signals:
    // The window closed: the day's flags are to be evaluated again (the re-evaluation run).
    void PonovnaProveraPotrebna();
    // A patient was added, changed or deleted: the main window's list shows patient data.
    void GlavnaListaPromenjena();
    // A job's result has been handled (WM_PATIENTS_OPENED, WM_PATIENT_ADDED, WM_PATIENT_CHANGED).
    void PacijentiOtvoreni();
    void PacijentDodat();
    void PacijentIzmenjen();
    void PacijentObrisan();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool FormCloseQuery() override;

private:
    struct Posao {
        Pacijenti::Upis upis = Pacijenti::Upis::Upisan;
        qint64 kljuc = 0;
        QList<TPacijent> lista;
    };

    void Pokreni(std::function<Pacijenti::Upis()> upis, const TPacijent& p,
                 void (TfrmUnosPodataka::*obrada)(const Posao*, const QString&), QAbstractButton* komanda);
    void WMPatientsOpened(const QList<TPacijent>* lista, const QString& greska);
    void WMPatientAdded(const Posao* posao, const QString& greska);
    void WMPatientChanged(const Posao* posao, const QString& greska);
    void WMPatientDeleted(const Posao* posao, const QString& greska);
    void tvPacijentiFocusedRecordChanged();
    void cbxPrikaziDatRodjClick();

    // The required fields; false (messages shown, focus moved) when a command must stop.
    bool ProveriPolja();
    TPacijent Polja() const;
    void PrikaziPacijenta(const TPacijent& p);
    void OcistiPolja();
    void PrikaziDatumRodjenja(bool prikazi);
    // New contents of the list, focused on `kljuc` when it is there, else on row `red`.
    void PostaviListu(QList<TPacijent> lista, qint64 kljuc, int red);

    std::unique_ptr<Ui::TfrmUnosPodataka> ui;
    TPacijentiTabela* tabela = nullptr;
    QPointer<TDrzanjePrijema> prijem;
    bool otvaranje = false;
    bool fokusPrikazuje = true; // the grid's focus handler is attached
};
