#pragma once
// Shown while the viewer starts: borderless, on top, centred.
#include <QWidget>

namespace Arhiva {

namespace Ui {
class TfrmSplashScreen;
}

class TfrmSplashScreen : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmSplashScreen(QWidget* parent = nullptr);
    ~TfrmSplashScreen() override;

private:
    Ui::TfrmSplashScreen* ui;
};

} // namespace Arhiva
