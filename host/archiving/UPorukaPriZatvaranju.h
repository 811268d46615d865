#pragma once
// The notice shown at shutdown while the receiver stops; the transfer closes it when
// the copying starts.
#include "CentrirajNaEkranu.h"

#include <QDialog>

#include <memory>

class QWidget;
namespace Ui {
class TfrmPorukaPriZatvaranju;
}

class TfrmPorukaPriZatvaranju : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPorukaPriZatvaranju(QWidget* parent = nullptr);
    ~TfrmPorukaPriZatvaranju() override;

    // Shows the notice centred on the screen, without waiting, and lets it paint.
    void Prikazi();

private:
    std::unique_ptr<Ui::TfrmPorukaPriZatvaranju> ui;
};


// The program's instance: the first one created, until it is destroyed.
extern TfrmPorukaPriZatvaranju* frmPorukaPriZatvaranju;
