/*
 * Scoped hold on the intake: the constructor calls Zadrzi with its scope, Pusti makes the one
 * matching release, and a move passes the hold on by clearing the source's flag so only one object
 * releases.
 */
#include "intake/UPauzaPrijema.h"

#include <utility>

TPauzaPrijema::TPauzaPrijema(TDrzanjePrijema* prijem, Obim obim) : prijem(prijem), obim(obim), drzi(prijem != nullptr)
{
    if (prijem)
        prijem->Zadrzi(obim);
}

TPauzaPrijema::~TPauzaPrijema()
{
    Pusti();
}

TPauzaPrijema::TPauzaPrijema(TPauzaPrijema&& druga) noexcept
    : prijem(std::move(druga.prijem)), obim(druga.obim), drzi(std::exchange(druga.drzi, false))
{
}

TPauzaPrijema& TPauzaPrijema::operator=(TPauzaPrijema&& druga) noexcept
{
    if (this != &druga) {
        // The hold this object already had is released before it takes over the other's, so it is
        // not leaked.
        Pusti();
        prijem = std::move(druga.prijem);
        obim = druga.obim;
        drzi = std::exchange(druga.drzi, false);
    }
    return *this;
}

void TPauzaPrijema::Pusti()
{
    if (!std::exchange(drzi, false))
        return;
    // The intake may have gone first (the program ends while a window still holds it).
    if (prijem)
        prijem->Pusti(obim);
    prijem.clear();
}
