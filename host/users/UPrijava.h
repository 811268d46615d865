#pragma once
// Who works at this workstation: the login at start, the lock after idle time and the quick
// switch of user (F11). The window is modal to the main window only and never waits in a
// loop of its own, so the intake's timers go on while it is shown.
#include <QDialog>

#include <memory>

namespace Ui {
class TfrmPrijava;
}

class TfrmPrijava : public QDialog
{
    Q_OBJECT
public:
    enum class Nacin {
        Pocetak,    // Velmar has just started
        Zakljucano, // idle or locked by hand: only a login opens it again
        Promena,    // F11: another user takes over; may be given up
    };

    explicit TfrmPrijava(QWidget* parent = nullptr);
    ~TfrmPrijava() override;

    // Shows itself over its parent and returns at once.
    void Prikazi(Nacin nacin);
    Nacin TekuciNacin() const { return nacin; }

public slots:
    void btnPrijavaClick();
    // Esc and the window's close: only a switch may be given up.
    void reject() override;

signals:
    // Somebody signed in (the session holds him); the window has closed.
    void Prijavljen();

private:
    std::unique_ptr<Ui::TfrmPrijava> ui;
    Nacin nacin = Nacin::Pocetak;
};
