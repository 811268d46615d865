#pragma once
// The communication settings: the serial port, the end-of-data code and the answer delay
// that Zelvan reads when it starts. Confirming writes the three files and restarts Zelvan.
#include "settings/USnimanjePodesavanja.h"

#include <QDialog>

#include <memory>

class TfrmDialogSnimanje;
class TKontrolerPrijema;
namespace Ui {
class TfrmPodesavanjaKomunikacije;
}

class TfrmPodesavanjaKomunikacije : public QDialog
{
    Q_OBJECT
public:
    // `kontroler`, the intake, carries the port settings and runs the receiver;
    // `dialogSnimanje` selects the export folder.
    TfrmPodesavanjaKomunikacije(TKontrolerPrijema* kontroler, TfrmDialogSnimanje* dialogSnimanje, QWidget* parent = nullptr);
    ~TfrmPodesavanjaKomunikacije() override;

    // The system's serial ports (full device paths), in the order the system gives them.
    static QStringList SistemskiPortovi();

    // What the dialog shows now.
    SnimanjePodesavanja::Izbor Izbor() const;

public slots:
    void btnOkClick();
    void fcShapeBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    // Fills the fields with the settings of the analyser chosen in cbAnalizator.
    void PrikaziAnalizator();
    int IzabraniAnalizator() const;
    // The analyser's port file as it stands, whose other sections a write keeps; a file
    // that cannot be read is named in `odbijene`.
    QByteArray TekuciIni(int analizator, QStringList& odbijene) const;
    void PopuniListu(int combo, const QByteArrayList& vrednosti, const QByteArray& tekuca);
    void PrimeniNaPrijem(const SnimanjePodesavanja::Upis& upis, const QByteArray& endCode, int analizator);

    std::unique_ptr<Ui::TfrmPodesavanjaKomunikacije> ui;
    TKontrolerPrijema* kontroler;
    TfrmDialogSnimanje* dialogSnimanje;
};
