#include "USplashScreen.h"
#include "ui_USplashScreen.h"

#include <QScreen>

TfrmSplashScreen::TfrmSplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , ui(new Ui::TfrmSplashScreen)
{
    ui->setupUi(this);
    // The gradient of the style sheet paints only with this.
    setAttribute(Qt::WA_StyledBackground);
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

TfrmSplashScreen::~TfrmSplashScreen()
{
    delete ui;
}
