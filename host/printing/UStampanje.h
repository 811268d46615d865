#pragma once
// The print runs started from the windows: the result report of the marked patients
// (F3, "Štampanje"), the run protocol and the code list. Each prepares its report through
// the logic of UStampa and shows it in the print preview.
#include "printing/UStampa.h"

#include <QObject>
#include <QVariantList>

class TfrmPregledStampe;

class TStampanje : public QObject
{
    Q_OBJECT
public:
    explicit TStampanje(TfrmPregledStampe* pregled, QObject* parent = nullptr);

    // Shows a prepared report in the preview, modally; a failure is shown as a message
    // (`poruka` when given, else the reason). False when nothing was shown.
    bool Pregled(const Stampa::Priprema& priprema, const QString& poruka = QString());

public slots:
    // The result report of the patients of `zaglavlja` (the header keys selected in the
    // day's list) and of those marked before.
    void lstStampanjeExecute(const QVariantList& zaglavlja);
    void tampanjeprotokola1Click();
    // The code list ("Štampaj" of the channel code list window).
    void StampajSifrarnik();

signals:
    // The print marks of the patients of `zaglavlja` were turned over for the run.
    void OznakeObelezene(const QVariantList& zaglavlja);
    // The run was shown: every print mark is cleared.
    void OznakeSkinute();

private:
    TfrmPregledStampe* pregled;
};

extern TStampanje* Stampanje;
