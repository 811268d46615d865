#pragma once
// "Unos dodatnih analiza": results entered by hand for any analysis of the code list, and
// the change or deletion of a patient's result items. Closing tells the main window to
// read its list again (WM_RESULT_STORED).
#include "FormWorker.h"
#include "ProzorZapisa.h"
#include "UTabela.h"
#include "reference/UAnalizePodaci.h"

#include <QDialog>
#include <QSqlQueryModel>

#include <memory>

class TRezultatiModel;
namespace Ui {
class TfrmAnalize;
}

class TfrmAnalize : public QDialog, public TProzorZapisa
{
    Q_OBJECT
public:
    explicit TfrmAnalize(QWidget* parent = nullptr);
    ~TfrmAnalize() override;

    QSqlQueryModel* Pacijenti() const { return pacijenti; }
    QSqlQueryModel* Stavke() const;
    // The analysis chosen in lcbNazivAnalize; empty optional when the field is empty.
    std::optional<AnalizePodaci::Analiza> IzabranaAnaliza() const;
    // Chooses the analysis of channel `kanal` on disk set `disketa`; false when the code
    // list has none.
    bool IzaberiAnalizu(const QString& kanal, int disketa);

public slots:
    void btnPrethodniClick();
    void btnSledeciClick();
    void btnIzmeniClick();
    void btnDodajClick();
    void btnBrisiClick();
    void btnZatvoriClick();

signals:
    // Posted on closing: the main window re-reads its list of patients with results.
    void WM_RESULT_STORED();
    // A delete has ended (gone through or reported).
    void RezultatObrisan();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormShow();
    void OtvoriPacijente();
    void OsveziStavke();
    void tvPacijentiFocusedRecordChanged();
    void tvRezPoPacFocusedRecordChanged();
    void pcAnalizeChange(int tab);
    void lcbNazivAnalizePropertiesChange();
    void OcistiUnos();
    qint64 TekuciPacijent() const;
    QString IdentTekucegPacijenta() const;
    qint64 TekucaStavka() const;
    // Shows what an operation ran into; true when it wrote.
    bool Prijavi(const AnalizePodaci::Ishod& ishod);
    void WMResultDeleted(const FormWorker::Outcome<AnalizePodaci::Ishod>& o);

    // One analysis of the code list as lcbNazivAnalize offers it.
    struct Stavka {
        AnalizePodaci::Analiza analiza;
        QString naziv;
        QString skracenica;
    };

    std::unique_ptr<Ui::TfrmAnalize> ui;
    QSqlQueryModel* pacijenti = nullptr;
    TRezultatiModel* stavke = nullptr;
    TTabela<Stavka>* analize = nullptr;
    bool otvoren = false;
};
