#pragma once
// The print preview: a prepared report page by page, zoom, print through the print dialog
// and "Sačuvaj PDF".
#include "ReportEngine.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TfrmPregledStampe;
}

class TfrmPregledStampe : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPregledStampe(QWidget* parent = nullptr);
    ~TfrmPregledStampe() override;

    // Shows `report` modally, from its first page.
    void Prikazi(const Report::PreparedReport& report);
    void PostaviIzvestaj(const Report::PreparedReport& report);
    int BrojStrana() const;
    int TekucaStrana() const; // from 0

    // Where "Sačuvaj PDF" writes: asks for a file name; tests replace it.
    std::function<QString(const QString& predlog)> PitajZaPdf;

public slots:
    void lstPrethodniExecute();
    void lstSledeciExecute();
    void lstStampajExecute();
    void lstZatvoriExecute();
    void SacuvajPdf();

private:
    void Osvezi();
    std::unique_ptr<Ui::TfrmPregledStampe> ui;
};

extern TfrmPregledStampe* frmPregledStampe;
