#pragma once
// The window shown while the working day moves into the archive.
#include "archiving/UDMPrebacivanjeUArhivu.h"

#include <QWidget>

#include <memory>

class QProgressBar;
namespace Ui {
class TfrmProgressArhiviranje;
}

class TfrmProgressArhiviranje : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmProgressArhiviranje(QWidget* parent = nullptr);
    ~TfrmProgressArhiviranje() override;

    QProgressBar* cxProgressBar1() const;

    // Shows the window centred on the screen, the bar at 0 of 80, and lets it paint.
    void Prikazi();
    // Moves the bar and lets the pending window messages run.
    void Pozicija(int pozicija);

    // The transfer's callbacks for this window: at the start of the copying `poruka`
    // (frmPorukaPriZatvaranju, when given) closes and this window shows at 10; then the
    // bar follows the transfer; at the end the window closes.
    PrenosHooks NapraviHooks(QWidget* poruka = nullptr);

private:
    std::unique_ptr<Ui::TfrmProgressArhiviranje> ui;
};

// The program's instance: the first one created, until it is destroyed.
extern TfrmProgressArhiviranje* frmProgressArhiviranje;
