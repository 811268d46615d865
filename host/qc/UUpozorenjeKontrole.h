#pragma once
// The main window's warning of rejected control runs: "Kontrola van granica: ..." stays on
// screen until the user acknowledges it with a typed note; it never blocks the window.
#include "qc/UDMKontrola.h"

#include <QFrame>

#include <memory>

namespace Ui {
class TfrmUpozorenjeKontrole;
}
class QTimer;

class TfrmUpozorenjeKontrole : public QFrame
{
    Q_OBJECT
public:
    explicit TfrmUpozorenjeKontrole(QWidget* parent = nullptr);
    ~TfrmUpozorenjeKontrole() override;

    // How often the open rejections are read again.
    static constexpr int kIntervalMs = 2000;

    // Reads the open rejections; shows the warning while there are any.
    void Osvezi();
    // Records the acknowledgement of the rejected result shown, with the typed note; the
    // next one waiting is shown then. False (and a message) without a note.
    bool btnPotvrdiClick();
    // The whole warning; the label shows what of it fits.
    QString Tekst() const;

private:
    std::unique_ptr<Ui::TfrmUpozorenjeKontrole> ui;
    QTimer* tajmer = nullptr;
    QString punTekst;
    qint64 poslednjeVidjeno = 0; // a rule violation of the rejected result the warning shows
    bool neuspeloCitanje = false; // the last refresh could not read the rejections
};
