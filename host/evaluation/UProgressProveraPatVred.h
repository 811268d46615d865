#pragma once
// The window of the re-evaluation run: it shows the share of the day's items done while
// the run works on a form worker of its own (its own thread and connection), so the bar
// keeps painting, and closes itself at WM_EVALUATION_DONE.
#include "evaluation/UProvera.h"

#include <QWidget>

#include <memory>

class QProgressBar;
namespace Ui {
class TfrmProgressProveraPatVred;
}

class TfrmProgressProveraPatVred : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmProgressProveraPatVred(QWidget* parent = nullptr);
    ~TfrmProgressProveraPatVred() override;

    QProgressBar* cxProgressBar1() const;
    // A run has started and WM_EVALUATION_DONE has not been handled yet.
    bool Radi() const { return radi; }
    // How often the bar was painted during the last run.
    int BrojCrtanja() const { return brojCrtanja; }
    // The outcome of the last run.
    const Provera::Ishod& PoslednjiIshod() const { return ishod; }

public slots:
    // Starts a run (nothing when one is running): Pocinje, the window on top of all, the
    // run; then Zavrsena and WM_EVALUATION_DONE, which closes the window. A failed run shows
    // "Greska u proc. Provera, molim vas javite Viloru" and still closes.
    void Pokreni();

signals:
    // Before the run starts: the main window's polling goes off.
    void Pocinje();
    // The run has ended; the earlier flags stay when it failed. Polling goes on and the
    // results list is read again.
    void Zavrsena(bool ok);
    void WM_EVALUATION_DONE();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Pozicija(int procenat);
    void WMEvaluationDone();

    std::unique_ptr<Ui::TfrmProgressProveraPatVred> ui;
    Provera::Ishod ishod;
    bool radi = false;
    int brojCrtanja = 0;
};

// The program's instance: the first one created, until it is destroyed.
extern TfrmProgressProveraPatVred* frmProgressProveraPatVred;
