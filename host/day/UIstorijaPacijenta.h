#pragma once
// The history window of a sample of the working day: the patient of the sample, today's
// results and every earlier one found by his identity.
#include "UIstorijaRezultata.h"

class TfrmIstorijaPacijenta : public TfrmIstorijaRezultata
{
    Q_OBJECT
public:
    using TfrmIstorijaRezultata::TfrmIstorijaRezultata;

    // Reads the history of the patient of sample `identNo` and shows the window; a failure
    // is told in a message and the window stays closed.
    void Prikazi(const QString& identNo);
};
