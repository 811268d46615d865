#pragma once
// The check a window makes before an action that not every role may take: a refused action
// says who may do it and changes nothing.
#include "Korisnici.h"

namespace Dozvola {

// True when the signed-in user may do it (or the folder has no users); otherwise the
// message names the roles that may, and false.
bool Sme(Korisnici::Radnja radnja);

} // namespace Dozvola
