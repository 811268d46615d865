#pragma once
// The print runs started from the windows: the result report of the marked patients
// (F3, "Štampanje"), the run protocol and the code list. Each prepares its report through
// the logic of UStampa and shows it in the print preview.
#include "printing/UStampa.h"

#include <QObject>

class TfrmMain;
class TfrmPregledStampe;

class TStampanje : public QObject
{
    Q_OBJECT
public:
    TStampanje(TfrmMain* glavni, TfrmPregledStampe* pregled, QObject* parent = nullptr);

    // Shows a prepared report in the preview, modally; a failure is shown as a message
    // (`poruka` when given, else the reason). False when nothing was shown.
    bool Pregled(const Stampa::Priprema& priprema, const QString& poruka = QString());

public slots:
    void lstStampanjeExecute();
    void tampanjeprotokola1Click();
    // The code list ("Štampaj" of the channel code list window).
    void StampajSifrarnik();

private:
    TfrmMain* glavni;
    TfrmPregledStampe* pregled;
};

extern TStampanje* Stampanje;
