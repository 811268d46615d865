#include "archiving/UPorukaPriZatvaranju.h"

#include "ui_UPorukaPriZatvaranju.h"

#include <QCoreApplication>

TfrmPorukaPriZatvaranju* frmPorukaPriZatvaranju = nullptr;

TfrmPorukaPriZatvaranju::TfrmPorukaPriZatvaranju(QWidget* parent)
    // A caption without the system menu and the minimise, maximise and close buttons.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TfrmPorukaPriZatvaranju>())
{
    ui->setupUi(this);
    setFixedSize(210, 33);
    if (!frmPorukaPriZatvaranju)
        frmPorukaPriZatvaranju = this;
}

TfrmPorukaPriZatvaranju::~TfrmPorukaPriZatvaranju()
{
    if (frmPorukaPriZatvaranju == this)
        frmPorukaPriZatvaranju = nullptr;
}

void TfrmPorukaPriZatvaranju::Prikazi()
{
    CentrirajNaEkranu(this);
    show();
    // Once shown the frame is known; the frame goes in the middle.
    CentrirajNaEkranu(this);
    raise();
    QCoreApplication::processEvents();
}
