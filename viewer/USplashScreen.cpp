#include "USplashScreen.h"

#include "CentrirajNaEkranu.h"
#include "ui_USplashScreen.h"

namespace Arhiva {

TfrmSplashScreen::TfrmSplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , ui(new Ui::TfrmSplashScreen)
{
    ui->setupUi(this);
    // The gradient of the style sheet paints only with this.
    setAttribute(Qt::WA_StyledBackground);
    CentrirajNaEkranu(this);
}

TfrmSplashScreen::~TfrmSplashScreen()
{
    delete ui;
}

} // namespace Arhiva
