/*
 * Counts a window's running jobs in a dynamic property, so two overlapping commands keep the busy
 * cursor until both end. Each command widget is disabled and re-enabled on its own.
 */
#include "ZauzetProzor.h"

namespace {
// Jobs of the window still running: two commands may run at once.
const char* const kPoslova = "ZauzetProzor.poslova";
} // namespace

void ZauzetProzor::pocni(QWidget* prozor, QWidget* komanda)
{
    prozor->setProperty(kPoslova, prozor->property(kPoslova).toInt() + 1);
    prozor->setCursor(Qt::BusyCursor);
    if (komanda)
        komanda->setEnabled(false);
}

void ZauzetProzor::zavrsi(QWidget* prozor, QWidget* komanda)
{
    // Clamped at 0, so an unmatched zavrsi() never makes the count negative.
    const int ostalo = qMax(0, prozor->property(kPoslova).toInt() - 1);
    prozor->setProperty(kPoslova, ostalo);
    if (ostalo == 0)
        prozor->unsetCursor();
    if (komanda)
        komanda->setEnabled(true);
}

bool ZauzetProzor::radi(const QWidget* prozor)
{
    return prozor->property(kPoslova).toInt() > 0;
}
