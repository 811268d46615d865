#pragma once
// Print settings: the header texts and fonts, the signature footer, the reference ranges
// and the footer height of the result template, and PodesavanjeStampe.txt.
#include "ReportTemplate.h"
#include "printing/UStampa.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmPodesavanjeStampe;
}
class TStampanje;

class TfrmPodesavanjeStampe : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPodesavanjeStampe(QWidget* parent = nullptr);
    ~TfrmPodesavanjeStampe() override;

    // The runs of the preview: set by the program, so the window shows its report there.
    TStampanje* Stampanje = nullptr;

    Stampa::PodesavanjeStampe Podesavanje() const;
    // The template as the window has it loaded.
    const Report::Template& Sablon() const { return sablon; }
    // Applies the controls to the template and saves it; false with the reason when the
    // template lacks an object the settings change or cannot be saved.
    bool PrimeniNaSablon(QString* greska = nullptr);

public slots:
    void cbxJedanListClick();
    void PrimenaNaStampu();
    void actPregledExecute();
    void actDizajnExecute();
    void actZatvoriExecute();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void UcitajSablon();
    void SnimiPodesavanje();
    std::unique_ptr<Ui::TfrmPodesavanjeStampe> ui;
    Report::Template sablon;
    bool sablonUcitan = false;
    QString putanja; // the file the template was loaded from, where it is saved
};

extern TfrmPodesavanjeStampe* frmPodesavanjeStampe;
